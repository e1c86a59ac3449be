// Case mapping through UTF-16: characters, buffers and streams, the length
// answered when the result does not fit, and text that is not valid in the
// charset. Expected bytes checked with uconv's transliterators (Upper, Lower).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collate/test_streams.h"
#include "icu_fixture.h"

namespace {

// Tests case mapping through UTF-16 in ICU-backed collations. upper and lower map a buffer into
// room sized from the input and return the bytes written as a string. The tests cover mapping in
// UTF-8 and Latin-1, and how the result and returned length behave when the output fits exactly or
// not at all. They also cover single-character mapping, streams read in pieces of any size, cut
// characters and lone surrogates replaced by U+FFFD, and a collation whose ICU binding is unbound.
// The last two tests check is_prefix and compare_character under a case-ignoring tailoring.
std::string upper(const UTCollation& collation, const std::string& text) {
    // Four bytes per input byte plus eight leaves room for mappings that grow, such as ß to SS,
    // and for the terminator.
    std::vector<unsigned char> out(4 * text.size() + 8);
    const unsigned n =
        collation->str_toupper(out.data(), static_cast<unsigned>(out.size()), bytes_of(text), size_of(text));
    return std::string(out.begin(), out.begin() + n);
}

std::string lower(const UTCollation& collation, const std::string& text) {
    std::vector<unsigned char> out(4 * text.size() + 8);
    const unsigned n =
        collation->str_tolower(out.data(), static_cast<unsigned>(out.size()), bytes_of(text), size_of(text));
    return std::string(out.begin(), out.begin() + n);
}

TEST(IcuCaseMapping, BuffersMapThroughUtf16InTheirCharset) {
    std::unique_ptr<UTCollation> utf8 = icu_collation("UTF-8");
    EXPECT_EQ(upper(*utf8,
                    "stra\xC3\x9F"
                    "e \xC3\xA9t\xC3\xA9"),
              "STRASSE \xC3\x89T\xC3\x89");
    // The last sigma lowers to the final form ς (CF 82), not to σ.
    EXPECT_EQ(lower(*utf8, "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
    EXPECT_EQ(upper(*utf8, ""), "");
    std::unique_ptr<UTCollation> latin1 = icu_collation("ISO_8859-1:1987");
    // The upper case of \xFF is not in Latin-1: the charset's substitution byte.
    EXPECT_EQ(upper(*latin1, "\xE9t\xE9 \xFF"), "\xC9T\xC9 \x1A");
    // Latin-1 bytes are mapped through UTF-16 and converted back to single bytes.
    EXPECT_EQ(lower(*latin1, "\xC0\xC9Z"), "\xE0\xE9z");
}

TEST(IcuCaseMapping, AResultExactlyAsLongAsTheBufferHasNoTerminator) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    unsigned char out[8];
    std::fill(out, out + sizeof out, 0xEE);
    // The four-byte result exactly fills the four-byte buffer, so no terminator is written and the
    // next byte keeps its 0xEE.
    EXPECT_EQ((*collation)->str_toupper(out, 4, u8("ab\xC3\xA9"), 4), 4u);
    EXPECT_EQ(std::string(out, out + 5), "AB\xC3\x89\xEE");
    EXPECT_EQ((*collation)->str_toupper(out, 5, u8("ab\xC3\xA9"), 4), 4u);
    // With one byte more, the result is terminated.
    EXPECT_EQ(out[4], 0);
}

TEST(IcuCaseMapping, AResultThatDoesNotFitAnswersTheBufferSize) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    unsigned char out[8];
    struct Case {
        const char* what;
        unsigned size;
    };
    // "abé" upper-cased is 4 bytes: cut at a character boundary, and inside É.
    for (const Case& c : {Case{"at a character", 2}, Case{"inside a character", 3}}) {
        std::fill(out, out + sizeof out, 0xEE);
        // The answer is the buffer size, not the four bytes the full result needs.
        EXPECT_EQ((*collation)->str_toupper(out, c.size, u8("ab\xC3\xA9"), 4), c.size) << c.what;
        EXPECT_EQ(std::string(out, out + 2), "AB") << c.what;
        // Nothing is written at or past the given size.
        EXPECT_EQ(out[c.size], 0xEE) << c.what;
    }
}

TEST(IcuCaseMapping, CharactersMapTheFirstCharacterOnly) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    unsigned char out[8] = {};
    // Only é is mapped, and the returned length counts just its two bytes.
    EXPECT_EQ((*collation)->char_toupper(out, sizeof out, u8("\xC3\xA9xyz"), 5), 2u);
    EXPECT_EQ(std::string(out, out + 2), "\xC3\x89");
    EXPECT_EQ((*collation)->char_tolower(out, sizeof out, u8("Qrs"), 3), 1u);
    EXPECT_EQ(out[0], 'q');
    std::fill(out, out + sizeof out, 0xEE);
    // A three-byte lead with only two bytes given: nothing.
    EXPECT_EQ((*collation)->char_toupper(out, sizeof out, u8("\xE4\xB8"), 2), 0u);
    EXPECT_EQ((*collation)->char_toupper(out, sizeof out, u8(""), 0), 0u);
    // Neither call wrote anything.
    EXPECT_EQ(out[0], 0xEE);
}

