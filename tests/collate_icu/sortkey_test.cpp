// Sort keys: ICU's prefix, the tail of longer texts (0x01 and the
// order-preserving encoding of the whole text), the terminator, cutting at
// the key size, the three forms, bounds and the hashes built on keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collate/test_streams.h"
#include "collate_icu/split_streams.h"
#include "icu_fixture.h"

namespace {

using bytes = std::vector<unsigned char>;

// A text of n bytes: the lowercase alphabet over and over.
std::string alphabet_filler(size_t n) {
    // With 1025 bytes the text is 39 full alphabets and then "abcdefghijk".
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += static_cast<char>('a' + i % 26);
    return out;
}

// The key of the text through the stream forms.
bytes stream_key(const UTCollation& collation, const std::string& text, unsigned piece) {
    // 4096 bytes is room enough for the longest text these tests key, 1800 bytes.
    bytes key(4096);
    TrickleIStream stream(text, piece);
    key.resize(collation->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), stream));
    return key;
}

bytes buffered_key(const UTCollation& collation, const std::string& text, unsigned window) {
    bytes key(4096);
    // The same key, read through the buffered stream form with the given window size and the total
    // length.
    TinyWindowIStream stream(text, window);
    key.resize(
        collation->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), stream.stream(), size_of(text)));
    return key;
}

TEST(IcuSortKey, BinaryEncodingKeepsByteOrderWithoutZeroOrOne) {
    const unsigned char in[] = {0x00, 0x41, 0xFD, 0xFF};
    unsigned char out[8] = {};
    // Each byte up to 0xFC goes up by 2 (0x00 gives 0x02, 0x41 gives 0x43); 0xFD gives 0xFF 0xFD
    // and 0xFF gives 0xFF 0xFF. So four bytes take six, and 0x00 and 0x01 never occur.
    EXPECT_EQ(ICUCollation::binary_encode(out, sizeof out, in, sizeof in), 6u);
    EXPECT_EQ(bytes(out, out + 6), (bytes{0x02, 0x43, 0xFF, 0xFD, 0xFF, 0xFF}));
    // Cut at the room: the second byte of an escaped byte may be lost.
    EXPECT_EQ(ICUCollation::binary_encode(out, 3, in, sizeof in), 3u);
    EXPECT_EQ(bytes(out, out + 3), (bytes{0x02, 0x43, 0xFF}));
}

TEST(IcuSortKey, AShortTextGetsPrefixAndTerminatorALongOneTheEncodedTextToo) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    // 1024 bytes is still short: its only 0x00 is the final terminator.
    const std::string short_text = alphabet_filler(1024);
    const bytes short_key = key_of(*collation, short_text);
    ASSERT_GT(short_key.size(), 1u);
    EXPECT_EQ(short_key.back(), 0x00);
    EXPECT_EQ(std::count(short_key.begin(), short_key.end(), 0x00), 1);

    const std::string long_text = alphabet_filler(1025);
    const bytes long_key = key_of(*collation, long_text);
    // A long key is the ICU prefix, then 0x01, then 1025 encoded letters of one byte each, then
    // 0x00, so the prefix is the size minus 1027.
    const size_t prefix = long_key.size() - 1 - 1025 - 1;
    // The ICU prefix of the long text equals that of its first 1024 bytes, so ICU sees only those.
    EXPECT_EQ(bytes(long_key.begin(), long_key.begin() + prefix), bytes(short_key.begin(), short_key.end() - 1));
    EXPECT_EQ(long_key[prefix], 0x01);
    for (size_t i = 0; i < 1025; ++i) {
        // Letters are below 0xFD, so each one is encoded as itself plus 2.
        ASSERT_EQ(long_key[prefix + 1 + i], static_cast<unsigned char>(long_text[i] + 2)) << i;
    }
    EXPECT_EQ(long_key.back(), 0x00);
}

