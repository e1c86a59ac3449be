// Collators of the ICU build: open statuses, the UTF-8 and single-byte
// compares and the sort-key prefixes.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "qxicu_library.h"

namespace {

using qxicu::bytes;
using qxicu::UChar;
using qxicu::UErrorCode;

// A collator opened with ucol_open, closed at the end of the test.
class Collator {
public:
    // The open status is not kept; strength is set only when the open returned a collator, so
    // get() may be null, and the tests that need a collator assert on it.
    Collator(const qxicu::Entries& icu, const char* locale, int32_t strength) : icu_(icu) {
        UErrorCode status = qxicu::U_ZERO_ERROR;
        collator_ = icu.ucol_open(locale, &status);
        if (collator_ != nullptr) {
            icu.ucol_setStrength(collator_, strength);
        }
    }
    ~Collator() { icu_.ucol_close(collator_); }
    // Copies are deleted so that each collator is closed exactly once, by the one object that
    // opened it.
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;
    const qxicu::UCollator* get() const { return collator_; }

private:
    // Held by reference: the Entries must outlive this object, because the destructor calls
    // through it.
    const qxicu::Entries& icu_;
    qxicu::UCollator* collator_;
};

// The same text as ISO-8859-1 bytes (every code point below 256).
std::string latin1(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit));
    }
    return out;
}

