// Latin-1 into UTF-8 a block at a time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/simd_latin1_block.h"

namespace {

using bytes = std::vector<unsigned char>;

}  // namespace

TEST(Latin1BlockEncoding, GivesIconvsBytes) {
    if (!block_coding_available()) {
        GTEST_SKIP() << "no vector form on this processor";
    }
    // A block with both byte lengths, then an ASCII block; expected bytes:
    // iconv -f ISO-8859-1 -t UTF-8.
    const bytes input = {0x41, 0x80, 0xBF, 0xC0, 0xFF, 0x7A, 0x7F, 0xE9, 0x20, 0x61, 0x62, 0x63, 0xA0, 0xB5, 0xD7, 0xF7,
                         '0',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  'a',  'b',  'c',  'd',  'e',  'f'};
    const bytes expected = {0x41, 0xC2, 0x80, 0xC2, 0xBF, 0xC3, 0x80, 0xC3, 0xBF, 0x7A, 0x7F, 0xC3, 0xA9, 0x20,
                            0x61, 0x62, 0x63, 0xC2, 0xA0, 0xC2, 0xB5, 0xC3, 0x97, 0xC3, 0xB7, '0',  '1',  '2',
                            '3',  '4',  '5',  '6',  '7',  '8',  '9',  'a',  'b',  'c',  'd',  'e',  'f'};
    bytes window(64);
    unsigned char* out = window.data();
    const unsigned char* in = input.data();
    encode_latin1_blocks(&out, window.data() + window.size(), &in, input.data() + input.size());
    EXPECT_EQ(in, input.data() + input.size());
    EXPECT_EQ(bytes(window.data(), out), expected);
}
