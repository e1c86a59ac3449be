// Fragmented iterators of the ICU build: a text handed over piece by piece
// through the fill callback compares exactly as the whole text does.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "qxicu_library.h"

namespace {

using qxicu::bytes;
using qxicu::UChar;
using qxicu::UErrorCode;

// A text revealed `step` bytes at a time. Every answer is a fresh copy, so the
// text moves as it does when the caller's text leaves a stream's window.
struct PiecewiseText {
    std::string whole;
    uint32_t held;
    uint32_t step;
    std::unique_ptr<std::string> copy;
    int fills = 0;

    // Grows the revealed prefix to at least index + 1 bytes and at least step more than before,
    // capped at the text's size. Example: "abc" with held 1, step 1 and index 1 gives max(2, 2) =
    // 2, so the answer is "ab" with len 2. Asked for index 5 on "abc", wanted is 6 but held caps
    // at 3, so the answer ends before the index.
    static const unsigned char* fill(void* context, uint32_t index, uint32_t* len) {
        auto* text = static_cast<PiecewiseText*>(context);
        ++text->fills;
        uint32_t wanted = std::max(index + 1, text->held + text->step);
        text->held = std::min<uint32_t>(wanted, static_cast<uint32_t>(text->whole.size()));
        // Each call replaces the buffer and destroys the previous one, so the iterator has to
        // switch to the newest pointer rather than keep reading through an earlier one.
        text->copy = std::make_unique<std::string>(text->whole.substr(0, text->held));
        *len = text->held;
        return reinterpret_cast<const unsigned char*>(text->copy->data());
    }
};

// first is capped to the text's size, so piecewise("abc", 64, 1) holds all 3 bytes from the start;
// copy starts null and fills starts at 0.
PiecewiseText piecewise(const std::string& whole, uint32_t first, uint32_t step) {
    return PiecewiseText{whole, std::min<uint32_t>(first, static_cast<uint32_t>(whole.size())), step, nullptr};
}

// Compares two piecewise UTF-8 texts through fragmented iterators.
int32_t compare_fragmented_utf8(const qxicu::Entries& icu, const qxicu::UCollator* collator, PiecewiseText& a,
                                PiecewiseText& b, uint32_t total) {
    qxicu::UCharIterator a_iterator;
    qxicu::UCharIterator b_iterator;
    // The starting pointer is the text's own bytes with held of them available, total bounds how
    // far the iterator may read, and the PiecewiseText is the context handed back to fill.
    icu.uiter_setFragmentedUTF8Simple(&a_iterator, bytes(a.whole), a.held, total, PiecewiseText::fill, &a);
    icu.uiter_setFragmentedUTF8Simple(&b_iterator, bytes(b.whole), b.held, total, PiecewiseText::fill, &b);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    int32_t result = icu.ucol_strcollIter(collator, &a_iterator, &b_iterator, &status);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    // Each fragmented iterator is released once the compare is done with it, and the same pairing
    // is kept in every test below.
    qxicu::release_fragmented(&a_iterator);
    qxicu::release_fragmented(&b_iterator);
    return result;
}

// Compares two whole UTF-8 texts with ICU's own UTF-8 iterator.
int32_t compare_whole_utf8(const qxicu::Entries& icu, const qxicu::UCollator* collator, const std::string& a,
                           const std::string& b) {
    qxicu::UCharIterator a_iterator;
    qxicu::UCharIterator b_iterator;
    // ICU's own UTF-8 iterator over the whole text gives the reference result that the fragmented
    // iterators must match.
    icu.uiter_setUTF8(&a_iterator, a.data(), static_cast<int32_t>(a.size()));
    icu.uiter_setUTF8(&b_iterator, b.data(), static_cast<int32_t>(b.size()));
    UErrorCode status = qxicu::U_ZERO_ERROR;
    return icu.ucol_strcollIter(collator, &a_iterator, &b_iterator, &status);
}

class IcuBuildFragmentedIterator : public testing::Test {
protected:
    void SetUp() override {
        icu_ = qxicu::entries();
        ASSERT_NE(icu_, nullptr);
        UErrorCode status = qxicu::U_ZERO_ERROR;
        // The "de" collator is shared by every test of the fixture; an ASSERT failing in SetUp
        // ends the test before its body runs.
        collator_ = icu_->ucol_open("de", &status);
        ASSERT_NE(collator_, nullptr);
    }
    void TearDown() override {
        // The null check covers a SetUp that stopped before the collator was opened.
        if (collator_ != nullptr) {
            icu_->ucol_close(collator_);
        }
    }
    // Sets iterator over "abc", revealed a byte at a time through text, and
    // reads its first two letters.
    void read_ab_of_abc(PiecewiseText& text, qxicu::UCharIterator* iterator) {
        text = piecewise("abc", 1, 1);
        // One byte of three is held at the start with a step of 1, so reading 'b' already needs a
        // fill.
        icu_->uiter_setFragmentedUTF8Simple(iterator, bytes(text.whole), 1, 3, PiecewiseText::fill, &text);
        EXPECT_EQ(iterator->next(iterator), 'a');
        EXPECT_EQ(iterator->next(iterator), 'b');
    }
    const qxicu::Entries* icu_ = nullptr;
    qxicu::UCollator* collator_ = nullptr;
};

TEST_F(IcuBuildFragmentedIterator, UTF8PiecesCompareAsTheWholeTextsWhateverThePieceSize) {
    const std::string words[] = {"", "a", "A", "\xC3\xA4", "ab", "M\xC3\xBCller", "Mueller", "Muller",
                                 "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80x",
                                 "a\xCC\x88"
                                 "b",
                                 "\xC3\xA4"
                                 "b",
                                 "zz", "a-b",
                                 // The first and last lead of each length, and U+FFFD.
                                 "\xC2\xA9", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBC\xA1", "\xF4\x8F\xBF\xBF",
                                 "\xEF\xBF\xBD"};
    // Steps 1, 2 and 3 cut the multi-byte sequences at every possible place, while 64 is longer
    // than every word, so one fill then reveals all of it.
    for (uint32_t step : {1u, 2u, 3u, 64u}) {
        for (const std::string& a : words) {
            for (const std::string& b : words) {
                // a starts with one byte held and b with none, so the two iterators start from
                // different states.
                PiecewiseText a_text = piecewise(a, 1, step);
                PiecewiseText b_text = piecewise(b, 0, step);
                EXPECT_EQ(compare_fragmented_utf8(*icu_, collator_, a_text, b_text, 1024),
                          compare_whole_utf8(*icu_, collator_, a, b))
                    << a << " / " << b << " step " << step;
            }
        }
    }
}

TEST_F(IcuBuildFragmentedIterator, SingleBytePiecesCompareAsTheWholeTexts) {
    const std::string words[] = {"", "a", "B", "\xE4", "ab", "M\xFCller", "Muller", "\xDF", "ss", "a b"};
    for (const std::string& a : words) {
        for (const std::string& b : words) {
            PiecewiseText a_text = piecewise(a, 0, 1);
            // b starts with 2 bytes held and grows by 3, while a grows a byte at a time from none.
            PiecewiseText b_text = piecewise(b, 2, 3);
            qxicu::UCharIterator a_iterator;
            qxicu::UCharIterator b_iterator;
            // latin1_map gives each byte its code unit; the reference is ucol_strcoll_sbcs over
            // the whole texts with the same map.
            icu_->uiter_setFragmentedSBCS(&a_iterator, bytes(a), a_text.held, 1024, PiecewiseText::fill, &a_text,
                                          qxicu::latin1_map());
            icu_->uiter_setFragmentedSBCS(&b_iterator, bytes(b), b_text.held, 1024, PiecewiseText::fill, &b_text,
                                          qxicu::latin1_map());
            UErrorCode status = qxicu::U_ZERO_ERROR;
            int32_t result = icu_->ucol_strcollIter(collator_, &a_iterator, &b_iterator, &status);
            qxicu::release_fragmented(&a_iterator);
            qxicu::release_fragmented(&b_iterator);
            EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
            EXPECT_EQ(result,
                      icu_->ucol_strcoll_sbcs(collator_, qxicu::latin1_map(), bytes(a), static_cast<uint32_t>(a.size()),
                                              bytes(b), static_cast<uint32_t>(b.size())))
                << a << " / " << b;
        }
    }
}

TEST_F(IcuBuildFragmentedIterator, TextWhollyAtHandIsNeverFilled) {
    // held already equals the total of 3, so the iterator never needs more bytes, and both fill
    // counters must stay at 0.
    PiecewiseText a = piecewise("abc", 3, 1);
    PiecewiseText b = piecewise("abd", 3, 1);
    // "abc" sorts before "abd", so the compare gives -1.
    EXPECT_EQ(compare_fragmented_utf8(*icu_, collator_, a, b, 3), -1);
    EXPECT_EQ(a.fills, 0);
    EXPECT_EQ(b.fills, 0);
}

TEST_F(IcuBuildFragmentedIterator, AFillAnswerNotBeyondTheIndexEndsTheText) {
    // total allows 1024 bytes, but the texts end after 4 and 5 bytes.
    PiecewiseText a = piecewise("abcd", 2, 1);
    PiecewiseText b = piecewise("abcde", 2, 1);
    // At index 4 of "abcd", fill wants 5 bytes but caps at 4; an answer not past the index ends
    // a's text, so "abcd", a prefix of "abcde", sorts first with -1.
    EXPECT_EQ(compare_fragmented_utf8(*icu_, collator_, a, b, 1024), -1);
    PiecewiseText same_a = piecewise("abcd", 2, 1);
    PiecewiseText same_b = piecewise("abcd", 0, 1);
    // The same text compares equal even though the two sides start with different amounts held.
    EXPECT_EQ(compare_fragmented_utf8(*icu_, collator_, same_a, same_b, 1024), 0);
}

TEST_F(IcuBuildFragmentedIterator, TheIteratorCoversNoMoreThanTotalBytes) {
    PiecewiseText a = piecewise("abcdX", 1, 1);
    PiecewiseText b = piecewise("abcdY", 1, 1);
    // A total of 4 stops both iterators before their last byte, so the texts differ only beyond
    // what is compared and compare equal.
    EXPECT_EQ(compare_fragmented_utf8(*icu_, collator_, a, b, 4), 0);
}

TEST_F(IcuBuildFragmentedIterator, ACharacterCutAtTheEndCountsAsAReplacementCharacter) {
    // The text ends two bytes into a three-byte sequence; the test holds that cut sequence equal
    // to a whole U+FFFD.
    PiecewiseText cut = piecewise("a\xE6\x97", 1, 1);
    PiecewiseText replaced = piecewise("a\xEF\xBF\xBD", 1, 1);
    EXPECT_EQ(compare_fragmented_utf8(*icu_, collator_, cut, replaced, 1024), 0);
}

// The key prefix of a whole UTF-8 text.
std::vector<uint8_t> utf8_key(const qxicu::Entries& icu, const qxicu::UCollator* collator, const std::string& text) {
    // The key buffer holds 256 bytes; a negative length is turned into an empty key by the resize
    // below.
    std::vector<uint8_t> key(256);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    int32_t length = icu.ucol_getSortKeyPrefixUTF8(collator, bytes(text), static_cast<uint32_t>(text.size()),
                                                   key.data(), static_cast<uint32_t>(key.size()), 1, &status);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    key.resize(static_cast<size_t>(std::max(length, 0)));
    return key;
}

TEST_F(IcuBuildFragmentedIterator, WholeTextsCompareAsInPiecesAndAsTheirKeysEvenIllFormed) {
    // Several of these words are ill-formed UTF-8 on purpose, so all four ways of comparing must
    // treat bad bytes alike.
    const std::string words[] = {"",     "a",        "\xC3\xA4",     "a\x80",    "a\xC3",         "a\xE6\x97",
                                 "\xFF", "\xF0\x9F", "\xED\xA0\x80", "\xC0\xAF", "a\xEF\xBF\xBD", "ab"};
    for (const std::string& a : words) {
        for (const std::string& b : words) {
            // A hold of 64 is capped to the word's size, and the total is that same size, so the
            // whole text is given at once and fill is not needed.
            PiecewiseText a_whole = piecewise(a, 64, 1);
            PiecewiseText b_whole = piecewise(b, 64, 1);
            const auto a_size = static_cast<uint32_t>(a.size());
            const auto b_size = static_cast<uint32_t>(b.size());
            qxicu::UCharIterator a_iterator;
            qxicu::UCharIterator b_iterator;
            icu_->uiter_setFragmentedUTF8Simple(&a_iterator, bytes(a), a_size, a_size, PiecewiseText::fill, &a_whole);
            icu_->uiter_setFragmentedUTF8Simple(&b_iterator, bytes(b), b_size, b_size, PiecewiseText::fill, &b_whole);
            UErrorCode status = qxicu::U_ZERO_ERROR;
            const int32_t whole = icu_->ucol_strcollIter(collator_, &a_iterator, &b_iterator, &status);
            qxicu::release_fragmented(&a_iterator);
            qxicu::release_fragmented(&b_iterator);
            PiecewiseText a_pieces = piecewise(a, 0, 1);
            PiecewiseText b_pieces = piecewise(b, 0, 1);
            EXPECT_EQ(whole, compare_fragmented_utf8(*icu_, collator_, a_pieces, b_pieces, 1024)) << a << " / " << b;
            EXPECT_EQ(whole, compare_whole_utf8(*icu_, collator_, a, b)) << a << " / " << b;
            const std::vector<uint8_t> a_key = utf8_key(*icu_, collator_, a);
            const std::vector<uint8_t> b_key = utf8_key(*icu_, collator_, b);
            // Comparing the key prefixes as byte vectors gives -1, 0 or 1, which must equal the
            // compare's result for every pair.
            EXPECT_EQ(whole, a_key < b_key ? -1 : (b_key < a_key ? 1 : 0)) << a << " / " << b;
        }
    }
}

TEST_F(IcuBuildFragmentedIterator, AnIcuUtf8IteratorThatHasMovedIsComparedFromWhereItStands) {
    const std::string moved = "zb";
    const std::string other = "c";
    qxicu::UCharIterator a_iterator;
    qxicu::UCharIterator b_iterator;
    icu_->uiter_setUTF8(&a_iterator, moved.data(), 2);
    icu_->uiter_setUTF8(&b_iterator, other.data(), 1);
    // Reading 'z' first leaves a standing before "b", and the compare starts from there rather
    // than from the start of the text.
    EXPECT_EQ(a_iterator.next(&a_iterator), 'z');
    UErrorCode status = qxicu::U_ZERO_ERROR;
    // "b" against "c"; the whole texts would order the other way.
    EXPECT_EQ(icu_->ucol_strcollIter(collator_, &a_iterator, &b_iterator, &status), -1);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    EXPECT_EQ(compare_whole_utf8(*icu_, collator_, moved, other), 1);
}

TEST_F(IcuBuildFragmentedIterator, MovesLandWhereAskedWithinTheText) {
    // These are the ICU iterator origins; the length origin, 4, is used further below.
    constexpr int32_t START = 0, CURRENT = 1, LIMIT = 2;
    PiecewiseText text;
    qxicu::UCharIterator iterator;
    read_ab_of_abc(text, &iterator);
    EXPECT_EQ(iterator.move(&iterator, 0, START), 0);
    EXPECT_FALSE(iterator.has_previous(&iterator));
    EXPECT_EQ(iterator.current(&iterator), 'a');
    // -1 from the limit of 3 lands at index 2, just before 'c'.
    EXPECT_EQ(iterator.move(&iterator, -1, LIMIT), 2);
    EXPECT_EQ(iterator.current(&iterator), 'c');
    // 5 from index 2 would reach 7, so the move stops at the text's end, 3.
    EXPECT_EQ(iterator.move(&iterator, 5, CURRENT), 3);
    EXPECT_EQ(iterator.previous(&iterator), 'c');
    qxicu::release_fragmented(&iterator);
}

TEST_F(IcuBuildFragmentedIterator, ASavedStateIsRestoredAndOneBeyondTheTextIsRefused) {
    PiecewiseText text;
    qxicu::UCharIterator iterator;
    read_ab_of_abc(text, &iterator);
    // The state is taken after 'a' and 'b' have been read, so it stands just before 'c'.
    const uint32_t state = iterator.get_state(&iterator);
    EXPECT_EQ(iterator.next(&iterator), 'c');
    UErrorCode status = qxicu::U_ZERO_ERROR;
    iterator.set_state(&iterator, state, &status);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    EXPECT_EQ(iterator.current(&iterator), 'c');
    // 4 is one past the length of 3, so it is refused with U_INDEX_OUTOFBOUNDS_ERROR and the
    // position stays before 'c'.
    iterator.set_state(&iterator, 4, &status);
    EXPECT_EQ(status, qxicu::U_INDEX_OUTOFBOUNDS_ERROR);
    EXPECT_EQ(iterator.current(&iterator), 'c');
    qxicu::release_fragmented(&iterator);
}

TEST_F(IcuBuildFragmentedIterator, WithoutAnIteratorTheCompareFailsAsIcusDoes) {
    qxicu::UCharIterator iterator;
    icu_->uiter_setUTF8(&iterator, "a", 1);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    // A null iterator makes the compare answer 0 and set U_ILLEGAL_ARGUMENT_ERROR, the same
    // outcome as ICU's own compare.
    EXPECT_EQ(icu_->ucol_strcollIter(collator_, nullptr, &iterator, &status), 0);
    EXPECT_EQ(status, qxicu::U_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(IcuBuildFragmentedIterator, TheFinaliserLeavesAnEmptyIterator) {
    PiecewiseText text;
    qxicu::UCharIterator iterator;
    read_ab_of_abc(text, &iterator);
    EXPECT_EQ(iterator.previous(&iterator), 'b');
    // The length origin with a delta of 0 moves to index 3, the end of "abc".
    EXPECT_EQ(iterator.move(&iterator, 0, 4 /* length */), 3);
    qxicu::release_fragmented(&iterator);
    // After release the iterator's functions can still be called, and has_next answers false.
    EXPECT_FALSE(iterator.has_next(&iterator));
}

}  // namespace
