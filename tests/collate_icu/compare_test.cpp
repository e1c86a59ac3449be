// Comparisons: the 1024-byte rule (ICU decides on the visible bytes, lengths
// and bytes break its ties), the trimming of multibyte text, the bounded and
// stream forms, and results that are signs only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collate/test_streams.h"
#include "collate_icu/split_streams.h"
#include "icu_fixture.h"
#include "runtime_locale/uticu_fallbacks.h"

namespace {

// A text of n bytes: 'x' repeated, with tail appended.
std::string x_filler(size_t n, const std::string& tail = "") { return std::string(n, 'x') + tail; }

// One comparison with its expected sign; the test also swaps a and b and expects the opposite
// sign, so 0 must hold both ways.
struct RulePair {
    const char* what;
    std::string a;
    std::string b;
    int order;
};

std::vector<RulePair> rule_pairs() {
    // Both texts are 1500 bytes of 'x' and part only at byte 1200, past the first 1024.
    std::string differs_at_1200_a = x_filler(1500);
    std::string differs_at_1200_b = x_filler(1500);
    // The collation puts a before B; the bytes say 'a' (0x61) is after 'B' (0x42).
    differs_at_1200_a[1200] = 'a';
    differs_at_1200_b[1200] = 'B';
    // Worked cases: 1003 bytes each, equal when case is ignored, give 0 as both fit; 1500 against
    // 1400 'x' tie on the visible bytes and the longer is after; 1025 against 1024 the same; in
    // the last pair byte 1000 is 'b' against 'C', inside the mark, so ICU puts the 1501-byte text
    // first and its length never counts.
    return {
        {"equal for the collation, both within 1024 bytes", x_filler(1000, "abc"), x_filler(1000, "ABC"), 0},
        {"past 1024 bytes the bytes decide", differs_at_1200_a, differs_at_1200_b, 1},
        {"two long texts, one a prefix of the other", x_filler(1500), x_filler(1400), 1},
        {"a text longer than 1024 bytes after one that fits", x_filler(1025), x_filler(1024), 1},
        {"the visible bytes decide first", x_filler(1000, "b") + x_filler(500), x_filler(1000, "C"), -1},
    };
}

TEST(IcuCompare, TheVisibleBytesThenLengthsAndBytesDecide) {
    // Run for both the UTF-8 and the single-byte reader, each with case ignored so the first pair
    // can tie.
    for (const char* charset : {"UTF-8", "ISO_8859-1:1987"}) {
        std::unique_ptr<UTCollation> collation = icu_collation(charset, CASE_IGNORED);
        for (const RulePair& p : rule_pairs()) {
            EXPECT_EQ((*collation)->trancmp(bytes_of(p.a), size_of(p.a), bytes_of(p.b), size_of(p.b)), p.order)
                << charset << ": " << p.what;
            EXPECT_EQ((*collation)->trancmp(bytes_of(p.b), size_of(p.b), bytes_of(p.a), size_of(p.a)), -p.order)
                << charset << ": " << p.what;
            // The terminated form must agree, since no text here holds a NUL.
            EXPECT_EQ((*collation)->trancmp(u8(p.a.c_str()), u8(p.b.c_str())), p.order) << charset << ": " << p.what;
        }
    }
}

TEST(IcuCompare, StreamFormsFollowTheSameRuleWhateverTheReadSizes) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8", CASE_IGNORED);
    for (const RulePair& p : rule_pairs()) {
        // Piece sizes put the 1024 mark at a piece edge (1 and 64 divide it), inside a piece (7),
        // or take the whole text in one piece (4096 exceeds the 1501-byte longest text).
        for (unsigned piece : {1u, 7u, 64u, 4096u}) {
            TrickleIStream a(p.a, piece);
            TrickleIStream b(p.b, piece);
            EXPECT_EQ((*collation)->trancmp(a, b), p.order) << p.what << ", reads of " << piece;
            TinyWindowIStream a_window(p.a, piece);
            TinyWindowIStream b_window(p.b, piece);
            EXPECT_EQ((*collation)->trancmp(a_window.stream(), b_window.stream()), p.order)
                << p.what << ", windows of " << piece;
        }
    }
}

