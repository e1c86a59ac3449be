// ICU character iterators over byte texts (single-byte through a map, or UTF-8)
// that arrive in fragments: the bytes at hand first, the rest on request from a
// fill callback. Serves the fragmented set-up entry points, and the single-byte
// compare and sort keys with a text wholly at hand.
#pragma once
#include <cstdint>
#include <unicode/uiter.h>
#include "entry_points.h"

// Bytes of a text: `usable` of them at `text` now, at most `total` in all; fill
// is asked for more (none when it is NULL).
struct FragmentSource {
    const unsigned char* text;
    uint32_t usable;
    uint32_t total;
    ZORFragmentFill fill;
    void* fill_context;
    bool ended;  // nothing more will come
};

struct FragmentedIteratorState;

// The function table at the start of every state. Its layout is an interface:
// the caller finalises an iterator through the third entry.
struct FragmentedIteratorFunctions {
    bool (*reach_unit)(FragmentedIteratorState& state, int32_t index);  // makes unit index available
    UChar (*unit_at)(const FragmentedIteratorState& state, int32_t index);
    ZORIteratorRelease release;
};

// What an iterator's context points to.
struct FragmentedIteratorState {
    FragmentedIteratorFunctions functions;  // first, so the iterator's first word points at it
    FragmentSource source;
    int32_t available_units;  // UTF-16 units known so far
    const UChar* map;         // single-byte text: the 256-entry map; NULL for UTF-8
    uint32_t decoded_bytes;   // UTF-8: bytes turned into units so far
    UChar* units;             // UTF-8: the decoded units (room for one per byte)
};

// A state for a single-byte text wholly at hand, to live on the caller's stack.
// Its table has no finaliser: nothing is to be released.
FragmentedIteratorState sbcs_text_state(const unsigned char* text, uint32_t len, const UChar* map);

// Points an ICU iterator at a state, at the text's start. The state must
// outlive every use of the iterator.
void attach_iterator(UCharIterator* iterator, FragmentedIteratorState* state);

// True when iterator is a fresh fragmented UTF-8 iterator of this build whose
// whole text is at hand (nothing is to be asked of its fill callback); stores
// the text and its length in bytes.
bool whole_utf8_text(const UCharIterator* iterator, const char** text, int32_t* length);