TEST(IcuBuildCollatorOpen, StatusesTellAFallbackOrDefaultLocaleAndAMissingCollationType) {
    struct Case {
        const char* locale;
        UErrorCode status;
        UErrorCode status2;
    };
    // status reports how the locale resolved: zero for locales listed as such,
    // U_USING_FALLBACK_WARNING for a region falling back (de_DE, sv_FI) and
    // U_USING_DEFAULT_WARNING for an unknown locale or an unknown collation type. status2 turns to
    // U_USING_DEFAULT_WARNING only when the collation keyword names a type the language lacks
    // (pinyin for sv and de, or x); an unknown locale such as xx_YY leaves it zero. Keyword values
    // in capitals open without a warning.
    const Case cases[] = {
        {"fr_CA", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
        {"sv", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
        {"de@collation=phonebook", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
        {"zh@collation=pinyin", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
        {"es@collation=traditional", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
        {"de_DE", qxicu::U_USING_FALLBACK_WARNING, qxicu::U_ZERO_ERROR},
        {"sv_FI", qxicu::U_USING_FALLBACK_WARNING, qxicu::U_ZERO_ERROR},
        {"xx_YY", qxicu::U_USING_DEFAULT_WARNING, qxicu::U_ZERO_ERROR},
        {"sv@collation=pinyin", qxicu::U_USING_DEFAULT_WARNING, qxicu::U_USING_DEFAULT_WARNING},
        {"de@collation=pinyin", qxicu::U_USING_DEFAULT_WARNING, qxicu::U_USING_DEFAULT_WARNING},
        {"es@collation=TRADITIONAL", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
        {"zh@collation=ZHUYIN", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
        {"sv@collation=x", qxicu::U_USING_DEFAULT_WARNING, qxicu::U_USING_DEFAULT_WARNING},
        {"zh@collation=big5han", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
        {"zh@collation=gb2312han", qxicu::U_ZERO_ERROR, qxicu::U_ZERO_ERROR},
    };
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    for (const Case& c : cases) {
        UErrorCode status = qxicu::U_ZERO_ERROR;
        UErrorCode status2 = qxicu::U_ZERO_ERROR;
        qxicu::UCollator* collator = icu->ZOR_ucol_open(c.locale, &status, &status2);
        // A collator is expected even when a warning is reported.
        EXPECT_NE(collator, nullptr) << c.locale;
        EXPECT_EQ(status, c.status) << c.locale;
        EXPECT_EQ(status2, c.status2) << c.locale;
        icu->ucol_close(collator);
    }
}

TEST(IcuBuildCollatorOpen, AnEarlierFailureOpensNothing) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    // A status that already holds a failure makes the open return null and leaves that status
    // untouched.
    UErrorCode status = qxicu::U_INDEX_OUTOFBOUNDS_ERROR;
    UErrorCode status2 = qxicu::U_ZERO_ERROR;
    EXPECT_EQ(icu->ZOR_ucol_open("de", &status, &status2), nullptr);
    EXPECT_EQ(status, qxicu::U_INDEX_OUTOFBOUNDS_ERROR);
}

TEST(IcuBuildUtf8Compare, OrdersUTF8TextAsICUOrdersTheSameUTF16Text) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    ASSERT_NE(german.get(), nullptr);
    struct Word {
        std::string utf8;
        std::u16string utf16;
    };
    // Each UTF-8 form is paired with the UTF-16 text it must compare like. An invalid byte (0xFF)
    // and a cut-off three-byte sequence each pair with U+FFFD. The list also holds the empty text,
    // an embedded NUL, precomposed and decomposed a-umlaut, a CJK character and a character
    // outside the BMP.
    const Word words[] = {{"", u""},
                          {"a", u"a"},
                          {"A", u"A"},
                          {"\xC3\xA4", u"\u00E4"},
                          {"a\xCC\x88", u"a\u0308"},
                          {"M\xC3\xBCller", u"M\u00FCller"},
                          {"Mueller", u"Mueller"},
                          {"\xC3\x9F", u"\u00DF"},
                          {"ss", u"ss"},
                          {"a-b", u"a-b"},
                          {"\xE4\xB8\xAD", u"\u4E2D"},
                          {"\xF0\x9F\x98\x80", u"\U0001F600"},
                          {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                          {"\xFF", u"\uFFFD"},
                          {"a\xE4\xB8", u"a\uFFFD"}};
    for (const Word& a : words) {
        for (const Word& b : words) {
            UErrorCode status = qxicu::U_ZERO_ERROR;
            // Lengths are given explicitly, so the embedded NUL and the invalid bytes take part in
            // the compare, and every pair is checked in both orders.
            EXPECT_EQ(icu->ZOR_ucol_strcollUTF8(german.get(), a.utf8.data(), static_cast<int32_t>(a.utf8.size()),
                                                b.utf8.data(), static_cast<int32_t>(b.utf8.size()), &status),
                      icu->ucol_strcoll(german.get(), a.utf16.data(), static_cast<int32_t>(a.utf16.size()),
                                        b.utf16.data(), static_cast<int32_t>(b.utf16.size())))
                << a.utf8 << " / " << b.utf8;
            EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
        }
    }
}

TEST(IcuBuildUtf8Compare, WithoutACollatorOrAfterAFailureAnswersEqualAndKeepsTheFailure) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    // A missing collator gives 0 (equal) and U_ILLEGAL_ARGUMENT_ERROR.
    EXPECT_EQ(icu->ZOR_ucol_strcollUTF8(nullptr, "b", 1, "a", 1, &status), 0);
    EXPECT_EQ(status, qxicu::U_ILLEGAL_ARGUMENT_ERROR);
    // A status that already holds a failure gives 0 and keeps that failure; a null status also
    // gives 0.
    status = qxicu::U_INDEX_OUTOFBOUNDS_ERROR;
    EXPECT_EQ(icu->ZOR_ucol_strcollUTF8(german.get(), "b", 1, "a", 1, &status), 0);
    EXPECT_EQ(status, qxicu::U_INDEX_OUTOFBOUNDS_ERROR);
    EXPECT_EQ(icu->ZOR_ucol_strcollUTF8(german.get(), "b", 1, "a", 1, nullptr), 0);
}

TEST(IcuBuildSbcsCompare, OrdersSingleByteTextAsICUOrdersTheSameUTF16Text) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    ASSERT_NE(german.get(), nullptr);
    // Every word stays below U+0100, so latin1 gives an exact single-byte form to pass together
    // with latin1_map.
    const std::u16string words[] = {u"",    u"a",       u"A",           u"B",      u"b",       u"\u00E4",
                                    u"ab",  u"\u00C4b", u"M\u00FCller", u"Muller", u"Mueller", u"a-b",
                                    u"a b", u"zz",      u"\u00DF",      u"ss",     u"\u00FF",  u"y"};
    for (const std::u16string& a : words) {
        for (const std::u16string& b : words) {
            std::string a_bytes = latin1(a);
            std::string b_bytes = latin1(b);
            int32_t expected = icu->ucol_strcoll(german.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                 static_cast<int32_t>(b.size()));
            EXPECT_EQ(icu->ucol_strcoll_sbcs(german.get(), qxicu::latin1_map(), bytes(a_bytes),
                                             static_cast<uint32_t>(a_bytes.size()), bytes(b_bytes),
                                             static_cast<uint32_t>(b_bytes.size())),
                      expected)
                << a_bytes << " / " << b_bytes;
        }
    }
}

TEST(IcuBuildSbcsCompare, TextsOnEitherSideOfTheStackSizeOrderAsTheirUTF16Form) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    ASSERT_NE(german.get(), nullptr);
    // Texts of 1023 to 1026 bytes, mapped on the stack up to 1024 and read
    // through iterators beyond, differing in their last letters.
    std::vector<std::u16string> texts;
    // 16 texts of x filler plus a one- or two-byte ending. For example, 1024 x's plus a-umlaut and
    // b make 1026 bytes, and 1021 x's plus sharp s make 1022. Each pair is compared in both
    // orders.
    for (size_t filler : {1021u, 1022u, 1023u, 1024u}) {
        for (const char16_t* ending : {u"\u00E4b", u"Ab", u"ab", u"\u00DF"}) {
            texts.push_back(std::u16string(filler, u'x') + ending);
        }
    }
    for (const std::u16string& a : texts) {
        for (const std::u16string& b : texts) {
            const std::string a_bytes = latin1(a);
            const std::string b_bytes = latin1(b);
            EXPECT_EQ(icu->ucol_strcoll_sbcs(german.get(), qxicu::latin1_map(), bytes(a_bytes),
                                             static_cast<uint32_t>(a_bytes.size()), bytes(b_bytes),
                                             static_cast<uint32_t>(b_bytes.size())),
                      icu->ucol_strcoll(german.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                        static_cast<int32_t>(b.size())))
                << a_bytes.size() << " " << a_bytes.substr(1020) << " / " << b_bytes.size() << " "
                << b_bytes.substr(1020);
        }
    }
}

TEST(IcuBuildSbcsCompare, AnswersMinusOneZeroOrOneByTheCollatorNotTheBytes) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    // At primary strength case makes no difference, so ABC equals abc.
    Collator primary(*icu, "de", qxicu::UCOL_PRIMARY);
    const UChar* map = qxicu::latin1_map();
    // The byte B (0x42) is lower than a (0x61), yet a sorts first: the answer comes from the
    // collator, not from the byte values.
    EXPECT_EQ(icu->ucol_strcoll_sbcs(primary.get(), map, bytes("a"), 1, bytes("B"), 1), -1);
    EXPECT_EQ(icu->ucol_strcoll_sbcs(primary.get(), map, bytes("B"), 1, bytes("a"), 1), 1);
    EXPECT_EQ(icu->ucol_strcoll_sbcs(primary.get(), map, bytes("ABC"), 3, bytes("abc"), 3), 0);
    std::string long_a = std::string(1500, 'x') + "a";
    std::string long_b = std::string(1500, 'x') + "B";
    // 1501 bytes exceed the 1024-byte stack size, so the letter that decides the order lies in the
    // part read beyond it.
    EXPECT_EQ(icu->ucol_strcoll_sbcs(primary.get(), map, bytes(long_a), 1501, bytes(long_b), 1501), -1);
    // Texts of exactly 1024 and 1025 bytes, sized exactly so that the
    // sanitizer build sees any byte read past them.
    for (size_t size : {1024, 1025}) {
        std::vector<unsigned char> a(size, 'x');
        std::vector<unsigned char> b(size, 'x');
        a.back() = 'a';
        b.back() = 'B';
        const auto length = static_cast<uint32_t>(size);
        EXPECT_EQ(icu->ucol_strcoll_sbcs(primary.get(), map, a.data(), length, b.data(), length), -1) << size;
        EXPECT_EQ(icu->ucol_strcoll_sbcs(primary.get(), map, b.data(), length, a.data(), length), 1) << size;
    }
}

TEST(IcuBuildSbcsCompare, WithoutACollatorOrMapAnswersLess) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    // Without a collator or a map the answer is -1, even though b sorts after a.
    EXPECT_EQ(icu->ucol_strcoll_sbcs(nullptr, qxicu::latin1_map(), bytes("b"), 1, bytes("a"), 1), -1);
    EXPECT_EQ(icu->ucol_strcoll_sbcs(german.get(), nullptr, bytes("b"), 1, bytes("a"), 1), -1);
}

// Key prefix of UTF-16 text, wholly at hand.
std::vector<uint8_t> utf16_key(const qxicu::Entries& icu, const qxicu::UCollator* collator,
                               const std::u16string& text) {
    // 512 bytes hold the whole key of every word used here. The 1 says the text is complete; the
    // single-byte and UTF-8 calls below pass 0 there and get U_INDEX_OUTOFBOUNDS_ERROR.
    std::vector<uint8_t> key(512);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    int32_t length = icu.ucol_getSortKeyPrefix(collator, text.data(), static_cast<uint32_t>(text.size()), key.data(),
                                               static_cast<uint32_t>(key.size()), 1, &status);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    // A negative length would otherwise turn into a huge size_t; it is clamped, giving an empty
    // key.
    key.resize(static_cast<size_t>(std::max(length, 0)));
    return key;
}

TEST(IcuBuildSortKeys, SingleByteUTF8AndUTF16FormsGiveTheSameKey) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    // The UTF-8 form is split only so that the \xBC escape does not swallow the letters that
    // follow; the single-byte form comes from latin1.
    const Case cases[] = {{u"M\u00FCller",
                           "M\xC3\xBC"
                           "ller"},
                          {u"", ""},
                          {u"a-b \u00DF", "a-b \xC3\x9F"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> expected = utf16_key(*icu, german.get(), c.text);
        std::string sbcs = latin1(c.text);
        uint8_t key[512];
        UErrorCode status = qxicu::U_ZERO_ERROR;
        int32_t length = icu->ucol_getSortKeyPrefixSBCS(german.get(), bytes(sbcs), static_cast<uint32_t>(sbcs.size()),
                                                        key, sizeof key, qxicu::latin1_map(), 1, &status);
        EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
        // length counts the key bytes written, so exactly those are compared with the UTF-16 key.
        EXPECT_EQ(std::vector<uint8_t>(key, key + length), expected);
        status = qxicu::U_ZERO_ERROR;
        length = icu->ucol_getSortKeyPrefixUTF8(german.get(), bytes(c.utf8), static_cast<uint32_t>(c.utf8.size()), key,
                                                sizeof key, 1, &status);
        EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
        EXPECT_EQ(std::vector<uint8_t>(key, key + length), expected);
    }
}

TEST(IcuBuildSortKeys, KeysHoldNoTerminatorAndOrderAsTheCollatorDoes) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    const std::u16string words[] = {u"",       u"a",           u"A",   u"ab",  u"Ab", u"\u00E4", u"b",
                                    u"Muller", u"M\u00FCller", u"a b", u"a-b", u"zz", u"\u00DF", u"ss"};
    for (const std::u16string& a : words) {
        std::vector<uint8_t> a_key = utf16_key(*icu, german.get(), a);
        // A key must contain no zero byte at all, so it has no terminator.
        EXPECT_EQ(std::count(a_key.begin(), a_key.end(), 0), 0);
        for (const std::u16string& b : words) {
            std::vector<uint8_t> b_key = utf16_key(*icu, german.get(), b);
            int32_t by_collator = icu->ucol_strcoll(german.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                    static_cast<int32_t>(b.size()));
            // Vector comparison is lexicographic on unsigned bytes, as memcmp is, and a key that
            // is a prefix of another sorts first; this gives the same -1, 0 or 1 as ucol_strcoll.
            int32_t by_key = a_key < b_key ? -1 : (b_key < a_key ? 1 : 0);
            EXPECT_EQ(by_key, by_collator);
        }
    }
}

TEST(IcuBuildSortKeys, AKeyCutAtTheBufferSizeIsTheFullKeysPrefixAndNoError) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    // The text is pure ASCII, so its single-byte and UTF-16 forms give the same key.
    std::string text = "Sortierschluessel";
    std::vector<uint8_t> full = utf16_key(*icu, german.get(), u"Sortierschluessel");
    // The full key must be longer than 5 bytes, so that a capacity of 5 really cuts it.
    ASSERT_GT(full.size(), 5u);

    uint8_t key[8];
    // Filled with 0xEE so that any write past the stated capacity of 5 shows at key[5].
    std::fill(std::begin(key), std::end(key), 0xEE);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    int32_t length = icu->ucol_getSortKeyPrefixSBCS(german.get(), bytes(text), static_cast<uint32_t>(text.size()), key,
                                                    5, qxicu::latin1_map(), 1, &status);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::vector<uint8_t>(key, key + 5), std::vector<uint8_t>(full.begin(), full.begin() + 5));
    EXPECT_EQ(key[5], 0xEE);
}

