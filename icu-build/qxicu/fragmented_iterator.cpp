// Fragmented iterators: ICU's UCharIterator operations over a state whose
// text grows through a fill callback, and the two exported set-ups.
#include "fragmented_iterator.h"
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

// Makes byte `index` of the text available, asking the fill callback when it
// lies beyond the usable bytes. False when the text ends before it.
bool reach_byte(FragmentSource& source, uint32_t index) {
    // Bytes below usable are already held at source.text and need no call.
    if (index < source.usable) {
        return true;
    }
    // Once ended is set it stays set, so later reaches beyond usable fail without calling fill.
    if (source.ended || source.fill == nullptr || source.total == 0) {
        source.ended = true;
        return false;
    }
    // Asks for the wanted byte, but never past the last byte the text may have. Example: total 10,
    // usable 4, index 6 gives wanted 6. A fill answering length 8 makes usable 8 and returns true,
    // while one answering 5 (not above 6) marks the end and returns false.
    uint32_t wanted = std::min(index, source.total - 1);
    uint32_t length = 0;
    const unsigned char* text = source.fill(source.fill_context, wanted, &length);
    if (text == nullptr) {
        source.usable = 0;
        source.ended = true;
        return false;
    }
    // fill returns the start of the whole text held so far, so the pointer is replaced rather than
    // appended to, and earlier indices keep their bytes.
    source.text = text;
    source.usable = std::min(length, source.total);
    if (length <= wanted || source.usable == source.total) {
        source.ended = true;
    }
    return index < source.usable;
}

// Single-byte text: unit i is byte i through the map.
bool sbcs_reach_unit(FragmentedIteratorState& state, int32_t index) {
    // One byte is one unit, so after each reach the unit count simply follows the bytes held.
    bool reached = index >= 0 && reach_byte(state.source, static_cast<uint32_t>(index));
    state.available_units = static_cast<int32_t>(state.source.usable);
    return reached;
}

UChar sbcs_unit_at(const FragmentedIteratorState& state, int32_t index) { return state.map[state.source.text[index]]; }

