// The character decoder and the four classifications, by ICU's properties,
// for UTF-8 and single-byte text; text holding no complete character is no
// character.
#include <gtest/gtest.h>

#include <string>

#include "icu_fixture.h"

namespace {

// One row of expectations: a text and the 0 or 1 that is_alpha, is_num and is_space are each to
// answer for it.
struct Classified {
    const char* text;
    unsigned char alpha;
    unsigned char num;
    unsigned char space;
};

// Opens a collation for the charset and checks the four classifiers on each row; the "a1" row
// expecting alpha alone shows that a text is judged by its first character.
void expect_classes(const char* charset, std::initializer_list<Classified> cases) {
    std::unique_ptr<UTCollation> collation = icu_collation(charset);
    for (const Classified& c : cases) {
        // The length stops at the first NUL, so the empty row is passed with length 0.
        const unsigned len = static_cast<unsigned>(std::string(c.text).size());
        EXPECT_EQ((*collation)->do_is_alpha(u8(c.text), len), c.alpha) << charset << " " << c.text;
        EXPECT_EQ((*collation)->do_is_num(u8(c.text), len), c.num) << charset << " " << c.text;
        // No row carries its own alphanum answer: it is expected to be alpha OR num, so "7" gives
        // 1 and "-" gives 0.
        EXPECT_EQ((*collation)->do_is_alphanum(u8(c.text), len), c.alpha | c.num) << charset << " " << c.text;
        EXPECT_EQ((*collation)->do_is_space(u8(c.text), len), c.space) << charset << " " << c.text;
    }
}

TEST(IcuClassification, Utf8CharactersAreClassifiedByIcuProperties) {
    // The last four rows hold no complete character (nothing, a lone trail byte, a three-byte lead
    // with one trail, a byte that starts nothing) and expect 0 everywhere; num counts decimal
    // digits only, as the Roman numeral row shows.
    expect_classes("UTF-8", {
                                {"a1", 1, 0, 0},
                                {"7", 0, 1, 0},
                                {" ", 0, 0, 1},
                                {"-", 0, 0, 0},
                                {"\xC3\xA9", 1, 0, 0},          // é
                                {"\xD9\xA3", 0, 1, 0},          // Arabic-Indic digit three
                                {"\xE4\xB8\xAD", 1, 0, 0},      // CJK ideograph
                                {"\xE3\x80\x80", 0, 0, 1},      // ideographic space
                                {"\xE2\x85\xAB", 1, 0, 0},      // Roman numeral twelve: a letter number, not decimal
                                {"\xF0\x9D\x9F\x8E", 0, 1, 0},  // mathematical bold digit zero
                                {"", 0, 0, 0},
                                {"\x80", 0, 0, 0},
                                {"\xE4\xB8", 0, 0, 0},
                                {"\xFF", 0, 0, 0},
                            });
}

TEST(IcuClassification, SingleByteCharactersAreReadThroughTheCharsetsMap) {
    // Each byte is read as one character through the Latin-1 map, so 0xA0, the no-break space,
    // counts as space.
    expect_classes("ISO_8859-1:1987", {
                                          {"\xE9", 1, 0, 0},
                                          {"\xA0", 0, 0, 1},
                                          {"\xB2", 0, 0, 0},  // superscript two: a digit, not decimal
                                          {"\xD7", 0, 0, 0},
                                      });
}

TEST(IcuClassification, TheDecoderTakesWholeCharactersOnly) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    const ICUCollation& icu = icu_of(*collation);
    struct Case {
        const char* text;
        unsigned len;
        unsigned bytes;
        uint32_t ch;
    };
    // Rows are the text, the length passed, the bytes expected and the code point expected; the
    // fifth row withholds the emoji's fourth byte so it ends mid-character, 0xC1 0x81 is an
    // overlong form of 'A' and 0xF8 starts a five-byte form, and all three are refused with 0.
    const Case cases[] = {
        {"A", 1, 1, 0x41},
        {"\xC3\xA9", 2, 2, 0xE9},
        {"\xE4\xB8\xAD", 3, 3, 0x4E2D},
        {"\xF0\x9F\x98\x80", 4, 4, 0x1F600},
        {"\xF0\x9F\x98\x80", 3, 0, 0},
        {"\xC1\x81", 2, 0, 0},
        {"\xF8\x88\x80\x80\x80", 5, 0, 0},
    };
    for (const Case& c : cases) {
        // Reset on each row, so a refused row is seen to leave ch at 0.
        uint32_t ch = 0;
        EXPECT_EQ(icu.GetUChar32(u8(c.text), c.len, ch), c.bytes) << c.text;
        EXPECT_EQ(ch, c.ch) << c.text;
    }
}

}  // namespace