TEST(IcuCompare, AMultibyteCharacterStraddlingByte1024IsLeftOutOfTheVisibleBytes) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8");
    const ICUCollation& icu = icu_of(*collation);
    const std::string three_byte = "\xE4\xB8\xAD";
    // The three-byte character fills bytes 1022 to 1024, across the mark; in just_inside it fills
    // 1021 to 1023 and ends on it.
    const std::string straddling = x_filler(1022, three_byte) + x_filler(100);
    const std::string just_inside = x_filler(1021, three_byte) + x_filler(100);
    // The straddling character is dropped, leaving 1022 visible bytes, while the one that ends at
    // the mark is kept whole.
    EXPECT_EQ(icu.trimmed_prefix_len(bytes_of(straddling), size_of(straddling)), 1022u);
    EXPECT_EQ(icu.trimmed_prefix_len(bytes_of(just_inside), size_of(just_inside)), 1024u);
    // Given only 1024 bytes the text fits whole, so nothing is trimmed even though it ends
    // mid-character.
    EXPECT_EQ(icu.trimmed_prefix_len(bytes_of(straddling), 1024), 1024u);
    // The character past the visible bytes cannot decide against one that is.
    const std::string other = x_filler(1022, "\xE4\xB8\xAE") + x_filler(50);
    // Both visible prefixes are the same 1022 'x', so ICU ties; the texts part at the character's
    // last byte, 0xAD against 0xAE, and give -1 though the first text is longer.
    EXPECT_EQ((*collation)->trancmp(bytes_of(straddling), size_of(straddling), bytes_of(other), size_of(other)), -1);
}

TEST(IcuCompare, TrancmpnReadsNeitherPastNNorPastANul) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8", CASE_IGNORED);
    // Exactly n bytes each, no terminator: a read past them is out of bounds.
    const std::vector<unsigned char> a = {'a', 'b', 'c', 'd'};
    const std::vector<unsigned char> b = {'A', 'B', 'C', 'e'};
    // With n of 3 both read abc, equal with case ignored; with 4, 'd' comes before 'e'.
    EXPECT_EQ((*collation)->tranncmp(a.data(), b.data(), 3), 0);
    EXPECT_EQ((*collation)->tranncmp(a.data(), b.data(), 4), -1);
    // The NUL at the third byte ends both texts at "ab" though n is 10; with n of 0 nothing is
    // compared and the answer is 0.
    EXPECT_EQ((*collation)->tranncmp(u8("ab\0z"), u8("AB\0a"), 10), 0);
    EXPECT_EQ((*collation)->tranncmp(u8("abc"), u8("xyz"), 0), 0);
}

TEST(IcuCompare, ResultsAreSignsOnly) {
    const std::string a = x_filler(1100, "z");
    const std::string b = x_filler(1100, "A");
    // binary_compare goes by what lies past the first 1024 bytes: 'z' after 'A' at byte 1100 gives
    // 1, and the text cut to 1025 bytes, one byte past the mark, comes before the whole one.
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(a), size_of(a), bytes_of(b), size_of(b)), 1);
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(b), size_of(b), bytes_of(a), size_of(a)), -1);
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(a), size_of(a), bytes_of(a), 1025), 1);
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(a), 1025, bytes_of(a), size_of(a)), -1);
    // A text of 1024 bytes has nothing past the mark, so it comes before one of 1025; when neither
    // passes the mark the answer is 0, leaving the decision to ICU.
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(a), 1024, bytes_of(b), 1025), -1);
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(a), 1024, bytes_of(b), 10), 0);
    std::unique_ptr<UTCollation> collation = icu_collation("ISO_8859-1:1987");
    // trancmp through a collation gives the same 1, since the visible bytes tie.
    EXPECT_EQ((*collation)->trancmp(bytes_of(a), size_of(a), bytes_of(b), size_of(b)), 1);
}

TEST(IcuCompare, BeyondTheVisibleBytesLengthsAndBytesDecideWhateverTheCollationSays) {
    // ICU sees the upper and lower case alike; the bytes put 'X' before 'x'.
    const std::string upper_1100(1100, 'X');
    const std::string lower_1024(1024, 'x');
    const std::string lower_1000(1000, 'x');
    // 'X' is 0x58 and 'x' is 0x78, yet the 1100-byte text is after both shorter ones, which have
    // nothing past byte 1024.
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(upper_1100), 1100, bytes_of(lower_1024), 1024), 1);
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(upper_1100), 1100, bytes_of(lower_1000), 1000), 1);
    EXPECT_EQ(ICUCollation::binary_compare(bytes_of(lower_1024), 1024, bytes_of(upper_1100), 1100), -1);
    std::unique_ptr<UTCollation> collation = icu_collation("ISO_8859-1:1987", CASE_IGNORED);
    EXPECT_EQ((*collation)->trancmp(bytes_of(upper_1100), 1100, bytes_of(lower_1024), 1024), 1);
}