TEST(IcuSortKey, AllThreeFormsGiveTheSameKeyWhateverTheReadSizes) {
    for (const char* charset : {"UTF-8", "ISO_8859-1:1987"}) {
        std::unique_ptr<UTCollation> collation = icu_collation(charset);
        // Lengths on both sides of 1024, with the empty text too.
        for (size_t length : {0u, 5u, 1024u, 1025u, 1800u}) {
            const std::string text = alphabet_filler(length);
            const bytes whole = key_of(*collation, text);
            for (unsigned piece : {1u, 7u, 1024u, 4096u}) {
                EXPECT_EQ(stream_key(*collation, text, piece), whole) << charset << " " << length << " " << piece;
                EXPECT_EQ(buffered_key(*collation, text, piece), whole) << charset << " " << length << " " << piece;
            }
        }
    }
}

TEST(IcuSortKey, AFirstWindowOf1024BytesEndingInsideACharacterKeysAsTheTextInMemory) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    for (const std::string character : {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}) {
        // Every start that puts the character over byte 1024.
        for (size_t start = 1025 - character.size(); start < 1024; ++start) {
            const std::string text = std::string(start, 'a') + character + "b";
            const bytes whole = key_of(*collation, text);
            // The first window ends at byte 1024, which falls inside the character.
            PiecesBufferedIStream stream(text, {1024});
            bytes key(whole.size() + 8);
            key.resize(
                (*collation)->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), stream, size_of(text)));
            EXPECT_EQ(key, whole) << character.size() << "-byte character from byte " << start;
        }
    }
}

TEST(IcuSortKey, APrefixThatMayGoOnSaysWhenIcuNeedsMoreOfTheText) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    const ICUCollation& icu = icu_of(*collation);
    bytes key(64);
    // 7 is a marker, so the test can see that the flag is written.
    unsigned incomplete = 7;
    // With the end-of-text argument 0, ICU writes nothing and asks for more of the text.
    EXPECT_EQ(icu.do_sortkey_prefix(key.data(), 64, u8("abc"), 3, 0, &incomplete), 0u);
    EXPECT_EQ(incomplete, 1u);
    const unsigned length = icu.do_sortkey_prefix(key.data(), 64, u8("abc"), 3, 1, &incomplete);
    EXPECT_EQ(incomplete, 0u);
    key.resize(length);
    // The ICU prefix has no terminator, and a short text gets nothing else, so adding 0x00 gives
    // the full key.
    key.push_back(0x00);
    EXPECT_EQ(key, key_of(*collation, "abc"));
    // Without room for a key ICU needs nothing more.
    incomplete = 7;
    EXPECT_EQ(icu.do_sortkey_prefix(key.data(), 0, u8("abc"), 3, 0, &incomplete), 0u);
    EXPECT_EQ(incomplete, 0u);
}

TEST(IcuSortKey, AKeyThatFillsTheBufferInsideTheTailHasNoTerminatorAndReadsNoFurther) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    const std::string text = alphabet_filler(4000);
    const bytes whole = key_of(*collation, text);
    // Full about 2000 bytes into the tail, in the stream's second piece of 1025
    // bytes and the buffered stream's second window of 1100.
    const unsigned size = static_cast<unsigned>(whole.size() - 2000);
    // The extra 0xEE byte guards against any write past size.
    bytes key(size + 1, 0xEE);
    EXPECT_EQ((*collation)->sortkey_prefix(key.data(), size, bytes_of(text), size_of(text)), size);
    EXPECT_EQ(bytes(key.begin(), key.begin() + size), bytes(whole.begin(), whole.begin() + size));
    EXPECT_EQ(key[size], 0xEE);
    TrickleIStream stream(text, 13);
    EXPECT_EQ((*collation)->sortkey_prefix(key.data(), size, stream), size);
    EXPECT_EQ(key[size], 0xEE);
    // Reading stops after the second 1025-byte piece, leaving 4000 - 2050 = 1950 bytes unread.
    EXPECT_EQ(stream.left(), 4000u - 2 * 1025);
    PiecesBufferedIStream buffered(text, {1100, 2200, 3300});
    EXPECT_EQ((*collation)->sortkey_prefix(key.data(), size, buffered, size_of(text)), size);
    EXPECT_EQ(key[size], 0xEE);
    EXPECT_EQ(bytes(key.begin(), key.begin() + size), bytes(whole.begin(), whole.begin() + size));
    EXPECT_FALSE(buffered.eof);
}

