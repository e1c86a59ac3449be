// The pivot converter: a converter into native UTF-16 chained with one out of it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_pivot.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "test_bytes.h"

namespace {

using bytes = std::vector<unsigned char>;

std::unique_ptr<CharsetConverterBase> make_pivot(UTLocale& locale, const char* target, const char* source,
                                                 unsigned last_resort = 0) {
    // last_resort defaults to 0. When it is set, the pivot falls back to the last-resort halves
    // for a side no other half serves.
    return std::make_unique<PivotCharsetConverter>(&locale, row(target), row(source), last_resort);
}

std::unique_ptr<CharsetConverterBase> make_latin1_to_utf8() {
    return make_pivot(locale_without_icu(), "UTF-8", "ISO_8859-1:1987");
}

std::unique_ptr<CharsetConverterBase> make_utf8_to_cesu8() {
    return make_pivot(locale_without_icu(), "CESU-8", "UTF-8");
}

std::unique_ptr<CharsetConverterBase> make_shift_jis_to_utf8() {
    // This uses the locale with ICU, because without ICU the Shift_JIS pivot is invalid, as a
    // later test shows.
    return make_pivot(locale_with_icu(), "UTF-8", "Shift_JIS");
}

// Converts `input` in pieces of `piece_size` bytes with `output_size` bytes of
// output per call, flushing with the last piece; the bytes produced.
bytes convert_long(CharsetConverterBase& converter, const bytes& input, size_t piece_size, size_t output_size) {
    PivotBuffer pivot;
    bytes produced;
    std::vector<unsigned char> window(output_size);
    // The start == 0 clause makes empty input still run once, so a flush call is made.
    for (size_t start = 0; start < input.size() || start == 0; start += piece_size) {
        size_t end = std::min(input.size(), start + piece_size);
        // Only the piece that reaches the end of the input flushes.
        unsigned flush = end == input.size() ? 1 : 0;
        const void* in = input.data() + start;
        ZOR_CONV_RET result;
        // The same piece is repeated while the output overruns. in advances through the piece, and
        // the window is emptied into produced after each call.
        do {
            void* out = window.data();
            result =
                converter.ContinueConvert(pivot, &out, window.data() + window.size(), &in, input.data() + end, flush);
            // out has moved past the bytes just written, so window.data() up to out is this call's
            // output.
            produced.insert(produced.end(), window.data(), static_cast<unsigned char*>(out));
        } while (result == CONV_BUFFER_OVERRUN);
        // Each piece must finish with CONV_OK and its input fully consumed, whatever the window
        // size.
        EXPECT_EQ(result, CONV_OK);
        EXPECT_EQ(in, input.data() + end);
        if (flush) break;
    }
    return produced;
}

}  // namespace

TEST(PivotConverter, ChainsTheBuiltInHalves) {
    // Expected bytes: iconv -f ISO-8859-1 -t UTF-8, uconv -f UTF-8 -t CESU-8.
    auto latin1 = make_latin1_to_utf8();
    ASSERT_EQ(latin1->valid, 1u);
    // Latin-1 é (E9) and ÿ (FF) become C3 A9 and C3 BF.
    EXPECT_EQ(convert_in_one_call({"", make_latin1_to_utf8, {0x41, 0xE9, 0xFF}}).output,
              bytes({0x41, 0xC3, 0xA9, 0xC3, 0xBF}));
    // The text passes through UTF-16, so each supplementary character comes out as two 3-byte
    // surrogate forms.
    a_conversion_outcome cesu8 = convert_in_one_call({"", make_utf8_to_cesu8, MIXED_UTF8});
    EXPECT_EQ(cesu8.output, MIXED_CESU8);
    EXPECT_EQ(cesu8.result, CONV_OK);
    EXPECT_EQ(cesu8.status, 0u);
}

TEST(PivotConverter, ChainsIcuHalvesWithBuiltInOnes) {
    // Expected bytes: uconv -f Shift_JIS -t UTF-8, uconv -f UTF-8 -t ibm-5348_P100-1997.
    auto from_shift_jis = make_shift_jis_to_utf8();
    // valid is 1 only when the locale offers an ICU half for Shift_JIS.
    ASSERT_EQ(from_shift_jis->valid, 1u);
    // 82 A0 is HIRAGANA LETTER A, U+3042, which is E3 81 82 in UTF-8.
    EXPECT_EQ(convert_in_one_call({"", make_shift_jis_to_utf8, {0x41, 0x82, 0xA0, 0x42}}).output,
              bytes({0x41, 0xE3, 0x81, 0x82, 0x42}));
    auto make_to_windows_1252 = [] { return make_pivot(locale_with_icu(), "windows-1252", "UTF-8"); };
    EXPECT_EQ(make_to_windows_1252()->valid, 1u);
    // é and € (E2 82 AC) map to E9 and 80 in windows-1252.
    EXPECT_EQ(convert_in_one_call({"", make_to_windows_1252, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}}).output,
              bytes({0x41, 0xE9, 0x80}));
}

