// Legacy collation sort keys (both encodings), their bounds and the hashes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "collate/collation_fixture.h"
#include "collate/key_bytes.h"
#include "collate/test_streams.h"

namespace {

// Tests the legacy collation's sort keys, their bounds, and its two hashes. key_of builds a key
// into a buffer with a guard byte just past the allowed size and trims it to the returned length,
// and key_order ranks two keys the way memcmp and then length would. The key tests pin down both
// byte encodings (sortkey_prefix and sortkey_prefix_brenik), what a key too long for its buffer
// looks like, and that the stream forms give the same key as the memory form. A randomized test
// checks that key order always agrees with trancmp. The last tests cover sortkey_bound,
// hist_hash/hist_unhash, id_hash and two methods with fixed answers.
Bytes key_of(const LegacyCollation& c, const std::string& text, unsigned key_size = 4096) {
    // The 0xEE at index key_size is a sentinel: if sortkey_prefix wrote even one byte beyond
    // key_size, the check below fails.
    Bytes key(key_size + 1, 0xEE);
    const unsigned length = c.sortkey_prefix(key.data(), key_size, bytes_of(text), static_cast<unsigned>(text.size()));
    EXPECT_EQ(key[key_size], 0xEE) << "wrote past the key size";
    // The length returned counts only the bytes written, so the unwritten 0xEE filler is dropped
    // and keys of different lengths compare by content.
    key.resize(length);
    return key;
}

// Ties on the shared prefix go to the shorter key. For example, {0x62} against {0x62, 0x00} gives
// a common memcmp of 0, then 1 - 2 gives -1. This matches memcmp over a terminated key.
int key_order(const Bytes& a, const Bytes& b) {
    const int common = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (common != 0) {
        return sign(common);
    }
    return sign(static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

TEST(LegacySortKey, EmptyTextGivesTheTerminatorAloneAndNothingWithoutRoom) {
    const LegacyCollation c = make_test_collation(false, CASE_UPPER_FIRST);
    // An empty text still gets its 0x00 terminator. With a key size of 0 nothing is written and
    // the length is 0, even for non-empty text.
    EXPECT_EQ(key_of(c, ""), (Bytes{0x00}));
    EXPECT_EQ(key_of(c, "", 0), Bytes{});
    EXPECT_EQ(key_of(c, "ab", 0), Bytes{});
}

TEST(LegacySortKey, ValuesAreShiftedByOneAndHighWeightsTakeTwoBytes) {
    // Each weight is written plus one. 'a' becomes 0x62. A weight of 254 or 255 takes two bytes,
    // 0xFF followed by the weight itself (FF FE, then FF FF), so these keys still sort above every
    // single-byte value.
    const LegacyCollation single = make_test_collation(false, CASE_UPPER_FIRST);
    // 'a' weighs 0x61, 0xF0 weighs 254, 0xF1 weighs 255.
    EXPECT_EQ(key_of(single, "a\xF0\xF1"), (Bytes{0x62, 0xFF, 0xFE, 0xFF, 0xFF, 0x00}));
    // NUL has weight 0 and is encoded as 0x01, which keeps every value above the 0x00 terminator.
    EXPECT_EQ(key_of(single, std::string("\0", 1)), (Bytes{0x01, 0x00}));

    // In the multibyte collation, the lead 'A' is case-folded to weight 0x61 and becomes 0x62. The
    // lead 0x81 becomes 0x82. The trail 'A' after it is 0x41 + 1 = 0x42.
    const LegacyCollation multi = make_test_collation(true, CASE_IGNORE);
    // A trail byte is encoded by its raw value: 'A', not the weight of 'a'.
    EXPECT_EQ(key_of(multi,
                     "A\x81"
                     "A"),
              (Bytes{0x62, 0x82, 0x42, 0x00}));
    // The trail 0xFE shifted by one is 255, so it takes the two-byte form FF FE, just as a high
    // weight does.
    EXPECT_EQ(key_of(multi, "\x81\xFE"), (Bytes{0x82, 0xFF, 0xFE, 0x00}));
}

// The older encoding writes weights 254 and 255 as FF 00 and FF 01. It copies trail bytes
// unshifted.
TEST(LegacySortKey, OlderEncodingSendsHighWeightsToZeroOrOneAndCopiesTrailBytes) {
    const LegacyCollation single = make_test_collation(false, CASE_UPPER_FIRST);
    UTBufIStream in("a\xF0\xF1", 3);
    unsigned char key[16];
    // Three characters give five value bytes plus the terminator: 0x62, FF 00, FF 01, 00.
    ASSERT_EQ(single.sortkey_prefix_brenik(key, sizeof key, in), 6u);
    EXPECT_EQ(Bytes(key, key + 6), (Bytes{0x62, 0xFF, 0x00, 0xFF, 0x01, 0x00}));

    const LegacyCollation multi = make_test_collation(true, CASE_IGNORE);
    // A one-byte window puts the lead 0x81 and its trail in different windows, so the character
    // must be joined across the refill.
    TinyWindowIStream windowed(
        "A\x81"
        "A",
        1);
    // The trail 'A' appears as raw 0x41 here, where the newer encoding wrote 0x42.
    ASSERT_EQ(multi.sortkey_prefix_brenik(key, sizeof key, windowed.stream(), 3), 4u);
    EXPECT_EQ(Bytes(key, key + 4), (Bytes{0x62, 0x82, 0x41, 0x00}));

    TrickleIStream full("abcdef", 2);
    // With room for only three bytes, the key holds 'a' 'b' 'c' shifted and has no terminator.
    EXPECT_EQ(single.sortkey_prefix_brenik(key, 3, full), 3u);
    EXPECT_EQ(Bytes(key, key + 3), (Bytes{0x62, 0x63, 0x64}));
    // Although the key stopped at three values, the whole six-byte stream has been read.
    EXPECT_EQ(full.left(), 0u);
}

TEST(LegacySortKey, AKeyThatDoesNotFitIsCutWithoutTerminatorAndTheTextIsStillTaken) {
    const LegacyCollation single = make_test_collation(false, CASE_UPPER_FIRST);
    // Size 3 holds the three values but not the terminator. Size 4 also holds the terminator.
    EXPECT_EQ(key_of(single, "abc", 3), (Bytes{0x62, 0x63, 0x64}));
    EXPECT_EQ(key_of(single, "abc", 4), (Bytes{0x62, 0x63, 0x64, 0x00}));
    EXPECT_EQ(key_of(single, "a\xF0", 2), (Bytes{0x62, 0xFF}));  // the two-byte value loses its second byte

    UTBufIStream in("abcdef", 6);
    unsigned char key[2];
    // The buffered form with len 4 fills the two-byte key and still moves the cursor over all four
    // bytes.
    EXPECT_EQ(single.sortkey_prefix(key, sizeof key, in, 4), 2u);
    EXPECT_EQ(in.end - in.cursor, 2);  // four bytes taken, two left
}

TEST(LegacySortKey, StreamFormsGiveTheKeyOfTheMemoryForm) {
    const LegacyCollation sjis = make_table_collation("SJIS", CASE_IGNORE);
    const std::string texts[] = {"", "abc", "a\x82\xA0z", "\x82\xA0\x82\xA2\x82", std::string("x\0y", 3)};
    for (const std::string& text : texts) {
        const Bytes expected = key_of(sjis, text);
        unsigned char key[64];
        // Pieces of one byte split every two-byte SJIS character across reads. The last text ends
        // on a lead byte that has no trail.
        TrickleIStream trickle(text, 1);
        unsigned length = sjis.sortkey_prefix(key, sizeof key, trickle);
        EXPECT_EQ(Bytes(key, key + length), expected) << text;
        // Windows of 1 to 3 bytes cut two-byte characters at every possible offset.
        for (unsigned window : {1u, 2u, 3u}) {
            TinyWindowIStream windowed(text, window);
            // The cast selects the overload taking a plain UTIStream, which reads the text to the
            // stream's end. It does not select the buffered overload with a length.
            length = sjis.sortkey_prefix(key, sizeof key, static_cast<UTIStream&>(windowed.stream()));
            EXPECT_EQ(Bytes(key, key + length), expected) << text << " window " << window;
        }
    }
    // The buffered form stops after len bytes.
    UTBufIStream in("abcdef", 6);
    unsigned char key[16];
    // A len of 3 limits the key to "abc", although the stream holds six bytes.
    const unsigned length = sjis.sortkey_prefix(key, sizeof key, in, 3);
    EXPECT_EQ(Bytes(key, key + length), key_of(sjis, "abc"));
}

// Keys order texts exactly as the byte-range comparison does, over many
// seeded random texts drawn from alphabets that mix equal weights, case
// pairs, NULs, high weights and lead bytes with and without their trail bytes.
TEST(LegacySortKey, MemcmpOfKeysOrdersTextsLikeTrancmp) {
    // Each collation is paired with the bytes its random texts are built from.
    struct Setup {
        LegacyCollation collation;
        std::string alphabet;
    };
    const std::string lead_bytes_and_trails =
        "aAbB\x81\x82\x83"
        "AZaz\xF0\xF1";
    // The explicit lengths are needed because the alphabets contain NUL, which would end a
    // C-string literal early.
    const Setup setups[] = {
        {make_test_collation(false, CASE_IGNORE), std::string("aAbBzZ\0\xF0\xF1\xFE\xFF-", 13)},
        {make_test_collation(false, CASE_UPPER_FIRST), std::string("aAbBzZ\0\xF0\xF1\xFE\xFF-", 13)},
        {make_test_collation(true, CASE_IGNORE), std::string("aAbB\x81\x82\xF0\xF1\0", 9)},
        {make_table_collation("ISO1LATIN1", CASE_IGNORE), std::string("aAeE\xE9\xC9\xB5\xFF\0 1", 11)},
        {make_table_collation("C", CASE_UPPER_FIRST), std::string("aAbB~ 0\x7F\0", 9)},
        {make_table_collation("SJIS", CASE_IGNORE), std::string("aA\x82\x83\xA0\xA2\x81\x40\x9F\xE0", 10)},
        {make_table_collation("UTF8BIN", CASE_IGNORE), std::string("aA\xC3\xA9\x89\xE3\x81\x82\xF0\x9F", 10)},
        {make_table_collation("EUC_JAPAN", CASE_IGNORE), std::string("aA\xA4\xA2\xA4\x8E\xB1\x8F\xA1", 9)},
    };
    // A fixed seed makes every run draw the same texts, so a reported pair can be reproduced.
    std::mt19937 random(20240611);
    for (const Setup& setup : setups) {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < 300; ++i) {
            std::string text;
            // Lengths run from 0 to 6, so empty texts and prefixes of one another occur often.
            const unsigned length = random() % 7;
            for (unsigned j = 0; j < length; ++j) {
                text += setup.alphabet[random() % setup.alphabet.size()];
            }
            texts.push_back(text);
        }
        std::vector<Bytes> keys;
        for (const std::string& text : texts) {
            keys.push_back(key_of(setup.collation, text));
        }
        unsigned mismatches = 0;
        // All ordered pairs are checked, including each text against itself. The loops stop after
        // five disagreements to keep the failure output short.
        for (size_t i = 0; i < texts.size() && mismatches < 5; ++i) {
            for (size_t j = 0; j < texts.size() && mismatches < 5; ++j) {
                const int compared =
                    sign(setup.collation.trancmp(bytes_of(texts[i]), static_cast<unsigned>(texts[i].size()),
                                                 bytes_of(texts[j]), static_cast<unsigned>(texts[j].size())));
                // Both sides are reduced to -1, 0 or 1, so only the direction of the order is
                // compared.
                if (key_order(keys[i], keys[j]) != compared) {
                    ++mismatches;
                    ADD_FAILURE() << setup.collation.collation->label << ": keys and trancmp disagree on "
                                  << testing::PrintToString(texts[i]) << " and " << testing::PrintToString(texts[j]);
                }
            }
        }
    }
}

TEST(LegacySortKeyBound, UpperAndLowerBoundsOfAKey) {
    const LegacyCollation c = make_test_collation(false, CASE_IGNORE);
    // The key ends in its 0x00 terminator. The bounds are built from its value bytes.
    const unsigned char key[] = {0x42, 0x43, 0x00};
    struct Case {
        a_sortkey_bound_type type;
        unsigned out_size;
        Bytes expected;
    };
    // An upper bound appends FF FF and then a terminator if there is room. When space is short,
    // key bytes are dropped first: into 3 bytes it keeps 0x42 FF FF, with no terminator. A lower
    // bound keeps as much of the key as fits before a terminator: into 2 bytes it gives 42 00.
    // Type 7 behaves like a lower bound here.
    const Case cases[] = {
        {SORTKEY_BOUND_UPPER, 8, {0x42, 0x43, 0xFF, 0xFF, 0x00}},
        {SORTKEY_BOUND_UPPER, 3, {0x42, 0xFF, 0xFF}},
        {SORTKEY_BOUND_UPPER, 4, {0x42, 0x43, 0xFF, 0xFF}},
        {SORTKEY_BOUND_UPPER, 1, {0xFF}},
        {SORTKEY_BOUND_UPPER, 0, {}},
        {SORTKEY_BOUND_LOWER, 2, {0x42, 0x00}},
        {SORTKEY_BOUND_LOWER, 8, {0x42, 0x43, 0x00}},
        {static_cast<a_sortkey_bound_type>(7), 1, {0x00}},
        {SORTKEY_BOUND_LOWER, 0, {}},
    };
    for (const Case& k : cases) {
        // One byte more than the largest out_size, filled with 0xEE, catches any write past the
        // given size.
        Bytes out(9, 0xEE);
        const unsigned length = c.sortkey_bound(k.type, out.data(), k.out_size, key, 3);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + length), k.expected) << k.type << " into " << k.out_size;
        EXPECT_EQ(out[k.out_size], 0xEE);
    }
    unsigned char out[4];
    // With no key at all, the upper bound is just FF FF and the terminator, and the length is 3.
    EXPECT_EQ(c.sortkey_bound(SORTKEY_BOUND_UPPER, out, sizeof out, nullptr, 0), 3u);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xFF, 0xFF, 0x00}));
}