TEST(IcuCaseMapping, StreamsMapTheRestOfTheInputWhateverTheReadSizes) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    std::string text;
    for (int i = 0; i < 300; ++i)
        text +=
            "gr\xC3\xBC\xC3\x9F"
            "e ";
    std::string expected;
    for (int i = 0; i < 300; ++i)
        expected += "GR\xC3\x9CSSE ";
    // Pieces of 1 and 3 bytes cut ü and ß in the middle. 5000 exceeds the 2400-byte text, so those
    // reads are limited only by what str_toupper asks for.
    for (unsigned piece : {1u, 3u, 5000u}) {
        TrickleIStream in(text, piece);
        StringOStream out;
        // Each "grüße " is 8 bytes and maps to "GRÜSSE ", also 8 bytes, so 2400 bytes come out and
        // the returned count equals them.
        EXPECT_EQ((*collation)->str_toupper(out, in), size_of(expected)) << piece;
        EXPECT_EQ(out.text, expected) << piece;
    }
}

TEST(IcuCaseMapping, ACharacterCutByTheEndOfTheTextIsSubstituted) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    // The incomplete three-byte character E4 B8 at the end becomes a single U+FFFD.
    EXPECT_EQ(upper(*collation, "a\xE4\xB8"), "A\xEF\xBF\xBD");
}

TEST(IcuCaseMapping, AnEncodedSurrogateBecomesOneReplacementThatIsCounted) {
    // ED A0 80 and ED B0 80 read as the lone surrogates U+D800 and U+DC00,
    // which UTF-8 output replaces by U+FFFD (EF BF BD).
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    struct Case {
        const char* what;
        std::string text;
        std::string upper;
        std::string lower;
    };
    const Case cases[] = {
        {"high surrogate last", "a\xED\xA0\x80", "A\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
        {"low surrogate last", "A\xED\xB0\x80", "A\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
        {"surrogate first", "\xED\xA0\x80z", "\xEF\xBF\xBDZ", "\xEF\xBF\xBDz"},
    };
    for (const Case& c : cases) {
        // Each case runs as upper then lower, with the expected string chosen to match.
        for (unsigned to_upper : {1u, 0u}) {
            const std::string& expected = to_upper != 0 ? c.upper : c.lower;
            unsigned char out[16];
            std::fill(out, out + sizeof out, 0xEE);
            const unsigned n = to_upper != 0
                                   ? (*collation)->str_toupper(out, sizeof out, bytes_of(c.text), size_of(c.text))
                                   : (*collation)->str_tolower(out, sizeof out, bytes_of(c.text), size_of(c.text));
            EXPECT_EQ(n, size_of(expected)) << c.what << " upper " << to_upper;
            // The result is followed by exactly one terminator, and the next byte stays 0xEE.
            EXPECT_EQ(std::string(out, out + size_of(expected) + 2), expected + '\0' + '\xEE')
                << c.what << " upper " << to_upper;
        }
    }
    unsigned char out[8];
    std::fill(out, out + sizeof out, 0xEE);
    // A surrogate at the start maps to the three bytes of U+FFFD, and the 'z' after it is not
    // mapped.
    EXPECT_EQ((*collation)->char_toupper(out, sizeof out, u8("\xED\xA0\x80z"), 4), 3u);
    EXPECT_EQ(std::string(out, out + 5), std::string("\xEF\xBF\xBD\0\xEE", 5));
}

TEST(IcuCaseMapping, AReplacedSurrogateIsCountedAtEveryBufferSize) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    const std::string result = "A\xEF\xBF\xBD";
    // Sizes 1 to 6 lie around the four-byte result. Size 3 answers 3 with no terminator, size 4
    // answers 4 with no terminator, and size 5 answers 4 with a terminator at index 4.
    for (unsigned size = 1; size <= 6; ++size) {
        unsigned char out[8];
        std::fill(out, out + sizeof out, 0xEE);
        const unsigned n = (*collation)->str_toupper(out, size, u8("a\xED\xA0\x80"), 4);
        // A result that does not fit answers the buffer size, without terminator.
        EXPECT_EQ(n, std::min(size, size_of(result))) << size;
        EXPECT_EQ(out[0], 'A') << size;
        EXPECT_EQ(out[size], 0xEE) << size;
        if (size >= size_of(result)) {
            EXPECT_EQ(std::string(out, out + size_of(result)), result) << size;
        }
        if (size > size_of(result)) {
            EXPECT_EQ(out[size_of(result)], 0) << size;
        }
    }
}

TEST(IcuCaseMapping, WithoutIcuNothingIsMapped) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    StandInCollation stand_in("UTF-8", *binding);
    unsigned char out[8];
    std::fill(out, out + sizeof out, 0xEE);
    EXPECT_EQ(stand_in.collation->str_toupper(out, sizeof out, u8("abc"), 3), 0u);
    // The buffer still gets a 0 byte at the start, an empty terminated result.
    EXPECT_EQ(out[0], 0);
}