TEST(IcuCompare, SingleByteWindowsHoldingPartOfATextAreNotComparedInPlace) {
    std::unique_ptr<UTCollation> collation = icu_collation("ISO_8859-1:1987");
    const std::string text = "abcdefgh";
    // The 8-byte text is longer than every window, so each window holds only part of it; the
    // result is 0 whichever side the windowed stream is on.
    for (unsigned window : {1u, 2u, 7u}) {
        SCOPED_TRACE(window);
        TinyWindowIStream part(text, window);
        UTBufIStream whole(text.data(), size_of(text));
        EXPECT_EQ((*collation)->trancmp(part.stream(), size_of(text), whole, size_of(text)), 0);
        TinyWindowIStream part_second(text, window);
        UTBufIStream whole_first(text.data(), size_of(text));
        EXPECT_EQ((*collation)->trancmp(whole_first, size_of(text), part_second.stream(), size_of(text)), 0);
    }
}

TEST(IcuCompare, SingleByteWindowsHoldingTheTextsAreComparedInPlace) {
    std::unique_ptr<UTCollation> collation = icu_collation("ISO_8859-1:1987", CASE_IGNORED);
    // In Latin-1 é is the byte 0xE9; with case ignored but accents kept, "été" comes after "ETE".
    const std::string a = "\xE9t\xE9";
    const std::string b = "ETE";
    UTBufIStream a_stream(a.data(), size_of(a));
    UTBufIStream b_stream(b.data(), size_of(b));
    EXPECT_EQ((*collation)->trancmp(a_stream, size_of(a), b_stream, size_of(b)), 1);
    // Both cursors still point at the first byte, so the texts were read where they lie, without
    // the streams moving.
    EXPECT_EQ(a_stream.cursor, bytes_of(a));
    EXPECT_EQ(b_stream.cursor, bytes_of(b));
}

TEST(IcuCompare, BufferedStreamsWithAnyWindowsCompareAsTheWholeTexts) {
    std::unique_ptr<UTCollation> collation = icu_collation("UTF-8", CASE_IGNORED);
    for (const RulePair& p : rule_pairs()) {
        for (size_t window : {1u, 5u, 300u, 1021u, 1025u, 2000u}) {
            std::vector<size_t> a_cuts;
            std::vector<size_t> b_cuts;
            // Cuts fall at each multiple of window below the size: window 300 on the 1500-byte
            // text cuts at 300, 600, 900 and 1200, while 1021 and 1025 cut just before and after
            // the mark.
            for (size_t at = window; at < p.a.size(); at += window)
                a_cuts.push_back(at);
            for (size_t at = window; at < p.b.size(); at += window)
                b_cuts.push_back(at);
            PiecesBufferedIStream a(p.a, a_cuts);
            PiecesBufferedIStream b(p.b, b_cuts);
            EXPECT_EQ((*collation)->trancmp(a, size_of(p.a), b, size_of(p.b)), p.order)
                << p.what << ", windows of " << window;
        }
    }
}