// Bytes of the UTF-8 sequence that `lead` starts (1 for a byte that starts none).
uint32_t utf8_sequence_length(unsigned char lead) {
    // Leads C0, C1 and F5 to FF count as 1, like continuation bytes, so only that byte is fetched;
    // U8_NEXT_OR_FFFD then turns it into U+FFFD.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

// Decodes the next character of a UTF-8 text into units; an ill-formed or cut
// sequence becomes U+FFFD. False at the end of the text.
bool utf8_decode_next(FragmentedIteratorState& state) {
    FragmentSource& source = state.source;
    uint32_t start = state.decoded_bytes;
    if (!reach_byte(source, start)) {
        return false;
    }
    // Fetches through the last byte the lead announces; the result is ignored because
    // U8_NEXT_OR_FFFD stops at usable and turns a sequence cut there into U+FFFD. Each character
    // takes at least as many bytes as units (four bytes for a two-unit supplementary one), so the
    // units never outgrow the total-sized buffer.
    reach_byte(source, start + utf8_sequence_length(source.text[start]) - 1);
    int32_t next = static_cast<int32_t>(start);
    UChar32 c;
    U8_NEXT_OR_FFFD(source.text, next, static_cast<int32_t>(source.usable), c);
    state.decoded_bytes = static_cast<uint32_t>(next);
    U16_APPEND_UNSAFE(state.units, state.available_units, c);
    return true;
}

bool utf8_reach_unit(FragmentedIteratorState& state, int32_t index) {
    // Decodes lazily, one character per step, until the unit at index exists; a two-unit character
    // may leave one unit beyond index.
    while (state.available_units <= index) {
        if (!utf8_decode_next(state)) {
            return false;
        }
    }
    return index >= 0;
}

UChar utf8_unit_at(const FragmentedIteratorState& state, int32_t index) { return state.units[index]; }

bool nothing_to_reach(FragmentedIteratorState&, int32_t) { return false; }

FragmentedIteratorState& state_of(UCharIterator* iterator) {
    return *static_cast<FragmentedIteratorState*>(const_cast<void*>(iterator->context));
}

bool reach_unit(UCharIterator* iterator, int32_t index) {
    FragmentedIteratorState& state = state_of(iterator);
    return state.functions.reach_unit(state, index);
}

// Units in the whole text: reads it to its end.
int32_t text_length(UCharIterator* iterator) {
    FragmentedIteratorState& state = state_of(iterator);
    // Asking for the largest index makes the reach function read and decode to the text's end;
    // until then length and limit stay -1.
    state.functions.reach_unit(state, INT32_MAX);
    iterator->length = iterator->limit = state.available_units;
    return state.available_units;
}

int32_t iterator_get_index(UCharIterator* iterator, UCharIteratorOrigin origin) {
    switch (origin) {
        case UITER_ZERO:
        case UITER_START:
            return 0;
        case UITER_CURRENT:
            return iterator->index;
        case UITER_LIMIT:
        case UITER_LENGTH:
            return text_length(iterator);
    }
    return -1;
}

int32_t iterator_move(UCharIterator* iterator, int32_t delta, UCharIteratorOrigin origin) {
    int64_t base = 0;
    switch (origin) {
        case UITER_ZERO:
        case UITER_START:
            break;
        case UITER_CURRENT:
            base = iterator->index;
            break;
        case UITER_LIMIT:
        case UITER_LENGTH:
            base = text_length(iterator);
            break;
        default:
            return -1;
    }
    // Clamped to [0, INT32_MAX] so that a large delta cannot wrap.
    int64_t position = std::clamp<int64_t>(base + delta, 0, INT32_MAX);
    // A position is valid when the unit before it exists. Past the end, the index falls back to
    // the units available: moving to 8 in a 5-unit text leaves index 5.
    if (position > 0 && !reach_unit(iterator, static_cast<int32_t>(position - 1))) {
        position = state_of(iterator).available_units;
    }
    iterator->index = static_cast<int32_t>(position);
    return iterator->index;
}

UBool iterator_has_next(UCharIterator* iterator) { return reach_unit(iterator, iterator->index); }

// Every stored index was checked to have its previous unit reached, so a positive index is enough.
UBool iterator_has_previous(UCharIterator* iterator) { return iterator->index > 0; }

UChar32 iterator_current(UCharIterator* iterator) {
    // U_SENTINEL marks the end of the text, as ICU's iterator interface expects.
    if (!reach_unit(iterator, iterator->index)) {
        return U_SENTINEL;
    }
    const FragmentedIteratorState& state = state_of(iterator);
    return state.functions.unit_at(state, iterator->index);
}

UChar32 iterator_next(UCharIterator* iterator) {
    UChar32 unit = iterator_current(iterator);
    if (unit != U_SENTINEL) {
        ++iterator->index;
    }
    return unit;
}

UChar32 iterator_previous(UCharIterator* iterator) {
    if (iterator->index <= 0 || !reach_unit(iterator, iterator->index - 1)) {
        return U_SENTINEL;
    }
    --iterator->index;
    const FragmentedIteratorState& state = state_of(iterator);
    return state.functions.unit_at(state, iterator->index);
}

// The saved state is the index itself; set_state restores it only after checking that the text
// reaches that far.
uint32_t iterator_get_state(const UCharIterator* iterator) { return static_cast<uint32_t>(iterator->index); }

void iterator_set_state(UCharIterator* iterator, uint32_t saved, UErrorCode* status) {
    if (status == nullptr || U_FAILURE(*status)) {
        return;
    }
    // As in move, the unit before the index must exist, so restoring the end of the text is
    // allowed.
    if (saved > INT32_MAX || (saved > 0 && !reach_unit(iterator, static_cast<int32_t>(saved - 1)))) {
        *status = U_INDEX_OUTOFBOUNDS_ERROR;
        return;
    }
    iterator->index = static_cast<int32_t>(saved);
}

// Finalisers: leave the iterator over an empty string, freeing a heap state.
void release_heap_state(UCharIterator* iterator, int32_t) {
    // State and units share one malloc block, so a single free releases both.
    std::free(const_cast<void*>(iterator->context));
    // Afterwards the iterator stays usable, over an empty string.
    uiter_setString(iterator, nullptr, 0);
}

// Used for the static empty state, which must not be freed.
void release_nothing(UCharIterator* iterator, int32_t) { uiter_setString(iterator, nullptr, 0); }

// The iterator that a set-up gives when memory runs out: an empty text.
FragmentedIteratorState empty_text_state = {
    {nothing_to_reach, nullptr, release_nothing}, {nullptr, 0, 0, nullptr, nullptr, true}, 0, nullptr, 0, nullptr};

// A state in one heap block, with room for the decoded units of a UTF-8 text;
// NULL when memory runs out.
FragmentedIteratorState* new_heap_state(const unsigned char* text, uint32_t first, uint32_t total, ZORFragmentFill fill,
                                        void* context, const UChar* map) {
    // Capped so the unit room stays within int32 sizes. For UTF-8 the units go right after the
    // state in the same block, one unit per byte.
    total = std::min<uint32_t>(total, INT32_MAX / sizeof(UChar));
    size_t unit_room = map == nullptr ? total : 0;
    void* block = std::malloc(sizeof(FragmentedIteratorState) + unit_room * sizeof(UChar));
    if (block == nullptr) {
        return nullptr;
    }
    auto* state = new (block) FragmentedIteratorState();
    if (map != nullptr) {
        state->functions = {sbcs_reach_unit, sbcs_unit_at, release_heap_state};
    } else {
        state->functions = {utf8_reach_unit, utf8_unit_at, release_heap_state};
        state->units = reinterpret_cast<UChar*>(state + 1);
    }
    // A null text counts as nothing held yet, so fill supplies every byte. The text counts as
    // ended when the first bytes already cover the total.
    uint32_t usable = text != nullptr ? std::min(first, total) : 0;
    state->source = {text, usable, total, fill, context, usable == total};
    // UTF-8 units appear only as they are decoded, while single-byte units match the held bytes.
    state->available_units = map != nullptr ? static_cast<int32_t>(usable) : 0;
    state->map = map;
    return state;
}

void set_fragmented(UCharIterator* iterator, const unsigned char* text, uint32_t first, uint32_t total,
                    ZORFragmentFill fill, void* context, const UChar* map) {
    if (iterator == nullptr) {
        return;
    }
    FragmentedIteratorState* state = new_heap_state(text, first, total, fill, context, map);
    // When allocation fails there is still a working iterator, over an empty text, whose finaliser
    // frees nothing.
    attach_iterator(iterator, state != nullptr ? state : &empty_text_state);
}

}  // namespace