TEST(IcuBuildSortKeys, BytesThatMoreMayFollowDoNotSuffice) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    uint8_t key[16] = {};
    UErrorCode status = qxicu::U_ZERO_ERROR;
    EXPECT_EQ(
        icu->ucol_getSortKeyPrefixSBCS(german.get(), bytes("abc"), 3, key, sizeof key, qxicu::latin1_map(), 0, &status),
        0);
    EXPECT_EQ(status, qxicu::U_INDEX_OUTOFBOUNDS_ERROR);
    status = qxicu::U_ZERO_ERROR;
    EXPECT_EQ(icu->ucol_getSortKeyPrefixUTF8(german.get(), bytes("abc"), 3, key, sizeof key, 0, &status), 0);
    EXPECT_EQ(status, qxicu::U_INDEX_OUTOFBOUNDS_ERROR);
    status = qxicu::U_ZERO_ERROR;
    // With a capacity of 0 the call returns 0 and no error, even though the incomplete-text flag
    // is 0 here too.
    EXPECT_EQ(icu->ucol_getSortKeyPrefixUTF8(german.get(), bytes("abc"), 3, key, 0, 0, &status), 0);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
}

TEST(IcuBuildSortKeys, ASingleByteKeyWithoutAMapIsRefused) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    Collator german(*icu, "de", qxicu::UCOL_TERTIARY);
    uint8_t key[16] = {};
    UErrorCode status = qxicu::U_ZERO_ERROR;
    // A single-byte key without a map returns 0 with U_ILLEGAL_ARGUMENT_ERROR.
    EXPECT_EQ(icu->ucol_getSortKeyPrefixSBCS(german.get(), bytes("abc"), 3, key, sizeof key, nullptr, 1, &status), 0);
    EXPECT_EQ(status, qxicu::U_ILLEGAL_ARGUMENT_ERROR);
}

}  // namespace