TEST(IcuSortKey, AShortTextsKeyLeavesItsBufferedStreamWhereItWas) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    UTBufIStream whole("abcdef", 6);
    bytes key(64);
    key.resize((*collation)->sortkey_prefix(key.data(), 64, whole, 6));
    EXPECT_EQ(key, key_of(*collation, "abcdef"));
    // The key of a short text leaves all six bytes between cursor and end.
    EXPECT_EQ(whole.end - whole.cursor, 6);
    // No room for a key: nothing is read, whatever the window holds.
    PiecesBufferedIStream part("abcdef", {2});
    EXPECT_EQ((*collation)->sortkey_prefix(key.data(), 0, part, 6), 0u);
    // Only the first 2-byte window was filled, and it is still unread.
    EXPECT_EQ(part.end - part.cursor, 2);
}

TEST(IcuSortKey, BoundsKeepThePrimaryPartOrTheWholeKey) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    // 0x30 0x31 is the primary part; from 0x01 onward come the other levels.
    const bytes key = {0x30, 0x31, 0x01, 0x05, 0x00};
    const bytes cut_key = {0x30, 0x31, 0x01, 0x05};  // a key cut at its buffer's size: no terminator
    const bytes tail_only = {0x01, 0x05, 0x00};
    const bytes terminator = {0x00};
    struct Case {
        const bytes& key;
        a_sortkey_bound_type type;
        unsigned out_size;
        bytes expected;
    };
    // An upper bound keeps the bytes before the first 0x01 and adds 0xFF 0xFF and a terminator,
    // while a lower bound copies the key. With little room the upper bound drops primary bytes to
    // keep both 0xFF bytes (room 3 gives 0x30 0xFF 0xFF), while the lower bound keeps the
    // terminator (room 3 gives 0x30 0x31 0x00).
    const Case cases[] = {
        {key, SORTKEY_BOUND_UPPER, 16, {0x30, 0x31, 0xFF, 0xFF, 0x00}},
        {key, SORTKEY_BOUND_LOWER, 16, {0x30, 0x31, 0x01, 0x05, 0x00}},
        {key, SORTKEY_BOUND_UPPER, 1, {0xFF}},
        {key, SORTKEY_BOUND_UPPER, 3, {0x30, 0xFF, 0xFF}},
        {key, SORTKEY_BOUND_UPPER, 4, {0x30, 0x31, 0xFF, 0xFF}},
        {key, SORTKEY_BOUND_LOWER, 3, {0x30, 0x31, 0x00}},
        {key, SORTKEY_BOUND_UPPER, 0, {}},
        {cut_key, SORTKEY_BOUND_LOWER, 16, {0x30, 0x31, 0x01, 0x05, 0x00}},
        {cut_key, SORTKEY_BOUND_UPPER, 16, {0x30, 0x31, 0xFF, 0xFF, 0x00}},
        {tail_only, SORTKEY_BOUND_UPPER, 16, {0xFF, 0xFF, 0x00}},
        {terminator, SORTKEY_BOUND_LOWER, 16, {0x00}},
    };
    for (const Case& c : cases) {
        bytes out(c.out_size + 1, 0xEE);
        const unsigned n =
            (*collation)
                ->sortkey_bound(c.type, out.data(), c.out_size, c.key.data(), static_cast<unsigned>(c.key.size()));
        EXPECT_EQ(bytes(out.begin(), out.begin() + n), c.expected)
            << c.key.size() << " " << c.type << " " << c.out_size;
        // Nothing is written past the given size.
        EXPECT_EQ(out[c.out_size], 0xEE);
    }
}