// Texts for the in-memory path against the stream path: whole short texts,
// texts around 1024 bytes (multibyte and ill-formed sequences at the mark),
// embedded NULs and ill-formed UTF-8.
std::vector<std::string> memory_path_texts() {
    const std::string three_byte = "\xE4\xB8\xAD";
    const std::string four_byte = "\xF0\x9F\x98\x80";
    std::vector<std::string> texts = {
        "",
        "abc",
        "ABC",
        "\xC3\xA9t\xC3\xA9",
        "ete",
        three_byte,
        "\xE4\xB8\xAE",
        four_byte,
        std::string("a\0b", 3),
        std::string("a\0c", 3),
        std::string("ab", 2),
        std::string("\0", 1),
        // Ill-formed: a lone trail byte, a cut sequence, overlong, a surrogate,
        // bytes that start nothing, and a sequence cut at the text's end.
        "\x80",
        "a\xC3",
        "\xC0\x80",
        "\xED\xA0\x80",
        "\xF5\x80\x80\x80",
        "a\xFF"
        "b",
        "a\xFE"
        "b",
        "\xE4\xB8",
        "\xE4\xB8z",
    };
    // For n from 1019 to 1026 the multibyte, cut and NUL tails land before, across and after byte
    // 1024; with n of 1022 the three-byte character takes bytes 1022 to 1024.
    for (size_t n : {1019u, 1020u, 1021u, 1022u, 1023u, 1024u, 1025u, 1026u}) {
        texts.push_back(x_filler(n));
        texts.push_back(x_filler(n, three_byte) + "a");
        texts.push_back(x_filler(n, four_byte) + "B");
        texts.push_back(x_filler(n, "\xE4\xB8") + "c");  // a cut sequence at the mark
        // A lead byte broken by 'z', leaving a stray trail byte after it.
        texts.push_back(x_filler(n, "\xE4z\xB8") + x_filler(3));
        // n - 1 'x' then a NUL at index n - 1, so the NUL moves across the mark as n does.
        texts.push_back(x_filler(n - 1, std::string("\0", 1)) + "A");
    }
    return texts;
}

TEST(IcuCompare, TextsInMemoryCompareAsTheStreamPathComparesThem) {
    // Every ordered pair, with no tailoring and with case ignored; the stream result is the
    // reference for the in-memory one.
    for (const char* tailoring : {"", CASE_IGNORED}) {
        std::unique_ptr<UTCollation> collation = icu_collation("UTF-8", tailoring);
        const std::vector<std::string> texts = memory_path_texts();
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                // The memory streams set up limited strings, the fragmented path.
                UTBufIStream a_stream(a.data(), size_of(a));
                UTBufIStream b_stream(b.data(), size_of(b));
                const int through_streams = (*collation)->trancmp(a_stream, size_of(a), b_stream, size_of(b));
                EXPECT_EQ((*collation)->trancmp(bytes_of(a), size_of(a), bytes_of(b), size_of(b)), through_streams)
                    << "[" << a << "] [" << b << "] " << tailoring;
            }
        }
    }
}

// Words on which collations part, a group a line: accents (in French order
// too) and punctuation; case and expansions; ligatures and combining marks
// against precomposed letters; digits, dotted and dotless i; Greek and
// Cyrillic; Hangul syllables against their jamo and U+FFFD itself against
// ill-formed bytes; Spanish, digraphs and Vietnamese stacked accents.
const std::vector<std::vector<std::string>> TRICKY_WORDS = {
    {"cote", "côte", "coté", "côté", "Côte", "COTE", "cote-d", "coted", "cote d"},
    {"Müller", "Mueller", "muller", "Muller", "MÜLLER", "Straße", "Strasse", "STRASSE", "strasse"},
    {"ﬁn", "fin", "Fin", "Æon", "aeon", "Aeon", "œuvre", "oeuvre", "e\xCC\x81te", "\xC3\xA9te", "ete", "Ete"},
    {"a-b", "ab", "a b", "a_b", "a10", "a9", "a1", "ı", "i", "I", "İ"},
    {"σς", "ΣΣ", "σσ", "ёж", "еж", "Ёж"},
    {"\xED\x95\x9C", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "\xEF\xBF\xBD", "\uFFFDa", "\xFF", "\377a"},
    {"español", "espanol", "Español", "ñu", "nu", "ǅemal", "Dzemal", "DŽemal", "viê̂t", "việt", "Việt", "viet"}};

// Puts the fallback in the UTF-8 compare's slot of a binding while it lives,
// as an older build leaves it.
class WithoutTheUtf8Compare {
public:
    // Saves the binding's UTF-8 compare entry and puts fail_ZOR_ucol_strcollUTF8 in its place; the
    // destructor puts the saved entry back, and copying is deleted so the entry is restored once
    // only.
    explicit WithoutTheUtf8Compare(UTICU& binding) : binding_(binding), entry_(binding.ZOR_ucol_strcollUTF8) {
        binding_.ZOR_ucol_strcollUTF8 = fail_ZOR_ucol_strcollUTF8;
    }
    ~WithoutTheUtf8Compare() { binding_.ZOR_ucol_strcollUTF8 = entry_; }
    WithoutTheUtf8Compare(const WithoutTheUtf8Compare&) = delete;
    WithoutTheUtf8Compare& operator=(const WithoutTheUtf8Compare&) = delete;

private:
    UTICU& binding_;
    UTICU::ZOR_ucol_strcollUTF8_fn entry_;
};