TEST(LegacyHash, HistHashPacksTheFirstWidthWeightsAndUnhashFindsBytesWithThem) {
    const LegacyCollation c = make_test_collation(false, CASE_IGNORE);
    // 'A' and 'b' weigh 0x61 and 0x62 case-insensitively.
    EXPECT_EQ(c.hist_hash(u8("Ab"), 2, 0, 4), (0x61 * 256.0 + 0x62) * 65536.0);
    // Only the first width weights count: width 1 keeps just the 0x61 of 'A'.
    EXPECT_EQ(c.hist_hash(u8("Abcd"), 4, 0, 1), 0x61 * 1.0);
    EXPECT_EQ(c.hist_hash(u8("Ab"), 0, 0, 4), 0.0);
    EXPECT_EQ(c.hist_hash(u8("Ab"), 2, 0, 0), 0.0);

    unsigned char out[6];
    std::memset(out, '#', sizeof out);
    // Unhashing writes width bytes and a terminator, five in all here. The sixth '#' stays
    // untouched.
    c.hist_unhash((0x61 * 256.0 + 0x62) * 65536.0, out, 0, 0, 4);
    // 'A' is the first byte value (from 1 up) that weighs 0x61.
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{'A', 'B', 0, 0, 0, '#'}));

    // No byte weighs 0x41 case-insensitively ('A' weighs 0x61): '?'.
    std::memset(out, '#', sizeof out);
    c.hist_unhash(0x41, out, 0, 0, 1);
    // One '?' for the width of 1, then the terminator.
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{'?', 0, '#'}));
    std::memset(out, '#', sizeof out);
    // A width of 0 writes nothing, not even a terminator.
    c.hist_unhash(0x41, out, 0, 0, 0);
    EXPECT_EQ(out[0], '#');
    c.hist_unhash(std::numeric_limits<double>::infinity(), out, 0, 0, 2);  // no weights at all
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0, 0, 0}));
}

