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
    // Its two mixed quarters (8 input bytes each) in several orders, with
    // ASCII quarters and an ASCII block, so that each quarter of a 32-byte
    // block meets a mask of its own.
    const bytes first_quarter(input.begin(), input.begin() + 8);
    const bytes second_quarter(input.begin() + 8, input.begin() + 16);
    const bytes first_quarter_utf8(expected.begin(), expected.begin() + 13);
    const bytes second_quarter_utf8(expected.begin() + 13, expected.begin() + 25);
    const bytes ascii(8, 'x');
    bytes long_input;
    bytes long_expected;
    for (const auto* quarter : {&first_quarter, &second_quarter, &second_quarter, &first_quarter, &ascii, &ascii,
                                &ascii, &ascii, &ascii, &first_quarter, &ascii, &second_quarter}) {
        long_input.insert(long_input.end(), quarter->begin(), quarter->end());
        const bytes& utf8 = quarter == &first_quarter    ? first_quarter_utf8
                            : quarter == &second_quarter ? second_quarter_utf8
                                                         : ascii;
        long_expected.insert(long_expected.end(), utf8.begin(), utf8.end());
    }
    long_input.insert(long_input.end(), input.begin(), input.end());
    long_expected.insert(long_expected.end(), expected.begin(), expected.end());
    struct a_coder {
        const char* name;
        void (*encode)(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*);
    };
    std::vector<a_coder> coders = {{"16-byte blocks", encode_latin1_blocks}};
    if (wide_block_coding_available()) {
        coders.push_back({"32-byte blocks", encode_latin1_wide_blocks});
    }
    for (const a_coder& coder : coders) {
        bytes window(2 * long_input.size());
        unsigned char* out = window.data();
        const unsigned char* in = long_input.data();
        coder.encode(&out, window.data() + window.size(), &in, long_input.data() + long_input.size());
        EXPECT_EQ(in, long_input.data() + long_input.size()) << coder.name;
        EXPECT_EQ(bytes(window.data(), out), long_expected) << coder.name;
    }
}