// The results of trancmp over every ordered pair of texts.
std::vector<int> orders_of(const UTCollation& collation, const std::vector<std::string>& texts) {
    // Row-major: the result for texts[i] against texts[j] sits at i * size + j, which the failure
    // message undoes with / and %.
    std::vector<int> orders;
    for (const std::string& a : texts)
        for (const std::string& b : texts)
            orders.push_back(collation->trancmp(bytes_of(a), size_of(a), bytes_of(b), size_of(b)));
    return orders;
}

TEST(IcuCompare, TheUtf8CompareOrdersEveryPairAsTheIteratorsOfAnOlderBuildDo) {
    std::vector<std::string> texts = memory_path_texts();
    for (const std::vector<std::string>& group : TRICKY_WORDS)
        texts.insert(texts.end(), group.begin(), group.end());
    // Five tailorings, from none to accents in French order and punctuation ignored, over the
    // ill-formed and boundary texts plus the word groups.
    for (const char* tailoring :
         {"", CASE_IGNORED, "CaseSensitivity=UpperFirst;AccentSensitivity=Respect;PunctuationSensitivity=Quaternary",
          "CaseSensitivity=LowerFirst;AccentSensitivity=French;PunctuationSensitivity=Ignore",
          "CaseSensitivity=Ignore;AccentSensitivity=Ignore"}) {
        std::unique_ptr<UTCollation> collation = icu_collation("UTF-8", tailoring);
        const std::vector<int> through_the_utf8_compare = orders_of(*collation, texts);
        // The entry stays replaced to the end of this iteration, so the next tailoring starts from
        // the binding's own entry.
        WithoutTheUtf8Compare older_build(*icu_of(*collation).icu);
        const std::vector<int> through_iterators = orders_of(*collation, texts);
        ASSERT_EQ(through_the_utf8_compare.size(), through_iterators.size());
        for (size_t i = 0; i < through_iterators.size(); ++i) {
            EXPECT_EQ(through_the_utf8_compare[i], through_iterators[i])
                << tailoring << ": [" << texts[i / texts.size()] << "] [" << texts[i % texts.size()] << "]";
        }
    }
}

// Recording stand-ins: the iterators the memory path sets up and compares.
std::vector<int32_t> utf8_set_up_lengths;
// The hooks record into these globals; each test clears them before its comparisons, since they
// outlive a test.
unsigned fragmented_set_ups = 0;

// Records the length and leaves the iterator zeroed but for its text, its limit and a move that
// returns 0, a filled iterator for the comparison hook to receive.
void record_utf8_set_up(UCharIterator* iterator, const char* text, int32_t length) {
    utf8_set_up_lengths.push_back(length);
    *iterator = UCharIterator{};
    iterator->context = text;
    iterator->limit = length;
    iterator->move = [](UCharIterator*, int32_t, int32_t) { return int32_t{0}; };
}

void record_fragmented_set_up(UCharIterator*, const unsigned char*, uint32_t, uint32_t, ZORFragmentFill, void*) {
    ++fragmented_set_ups;
}

// Answers 1, greater, for any pair, so every comparison through the iterators returns 1.
UCollationResult first_is_greater(const UCollator*, UCharIterator*, UCharIterator*, UErrorCode*) { return 1; }

std::vector<int32_t> utf8_compare_lengths;

// Records both lengths in call order and answers 1.
int32_t record_utf8_compare(const UCollator*, const char*, int32_t a_len, const char*, int32_t b_len, UErrorCode*) {
    utf8_compare_lengths.push_back(a_len);
    utf8_compare_lengths.push_back(b_len);
    return 1;
}

// The three memory forms on a short text and one whose character straddles byte 1024.
void compare_in_memory(const ICUCollation& collation) {
    const std::string straddling = x_filler(1022, "\xE4\xB8\xAD") + x_filler(100);
    // Expected lengths per call: 3 and 1022 here, the straddling character trimmed away; 2 and 3
    // for the terminated texts; 2 and 2 for tranncmp with n of 2.
    EXPECT_EQ(collation.trancmp(u8("abc"), 3, bytes_of(straddling), size_of(straddling)), 1);
    EXPECT_EQ(collation.trancmp(u8("ab"), u8("xyz")), 1);
    EXPECT_EQ(collation.tranncmp(u8("abcd"), u8("xyz"), 2), 1);
}