TEST(LegacyHash, IdHashIsDjbOverWeightsSoEqualTextsCollide) {
    const LegacyCollation c = make_test_collation(false, CASE_IGNORE);
    // The empty text gives the DJB seed 5381.
    EXPECT_EQ(c.id_hash(u8(""), 0), 5381u);
    // Each step is hash * 33 + weight. For "a" that is 5381 * 33 + 0x61.
    EXPECT_EQ(c.id_hash(u8("a"), 1), 5381u * 33u + 0x61u);
    // The hash runs over case-insensitive weights, so texts that differ only in case collide.
    EXPECT_EQ(c.id_hash(u8("AbC"), 3), c.id_hash(u8("aBc"), 3));
    std::string long_text(100, 'z');
    // 100 steps overflow 32 bits. The expected value wraps the same way because it is computed in
    // uint32_t. 'z' weighs its own byte value here.
    uint32_t expected = 5381;
    for (char ch : long_text) {
        expected = expected * 33u + static_cast<unsigned char>(ch);
    }
    EXPECT_EQ(c.id_hash(bytes_of(long_text), 100), expected);
}

TEST(LegacyMisc, FixedAnswers) {
    const LegacyCollation c = make_test_collation(true, CASE_IGNORE);
    // from_default answers 0, and suggested_sortkey_length returns its argument unchanged, even
    // for a multibyte collation.
    EXPECT_EQ(c.from_default(), 0u);
    EXPECT_EQ(c.suggested_sortkey_length(17), 17u);
}

}  // namespace