TEST(IcuPrefix, EachCharacterOfThePrefixMustEqualTheTextsUnderTheCollation) {
    // Case is ignored and accents are respected, so "abc" matches the start of "ABCD".
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8", "CaseSensitivity=Ignore;AccentSensitivity=Respect");
    const std::string text = "ABCD";
    const unsigned char* s = bytes_of(text);
    const unsigned char* rest = nullptr;
    // rest is set to the first byte of the text after the matched prefix.
    EXPECT_EQ((*collation)->is_prefix(u8("abc"), u8("abc") + 3, s, s + 4, &rest), 1u);
    EXPECT_EQ(rest, s + 3);
    EXPECT_EQ((*collation)->is_prefix(u8("abd"), u8("abd") + 3, s, s + 4, &rest), 0u);
    // A prefix longer than the text never matches.
    EXPECT_EQ((*collation)->is_prefix(u8("abcde"), u8("abcde") + 5, s, s + 4, &rest), 0u);
    // An empty prefix matches any text, even an empty one, and rest stays at the text's start.
    EXPECT_EQ((*collation)->is_prefix(s, s, s, s + 4, &rest), 1u);
    EXPECT_EQ(rest, s);
    EXPECT_EQ((*collation)->is_prefix(s, s, s, s, &rest), 1u);
    EXPECT_EQ((*collation)->is_prefix(u8("a"), u8("a") + 1, s, s, &rest), 0u);
}

TEST(IcuPrefix, CompareCharacterTakesWholeCharactersAndTreatsAPastEndTextAsEmpty) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8", "CaseSensitivity=Ignore;AccentSensitivity=Respect");
    const std::string a = "\xC3\xA9x";
    const std::string b = "\xC3\x89y";
    const unsigned char* a_next = nullptr;
    const unsigned char* b_next = nullptr;
    // Ignoring case, é and É are equal. Each next pointer moves past one whole two-byte character.
    EXPECT_EQ(
        (*collation)->compare_character(bytes_of(a), bytes_of(a) + 3, &a_next, bytes_of(b), bytes_of(b) + 3, &b_next),
        0);
    EXPECT_EQ(a_next, bytes_of(a) + 2);
    EXPECT_EQ(b_next, bytes_of(b) + 2);
    // A start beyond its end is an empty character, never a huge one.
    EXPECT_EQ((*collation)
                  ->compare_character(bytes_of(a) + 2, bytes_of(a) + 1, &a_next, bytes_of(b), bytes_of(b) + 3, nullptr),
              -1);
    // The empty character leaves a_next at its start, and b's next pointer may be null when not
    // wanted.
    EXPECT_EQ(a_next, bytes_of(a) + 2);
}

}  // namespace
