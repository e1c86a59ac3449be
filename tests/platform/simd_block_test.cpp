// The block kernels work only on whole blocks: a block is converted when
// its input and its largest output fit exactly, and never one byte short.
#include <gtest/gtest.h>

#include <vector>

#include "platform/simd_block.h"
#include "platform/simd_latin1_block.h"
#include "platform/simd_utf16_block.h"
#include "platform/simd_utf8_block.h"

namespace {

using a_block_coder = void (*)(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*);

// The input bytes a coder consumes from `input_size` bytes of ASCII text
// ('a', or 'a' as native UTF-16 units) with exactly `room` bytes of output.
// Both buffers are sized exactly, so the sanitizer build catches any access
// beyond them.
size_t consumed(a_block_coder coder, bool utf16_input, size_t input_size, size_t room) {
    std::vector<unsigned char> input(input_size, 'a');
    if (utf16_input) {
        for (size_t k = 1; k < input.size(); k += 2) {
            input[k] = 0;
        }
    }
    std::vector<unsigned char> output(room);
    unsigned char* out = output.data();
    const unsigned char* in = input.data();
    coder(&out, output.data() + output.size(), &in, input.data() + input.size());
    return static_cast<size_t>(in - input.data());
}

}  // namespace

TEST(BlockCoding, ConvertsAWholeBlockThatJustFitsAndNothingOneByteShort) {
    if (!block_coding_available()) {
        GTEST_SKIP() << "no vector form on this processor";
    }
    struct a_coder {
        const char* name;
        a_block_coder coder;
        bool utf16_input;
        size_t input_size;
        size_t output_size;
    };
    std::vector<a_coder> coders = {
        {"UTF-8 into UTF-16", decode_utf8_blocks, false, BLOCK_INPUT_SIZE, BLOCK_OUTPUT_SIZE},
        {"UTF-16 into UTF-8", encode_utf16_blocks, true, BLOCK_INPUT_SIZE, BLOCK_OUTPUT_SIZE},
        {"Latin-1 into UTF-8", encode_latin1_blocks, false, BLOCK_INPUT_SIZE, BLOCK_OUTPUT_SIZE},
    };
    if (wide_block_coding_available()) {
        coders.push_back(
            {"UTF-8 into UTF-16, wide", decode_utf8_wide_blocks, false, WIDE_BLOCK_INPUT_SIZE, WIDE_BLOCK_OUTPUT_SIZE});
    }
    for (const a_coder& c : coders) {
        EXPECT_EQ(consumed(c.coder, c.utf16_input, c.input_size, c.output_size), c.input_size) << c.name;
        EXPECT_EQ(consumed(c.coder, c.utf16_input, c.input_size - 1, c.output_size), 0u) << c.name;
        EXPECT_EQ(consumed(c.coder, c.utf16_input, c.input_size, c.output_size - 1), 0u) << c.name;
    }
}
