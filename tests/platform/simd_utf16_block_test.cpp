// Native UTF-16 into UTF-8 a block at a time: iconv's bytes for units of
// every length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/utf16_block_run.h"

namespace {

using bytes = std::vector<unsigned char>;

}  // namespace

TEST(Utf16BlockEncoding, GivesIconvsBytesAtEveryLengthBoundary) {
    if (!block_coding_available()) {
        GTEST_SKIP() << "no vector form on this processor";
    }
    // Units around every length boundary, 0x8000 and above included, then an
    // ASCII block; expected bytes: iconv -f UTF-16LE -t UTF-8.
    const std::vector<uint16_t> units = {0x41,   0x7F,   0x80,   0xE9,   0x7FF,  0x800, 0x65E5, 0x8000,
                                         0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x20AC, 0x3B1, 0x61,   0x30,
                                         'a',    'b',    'c',    'd',    'e',    'f',   'g',    'h'};
    const bytes expected = {0x41, 0x7F, 0xC2, 0x80, 0xC3, 0xA9, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xE6, 0x97, 0xA5, 0xE8,
                            0x80, 0x80, 0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBF, 0xE2,
                            0x82, 0xAC, 0xCE, 0xB1, 0x61, 0x30, 'a',  'b',  'c',  'd',  'e',  'f',  'g',  'h'};
    const a_utf16_block_run run = run_utf16_blocks(units);
    EXPECT_EQ(run.consumed, 2 * units.size());
    EXPECT_EQ(run.utf8, expected);
}