TEST(IcuSortKey, SizeHintAndCaseOrderAnswers) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    // A 10-byte text gets a suggested key length of 20.
    EXPECT_EQ((*collation)->suggested_sortkey_length(10), 20u);
    // 0 means a case change may alter the sort order.
    EXPECT_EQ((*collation)->case_translation_preserves_sort_order(), 0u);
}

// Stand-in key prefixes, for the hashes: a fixed key, or none at all.
int32_t key_12_34(const UCollator*, const unsigned char*, uint32_t, uint8_t* key, uint32_t key_size, UBool,
                  UErrorCode*) {
    // Writes at most two bytes, 0x12 0x34, however long the text is.
    const uint8_t fixed[] = {0x12, 0x34};
    const uint32_t n = std::min<uint32_t>(key_size, sizeof fixed);
    std::memcpy(key, fixed, n);
    return static_cast<int32_t>(n);
}

// Reports an empty key and writes nothing.
int32_t no_key(const UCollator*, const unsigned char*, uint32_t, uint8_t*, uint32_t, UBool, UErrorCode*) { return 0; }

TEST(IcuSortKey, HistHashReadsTheFirstKeyBytesAsABase256Number) {
    // Slots left unset keep their fallbacks; only the key prefix is replaced.
    std::unique_ptr<UTICU> binding = unbound_icu();
    binding->ucol_getSortKeyPrefixUTF8 = key_12_34;
    StandInCollation stand_in("UTF-8", *binding);
    // A zero-length text hashes to 0. With one byte of text, the two key bytes are read as the
    // high digits of a 4-byte base-256 number, the missing bytes counting as 0: 0x12 * 2^24 + 0x34
    // * 2^16. With 2 digits it is 0x12 * 256 + 0x34 = 4660.
    EXPECT_EQ(stand_in.collation->hist_hash(u8("x"), 0, 0, 4), 0.0);
    EXPECT_EQ(stand_in.collation->hist_hash(u8("x"), 1, 0, 4), 0x12 * 16777216.0 + 0x34 * 65536.0);
    EXPECT_EQ(stand_in.collation->hist_hash(u8("x"), 1, 0, 2), 0x12 * 256.0 + 0x34);
}

TEST(IcuSortKey, IdHashReadsOnlyKeyBytesThatWereWritten) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    binding->ucol_getSortKeyPrefixUTF8 = no_key;
    StandInCollation stand_in("UTF-8", *binding);
    // The key is the terminator alone: h = 1, then 1*31 ^ 0x00, then 31*31 ^ (no byte: 0).
    EXPECT_EQ(stand_in.collation->id_hash(u8("x"), 1), 961u);
}

TEST(IcuSortKey, TextsEqualForTheCollationHashAlike) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8", "CaseSensitivity=Ignore;AccentSensitivity=Ignore");
    // Case and accents are ignored, so "Résumé" and "resume" have equal keys and equal hashes.
    EXPECT_EQ((*collation)->id_hash(u8("R\xC3\xA9sum\xC3\xA9"), 8), (*collation)->id_hash(u8("resume"), 6));
    // A different primary letter gives a different key, and here a different hash too.
    EXPECT_NE((*collation)->id_hash(u8("resume"), 6), (*collation)->id_hash(u8("pesume"), 6));
}

TEST(IcuSortKeyDeathTest, AKeyWithoutIcuEndsTheProcess) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    StandInCollation stand_in("UTF-8", *binding);
    unsigned char key[16];
    // Without a library the key prefix call fails, and the process dies with this message in each
    // of the three forms.
    EXPECT_DEATH(stand_in.collation->sortkey_prefix(key, sizeof key, u8("abc"), 3), "GetSortKeyPrefix failed");
    TrickleIStream stream("abc", 2);
    EXPECT_DEATH(stand_in.collation->sortkey_prefix(key, sizeof key, stream), "GetSortKeyPrefix failed");
    UTBufIStream buffered("abc", 3);
    EXPECT_DEATH(stand_in.collation->sortkey_prefix(key, sizeof key, buffered, 3), "GetSortKeyPrefix failed");
}

}  // namespace