TEST(PivotConverter, KeepsStagedTextInThePivotBufferWhenTheOutputFills) {
    auto converter = make_latin1_to_utf8();
    // 600 é's need 1200 bytes of UTF-8, far more than the 10-byte window holds.
    bytes input(600, 0xE9);
    PivotBuffer pivot;
    bytes window(10);
    void* out = window.data();
    const void* in = input.data();
    // There is no flush, so the remaining text must stay in the converter and the pivot buffer.
    ZOR_CONV_RET result =
        converter->ContinueConvert(pivot, &out, window.data() + window.size(), &in, input.data() + input.size(), 0);
    EXPECT_EQ(result, CONV_BUFFER_OVERRUN);
    EXPECT_EQ(out, window.data() + window.size());
    // The fill pointer is past data, so the converted UTF-16 that did not fit waits in the pivot
    // buffer for the next call.
    EXPECT_GT(pivot.fill, pivot.data);
    // The window holds exactly five é's, C3 A9 each.
    EXPECT_EQ(bytes(window.begin(), window.end()), bytes({0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9}));
}

TEST(PivotConverter, ReturnsOkOnlyOnceAllInputIsConsumedAndDelivered) {
    // More text than the pivot buffer holds, through small and large windows.
    bytes input;
    bytes expected;
    for (int k = 0; k < 700; ++k) {
        input.insert(input.end(), MIXED_UTF8.begin(), MIXED_UTF8.end());
        expected.insert(expected.end(), MIXED_CESU8.begin(), MIXED_CESU8.end());
    }
    // The windows range from 1 byte, smaller than one CESU-8 form, up to 64 KiB. Pieces of 5 bytes
    // cut sequences apart.
    for (size_t output_size : {1u, 3u, 7u, 512u, 4096u, 65536u}) {
        for (size_t piece_size : {5u, 1000u, 100000u}) {
            // Each combination gets a fresh converter, so no state carries over from the previous
            // one.
            auto converter = make_utf8_to_cesu8();
            EXPECT_EQ(convert_long(*converter, input, piece_size, output_size), expected)
                << "output " << output_size << ", pieces " << piece_size;
        }
    }
}

TEST(PivotConverter, DeliversTheTextBeforeAStopFirst) {
    auto converter = make_utf8_to_cesu8();
    // CONV_FLAG_ILLEGAL as an option makes an illegal sequence stop the call.
    converter->options = CONV_FLAG_ILLEGAL;
    PivotBuffer pivot;
    // F4 90 80 80 would encode a value above U+10FFFF and is illegal. 'A' and é before it are
    // delivered; 'B' after it is not.
    a_single_call call = convert_call(*converter, pivot, {0x41, 0xC3, 0xA9, 0xF4, 0x90, 0x80, 0x80, 0x42}, 64, 1);
    EXPECT_EQ(call.result, CONV_ILLEGAL_CHAR);
    EXPECT_EQ(call.output, bytes({0x41, 0xC3, 0xA9}));
    // The status records the illegal flag that caused the stop.
    EXPECT_EQ(converter->status, CONV_FLAG_ILLEGAL);
}

TEST(PivotConverter, GivesTheSameBytesHoweverTheInputIsCut) {
    // The cases cover cut sequences, stops on a cut or an illegal sequence, a Latin-1 half and an
    // ICU half.
    const a_chunking_case cases[] = {
        {"UTF-8 to CESU-8", make_utf8_to_cesu8, MIXED_UTF8},
        {"UTF-8 to CESU-8, cut at the end", make_utf8_to_cesu8, {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98}},
        {"UTF-8 to CESU-8, stopping at the cut",
         make_utf8_to_cesu8,
         {0x41, 0xC3, 0xA9, 0xF0, 0x9F},
         CONV_FLAG_TRUNCATED},
        {"UTF-8 to CESU-8, stopping on illegal",
         make_utf8_to_cesu8,
         {0x41, 0xF4, 0x90, 0x80, 0x80, 0x42},
         CONV_FLAG_ILLEGAL},
        {"Latin-1 to UTF-8", make_latin1_to_utf8, {0x41, 0xE9, 0xFF, 0x80, 0x42}},
        {"Shift_JIS to UTF-8 through ICU", make_shift_jis_to_utf8, {0x41, 0x82, 0xA0, 0x42, 0x88, 0x9F}},
    };
    for (const a_chunking_case& c : cases) {
        expect_chunking_invariant(c);
    }
}