TEST(IcuCompare, TextsInMemoryGoToIcuAsTheirVisibleBytesInOneUtf8Compare) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    binding->ZOR_ucol_strcollUTF8 = record_utf8_compare;
    binding->uiter_setUTF8 = record_utf8_set_up;
    binding->uiter_setFragmentedUTF8Simple = record_fragmented_set_up;
    binding->ucol_strcollIter = first_is_greater;
    StandInCollation stand_in("UTF-8", *binding);
    utf8_compare_lengths.clear();
    utf8_set_up_lengths.clear();
    fragmented_set_ups = 0;
    compare_in_memory(*stand_in.collation);
    // Every text in memory goes in one call to the UTF-8 compare, and no iterator of either kind
    // is set up.
    EXPECT_EQ(utf8_compare_lengths, (std::vector<int32_t>{3, 1022, 2, 3, 2, 2}));
    EXPECT_TRUE(utf8_set_up_lengths.empty());
    EXPECT_EQ(fragmented_set_ups, 0u);
}

TEST(IcuCompare, WithoutTheUtf8CompareTextsInMemoryGoToIcuThroughUtf8Iterators) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    binding->uiter_setUTF8 = record_utf8_set_up;
    binding->uiter_setFragmentedUTF8Simple = record_fragmented_set_up;
    binding->ucol_strcollIter = first_is_greater;
    StandInCollation stand_in("UTF-8", *binding);
    utf8_set_up_lengths.clear();
    fragmented_set_ups = 0;
    compare_in_memory(*stand_in.collation);
    // Without that entry the same lengths reach the UTF-8 iterator set-up, and the fragmented
    // set-up is never used for texts in memory.
    EXPECT_EQ(utf8_set_up_lengths, (std::vector<int32_t>{3, 1022, 2, 3, 2, 2}));
    EXPECT_EQ(fragmented_set_ups, 0u);
}

TEST(IcuCompareDeathTest, TextsInMemoryWithoutIcuEndTheProcess) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    StandInCollation stand_in("UTF-8", *binding);
    // With no hooks bound the comparison cannot be made and the process ends with this message.
    EXPECT_DEATH(stand_in.collation->trancmp(u8("abc"), u8("abd")), "strcollIter failed");
}

// Answers equal and leaves the status untouched, so only a missing iterator set-up or collator can
// end the process below.
UCollationResult equal_without_error(const UCollator*, UCharIterator*, UCharIterator*, UErrorCode*) { return 0; }

TEST(IcuCompareDeathTest, WithoutACollatorOrWithIteratorsLeftUnsetIcuIsNotAskedAndTheProcessEnds) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    binding->ucol_strcollIter = equal_without_error;
    // The comparison hook is bound but uiter_setUTF8 is not; the second holder binds the set-up
    // but has its collator cleared.
    StandInCollation iterators_left_unset("UTF-8", *binding);
    EXPECT_DEATH(iterators_left_unset.collation->trancmp(u8("abc"), u8("abd")), "strcollIter failed");
    binding->uiter_setUTF8 = record_utf8_set_up;
    StandInCollation closed("UTF-8", *binding);
    closed.collation->collator = nullptr;
    EXPECT_DEATH(closed.collation->trancmp(u8("abc"), u8("abd")), "strcollIter failed");
}

TEST(IcuCompareDeathTest, AFailingUtf8CompareEndsTheProcess) {
    std::unique_ptr<UTICU> binding = unbound_icu();
    // Returns 0 but sets an error status; the error, not the answer, ends the process.
    binding->ZOR_ucol_strcollUTF8 = [](const UCollator*, const char*, int32_t, const char*, int32_t,
                                       UErrorCode* status) {
        *status = U_ILLEGAL_ARGUMENT_ERROR;
        return int32_t{0};
    };
    StandInCollation stand_in("UTF-8", *binding);
    EXPECT_DEATH(stand_in.collation->trancmp(u8("abc"), u8("abd")), "strcollIter failed");
}

}  // namespace
