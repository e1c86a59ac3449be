// Runs the UTF-16 block encoder over native code units in a window with room
// for every block, for the kernel's tests and the converter's.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/simd_utf16_block.h"

// What the block encoder did with an input: the bytes written and the input consumed.
struct a_utf16_block_run {
    std::vector<unsigned char> utf8;
    size_t consumed;
};

// Encodes units (stored in this machine's byte order) block by block and
// returns what was written and how many input bytes were taken.
inline a_utf16_block_run run_utf16_blocks(const std::vector<uint16_t>& units) {
    std::vector<unsigned char> input(2 * units.size());
    std::memcpy(input.data(), units.data(), input.size());
    std::vector<unsigned char> window(3 * units.size() + BLOCK_OUTPUT_SIZE);
    unsigned char* out = window.data();
    const unsigned char* in = input.data();
    encode_utf16_blocks(&out, window.data() + window.size(), &in, input.data() + input.size());
    return {std::vector<unsigned char>(window.data(), out), static_cast<size_t>(in - input.data())};
}