TEST(PivotConverter, UsesTheLastResortHalvesWhenAskedAndNothingElseServes) {
    UTLocale& locale = locale_without_icu();
    // Without ICU, no half serves Shift_JIS, so the plain pivot is invalid.
    EXPECT_EQ(make_pivot(locale, "UTF-8", "Shift_JIS")->valid, 0u);
    auto make_last_resort = [] { return make_pivot(locale_without_icu(), "UTF-8", "Shift_JIS", 1); };
    auto converter = make_last_resort();
    // With last_resort set, valid is still 0, yet the converter converts, as shown below.
    EXPECT_EQ(converter->valid, 0u);
    a_conversion_outcome outcome = convert_in_one_call({"", make_last_resort, {0x41, 0x82, 0xA0, 0x42}});
    // 82 A0 becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(outcome.output, bytes({0x41, 0xEF, 0xBF, 0xBD, 0x42}));
    EXPECT_EQ(outcome.status, CONV_FLAG_UNMAPPABLE);
    EXPECT_EQ(outcome.result, CONV_OK);
}

TEST(PivotConverter, RefusesNativeUtf16AndMissingRows) {
    UTLocale& locale = locale_with_icu();
    // A pivot with native UTF-16 on either side is invalid.
    EXPECT_EQ(make_pivot(locale, "UTF-8", "UTF-16LE")->valid, 0u);
    EXPECT_EQ(make_pivot(locale, "UTF-16LE", "UTF-8")->valid, 0u);
    // A null target row gives valid 0 and a null to_utf16, even with last_resort set. Converting
    // through it then returns CONV_FATAL.
    PivotCharsetConverter no_rows(&locale, nullptr, row("UTF-8"), 1);
    EXPECT_EQ(no_rows.valid, 0u);
    EXPECT_EQ(no_rows.to_utf16, nullptr);
    PivotBuffer pivot;
    EXPECT_EQ(convert_call(no_rows, pivot, {0x41}, 8, 1).result, CONV_FATAL);
}

TEST(PivotConverter, ReportsOnlyWhenBothHalvesDoAndResetsBothHalves) {
    // support_reporting is 1 for UTF-8 to CESU-8 and 0 for Latin-1 to UTF-8.
    EXPECT_EQ(make_utf8_to_cesu8()->support_reporting(), 1u);
    EXPECT_EQ(make_latin1_to_utf8()->support_reporting(), 0u);

    auto converter = make_utf8_to_cesu8();
    PivotBuffer pivot;
    // E2 82 is a cut 3-byte sequence, held without a flush, so the call still returns CONV_OK.
    EXPECT_EQ(convert_call(*converter, pivot, {0x41, 0xE2, 0x82}, 64, 0).result, CONV_OK);
    // Reset drops the held bytes, so the next call emits only 'B' and raises no truncation flag.
    converter->Reset();
    a_single_call call = convert_call(*converter, pivot, {0x42}, 64, 1);
    EXPECT_EQ(call.output, bytes({0x42}));
    EXPECT_EQ(converter->status, 0u);

    converter->close();
    EXPECT_EQ(converter->valid, 0u);
}

TEST(PivotConverter, SurrogatePairCutByTheEndOfThePivotTextIsJoinedBeforeFlushing) {
    // 511 ASCII bytes fill all but the last unit of the pivot text; the
    // pair's high surrogate takes that unit and its low surrogate comes only
    // after the second half has drained. Expected bytes: uconv -f CESU-8 -t UTF-8.
    const bytes cesu8_pair = {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80};
    const bytes utf8_pair = {0xF0, 0x9F, 0x98, 0x80};
    // 511 'a' units plus the high surrogate fill 512 units. The low surrogate is left for the
    // second round.
    bytes input(511, 'a');
    input.insert(input.end(), cesu8_pair.begin(), cesu8_pair.end());
    bytes expected(511, 'a');
    expected.insert(expected.end(), utf8_pair.begin(), utf8_pair.end());

    auto converter = make_pivot(locale_without_icu(), "UTF-8", "CESU-8");
    PivotBuffer pivot;
    // A single flush call with 1024 bytes of room converts everything.
    a_single_call call = convert_call(*converter, pivot, input, 1024, 1);
    EXPECT_EQ(call.result, CONV_OK);
    EXPECT_EQ(call.consumed, input.size());
    // The two surrogates are joined into one 4-byte UTF-8 form, not written as two separate forms.
    EXPECT_EQ(call.output, expected);
    EXPECT_EQ(converter->status, 0u);
}
