// Native UTF-16 into UTF-8 a block at a time: the bytes of the converter's
// unit-by-unit encoder, stopping only before a block that holds a surrogate.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "convert/utf16_units.h"
#include "convert/utf8.h"
#include "platform/utf16_block_run.h"

namespace {

using bytes = std::vector<unsigned char>;

}  // namespace

TEST(Utf16BlockEncoding, AgreesWithTheUnitEncoderAndStopsAtTheBlockOfASurrogate) {
    if (!block_coding_available()) {
        GTEST_SKIP() << "no vector form on this processor";
    }
    const uint16_t pool[] = {0x20,   0x41,   0x7F,   0x80,   0xFF,   0x3B1,  0x7FF,  0x800,  0x3042,
                             0x7FFF, 0x8000, 0xD7FF, 0xE000, 0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF};
    const size_t surrogates_from = 14;
    std::mt19937 random(20261216);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint16_t> units(40);
        for (uint16_t& unit : units) {
            // A surrogate now and then.
            const bool surrogate = random() % 32 == 0;
            unit = pool[surrogate ? surrogates_from + random() % 4 : random() % surrogates_from];
        }
        const a_utf16_block_run run = run_utf16_blocks(units);
        ASSERT_EQ(run.consumed % BLOCK_INPUT_SIZE, 0u);
        const size_t blocks = run.consumed / BLOCK_INPUT_SIZE;
        bytes expected;
        for (size_t k = 0; k < 8 * blocks; ++k) {
            ASSERT_FALSE(is_high_surrogate(units[k]) || is_low_surrogate(units[k])) << "round " << round;
            unsigned char form[3];
            const unsigned length = utf8_encode(form, sizeof form, units[k]);
            expected.insert(expected.end(), form, form + length);
        }
        ASSERT_EQ(run.utf8, expected) << "round " << round;
        // It stops only at the end or before a block holding a surrogate.
        if (8 * (blocks + 1) <= units.size()) {
            bool holds_surrogate = false;
            for (size_t k = 8 * blocks; k < 8 * (blocks + 1); ++k) {
                holds_surrogate = holds_surrogate || is_high_surrogate(units[k]) || is_low_surrogate(units[k]);
            }
            ASSERT_TRUE(holds_surrogate) << "round " << round;
        }
    }
}