// Builds a state by value over a whole single-byte text, with no fill and no finaliser; it must
// outlive any iterator attached to it.
FragmentedIteratorState sbcs_text_state(const unsigned char* text, uint32_t len, const UChar* map) {
    len = std::min<uint32_t>(len, INT32_MAX);
    FragmentedIteratorState state{};
    state.functions = {sbcs_reach_unit, sbcs_unit_at, nullptr};
    state.source = {text, len, len, nullptr, nullptr, true};
    state.available_units = static_cast<int32_t>(len);
    state.map = map;
    return state;
}

void attach_iterator(UCharIterator* iterator, FragmentedIteratorState* state) {
    *iterator = UCharIterator{};
    iterator->context = state;
    iterator->length = -1;
    iterator->limit = -1;
    iterator->getIndex = iterator_get_index;
    iterator->move = iterator_move;
    iterator->hasNext = iterator_has_next;
    iterator->hasPrevious = iterator_has_previous;
    iterator->current = iterator_current;
    iterator->next = iterator_next;
    iterator->previous = iterator_previous;
    iterator->getState = iterator_get_state;
    iterator->setState = iterator_set_state;
}

void uiter_setFragmentedSBCS(UCharIterator* iterator, const unsigned char* text, uint32_t first, uint32_t total,
                             ZORFragmentFill fill, void* context, const ZORUnit* binding_map) {
    const UChar* map = icu_units(binding_map);
    // A null map gives the empty text at once, without allocating.
    if (map == nullptr) {
        if (iterator != nullptr) {
            attach_iterator(iterator, &empty_text_state);
        }
        return;
    }
    set_fragmented(iterator, text, first, total, fill, context, map);
}

void uiter_setFragmentedUTF8Simple(UCharIterator* iterator, const unsigned char* text, uint32_t first, uint32_t total,
                                   ZORFragmentFill fill, void* context) {
    set_fragmented(iterator, text, first, total, fill, context, nullptr);
}

bool whole_utf8_text(const UCharIterator* iterator, const char** text, int32_t* length) {
    // Recognises iterators of this file by their getIndex function, so only their contexts are
    // read as states.
    if (iterator == nullptr || iterator->getIndex != iterator_get_index || iterator->index != 0) {
        return false;
    }
    const auto& state = *static_cast<const FragmentedIteratorState*>(iterator->context);
    // Only a UTF-8 text held in full, with nothing decoded yet and a length that fits int32, is
    // handed out as its raw bytes.
    if (state.map != nullptr || !state.source.ended || state.decoded_bytes != 0 || state.source.usable > INT32_MAX) {
        return false;
    }
    *text = reinterpret_cast<const char*>(state.source.text);
    *length = static_cast<int32_t>(state.source.usable);
    return true;
}
