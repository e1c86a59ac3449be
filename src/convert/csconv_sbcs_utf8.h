// The pivot converter's shortcut for a single-byte set into UTF-8: the UTF-8
// form of each byte's code unit, made once from the set's map, is copied
// straight to the output, so the common case skips the UTF-16 pivot text. It
// gives the bytes the two halves give.
#pragma once

#include <cstdint>

#include "platform/simd_latin1_block.h"

class SBCSToUTF8Shortcut {
public:
    // An unusable shortcut; prepare makes it usable.
    SBCSToUTF8Shortcut();

    // Makes the UTF-8 form of each byte of `map` (256 native code units) and
    // makes the shortcut usable. When a byte maps to a surrogate, which the
    // UTF-8 half replaces or stops on, it stops there and leaves the shortcut
    // unusable: that text must go through the halves.
    void prepare(const uint16_t* map);

    // True once prepared from a map without surrogates, until forgotten.
    bool usable() const { return ready; }

    // Makes the shortcut unusable (its converter was closed).
    void forget() { ready = false; }

    // Converts bytes of [*in, in_end) into [*out, out_end) while a byte's whole
    // UTF-8 form fits, advancing both; stops before the first that does not.
    // Bytes between the final *out and out_end may have been overwritten.
    void convert(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                 const unsigned char* in_end) const;

private:
    // Each byte's UTF-8 form (1 to 3 bytes) in memory order, and its length
    // in the last of the 4 bytes: one load serves the copy and the advance.
    uint32_t utf8_form[256];
    bool ascii_unchanged;  // bytes 0x00-0x7F map to themselves
    // Every byte maps to itself: the widest Latin-1 block encoder this
    // processor runs takes the text ahead of the map (NULL: none).
    a_latin1_block_encoder latin1_blocks;
    bool ready;
};
