// The converters through ICU: every character set of the table that ICU knows
// converts both ways; results do not depend on how the input is cut; unmappable
// characters are substituted and illegal input is recorded or stopped on as the
// options say; an ICU converter that opens with a warning, or no ICU at all,
// leaves the converter invalid. Expected bytes were checked with iconv and uconv.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_icu.h"
#include "runtime_locale/uticu_fallbacks.h"
#include "runtime_locale/utlocale.h"
#include "support/build_bin.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "support/builtin_locale.h"

namespace {

using bytes = std::vector<unsigned char>;

// A binding to the full ICU build of this build tree, made once for the run.
UTICU& full_binding() {
    // The binding is built on the first call with the environment set up, then kept for the whole
    // run; it is never deleted.
    static UTICU* icu = [] {
        EnvGuard env;
        env.clear_locale_and_locations();
        env.set("KORVA17", build_bin_folder());
        return new UTICU;
    }();
    return *icu;
}

// In these tests, native UTF-16 is the UTF-16LE row.
const CharsetInfo* native_utf16() { return row("UTF-16LE"); }

// Each call builds a new converter, owned by the returned pointer; by default it uses the shared
// full binding.
std::unique_ptr<CharsetConverterBase> to_utf16(const CharsetInfo* source, UTICU& icu = full_binding()) {
    return std::make_unique<ToUTF16ICUCharsetConverter>(nullptr, native_utf16(), source, &icu);
}

std::unique_ptr<CharsetConverterBase> from_utf16(const CharsetInfo* target, UTICU& icu = full_binding()) {
    return std::make_unique<FromUTF16ICUCharsetConverter>(nullptr, target, native_utf16(), &icu);
}

// Native (little-endian) UTF-16 bytes of the code units.
bytes units(std::initializer_list<uint16_t> code_units) {
    // Low byte first, then high byte: 0x65E5 becomes E5 65.
    bytes out;
    for (uint16_t unit : code_units) {
        out.push_back(static_cast<unsigned char>(unit & 0xFF));
        out.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return out;
}

a_chunking_case into_utf16_case(const char* label, bytes input, uint32_t options = 0) {
    const CharsetInfo* source = row(label);
    // The factory captures the row pointer by value, so a new converter can be made from it
    // whenever the harness needs one.
    return {std::string(label) + " into UTF-16", [source] { return to_utf16(source); }, std::move(input), options};
}

a_chunking_case out_of_utf16_case(const char* label, bytes input, uint32_t options = 0) {
    const CharsetInfo* target = row(label);
    return {std::string("UTF-16 into ") + label, [target] { return from_utf16(target); }, std::move(input), options};
}

// One sample text of a character set: the same characters in native UTF-16 and in the set.
struct a_sample {
    const char* label;
    bytes utf16;
    bytes encoded;
};

// "A日本" (Japanese and Chinese sets), "A한국" (Korean sets), a character
// beyond the BMP where the set has one, and two letters of single-byte sets.
const std::vector<a_sample>& samples() {
    // The table is built once, on first use.
    static const std::vector<a_sample> table = {
        {"Windows-31J", units({0x41, 0x65E5, 0x672C}), {0x41, 0x93, 0xFA, 0x96, 0x7B}},
        {"Shift_JIS", units({0x41, 0x65E5, 0x672C}), {0x41, 0x93, 0xFA, 0x96, 0x7B}},
        {"EUC-JP", units({0x41, 0x65E5, 0x672C}), {0x41, 0xC6, 0xFC, 0xCB, 0xDC}},
        {"GB2312", units({0x41, 0x65E5, 0x672C}), {0x41, 0xC8, 0xD5, 0xB1, 0xBE}},
        {"GBK", units({0x41, 0x65E5, 0x672C}), {0x41, 0xC8, 0xD5, 0xB1, 0xBE}},
        {"GB18030", units({0x41, 0x65E5, 0xD83D, 0xDE00}), {0x41, 0xC8, 0xD5, 0x94, 0x39, 0xFC, 0x36}},
        {"EUC-TW", units({0x41, 0x65E5, 0x672C}), {0x41, 0xC5, 0xCA, 0xC6, 0xDB}},
        {"Big5", units({0x41, 0x65E5, 0x672C}), {0x41, 0xA4, 0xE9, 0xA5, 0xBB}},
        {"Big5-HKSCS", units({0x41, 0x65E5, 0x672C}), {0x41, 0xA4, 0xE9, 0xA5, 0xBB}},
        {"IBM950", units({0x41, 0x65E5, 0x672C}), {0x41, 0xA4, 0xE9, 0xA5, 0xBB}},
        {"EUC-KR", units({0x41, 0xD55C, 0xAD6D}), {0x41, 0xC7, 0xD1, 0xB1, 0xB9}},
        {"IBM949", units({0x41, 0xD55C, 0xAD6D}), {0x41, 0xC7, 0xD1, 0xB1, 0xB9}},
        {"UTF-8", units({0x41, 0x65E5, 0xD83D, 0xDE00}), {0x41, 0xE6, 0x97, 0xA5, 0xF0, 0x9F, 0x98, 0x80}},
        {"CESU-8", units({0x41, 0x65E5, 0xD83D, 0xDE00}), {0x41, 0xE6, 0x97, 0xA5, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
        {"UTF-16BE", units({0x41, 0x65E5, 0xD83D, 0xDE00}), {0x00, 0x41, 0x65, 0xE5, 0xD8, 0x3D, 0xDE, 0x00}},
        {"UTF-16LE", units({0x41, 0x65E5, 0xD83D, 0xDE00}), {0x41, 0x00, 0xE5, 0x65, 0x3D, 0xD8, 0x00, 0xDE}},
        {"windows-1252", units({0x41, 0x20AC, 0x00E9}), {0x41, 0x80, 0xE9}},
        {"KOI8-R", units({0x41, 0x0416, 0x044F}), {0x41, 0xF6, 0xD1}},
        {"IBM437", units({0x41, 0x256C, 0x00FC}), {0x41, 0xCE, 0x81}},
        {"IBM850", units({0x41, 0x00C4, 0x2591}), {0x41, 0x8E, 0xB0}},
        {"IBM866", units({0x41, 0x0416, 0x044F}), {0x41, 0x86, 0xEF}},
        {"macintosh", units({0x41, 0x00C4, 0x20AC}), {0x41, 0x80, 0xDB}},
        {"ISO_8859-5:1988", units({0x41, 0x0416, 0x044F}), {0x41, 0xB6, 0xEF}},
        {"ISO_8859-7:1987", units({0x41, 0x03A9, 0x03C9}), {0x41, 0xD9, 0xF9}},
        {"ISO-8859-15", units({0x41, 0x20AC, 0x0160}), {0x41, 0xA4, 0xA6}},
        {"windows-1251", units({0x41, 0x0416, 0x044F}), {0x41, 0xC6, 0xFF}},
        {"windows-1256", units({0x41, 0x0639, 0x067E}), {0x41, 0xDA, 0x81}},
        {"TIS-620", units({0x41, 0x0E01, 0x0E2E}), {0x41, 0xA1, 0xCE}},
    };
    return table;
}

// Runs the case in a single call through the harness.
a_conversion_outcome converted(const a_chunking_case& c) { return convert_in_one_call(c); }

// Builds an expected outcome to compare with the one converted returns.
a_conversion_outcome outcome(bytes output, ZOR_CONV_RET result, uint32_t status) {
    a_conversion_outcome expected;
    expected.output = std::move(output);
    expected.result = result;
    expected.status = status;
    return expected;
}

}  // namespace

TEST(ICUConverters, EveryCharacterSetICUKnowsOpensBothWaysAndConvertsASCII) {
    const bytes ascii = {'H', 'i', ',', ' ', '0', '9', '~', '\n'};
    const bytes ascii_utf16 = units({'H', 'i', ',', ' ', '0', '9', '~', '\n'});
    // Every row with an ICU label is counted, and the total must equal num_charsets, so each row
    // of the table has an ICU name.
    unsigned rows_with_icu_name = 0;
    for (const CharsetInfo& info : UTLocale::_charset_info) {
        const char* name = info.icu_label->label;
        if (name == nullptr) continue;
        ++rows_with_icu_name;
        auto into = to_utf16(&info);
        auto out_of = from_utf16(&info);
        EXPECT_EQ(into->valid, 1u) << name;
        EXPECT_EQ(out_of->valid, 1u) << name;
        // The ASCII round trip is checked only for sets whose shortest character is one byte; for
        // the others, ASCII text is not the same bytes.
        if (info.min_bytes_per_char != 1) continue;
        EXPECT_EQ(converted({name, [&info] { return to_utf16(&info); }, ascii}), outcome(ascii_utf16, CONV_OK, 0))
            << name;
        EXPECT_EQ(converted({name, [&info] { return from_utf16(&info); }, ascii_utf16}), outcome(ascii, CONV_OK, 0))
            << name;
    }
    EXPECT_EQ(rows_with_icu_name, UTLocale::num_charsets());
}

TEST(ICUConverters, SingleByteSetsReadEveryUpperByteAsOneCharacter) {
    bytes upper_half;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
        upper_half.push_back(static_cast<unsigned char>(byte));
    for (const CharsetInfo& info : UTLocale::_charset_info) {
        // Each single-byte set must turn the 128 upper bytes into 128 UTF-16 units (256 bytes)
        // with CONV_OK. No byte may be dropped or merged, whether or not it maps; the status is
        // not checked.
        if (info.max_bytes_per_char != 1) continue;
        const char* name = info.icu_label->label;
        a_conversion_outcome into = converted({name, [&info] { return to_utf16(&info); }, upper_half});
        EXPECT_EQ(into.output.size(), 256u) << name;
        EXPECT_EQ(into.result, CONV_OK) << name;
    }
}

TEST(ICUConverters, SamplesConvertBothWaysHoweverTheyAreCut) {
    for (const a_sample& sample : samples()) {
        const a_chunking_case into = into_utf16_case(sample.label, sample.encoded);
        const a_chunking_case out_of = out_of_utf16_case(sample.label, sample.utf16);
        // Both directions must match the sample in one call with no status bits; the chunking
        // checks then require the same result however the input is cut.
        EXPECT_EQ(converted(into), outcome(sample.utf16, CONV_OK, 0)) << sample.label;
        EXPECT_EQ(converted(out_of), outcome(sample.encoded, CONV_OK, 0)) << sample.label;
        expect_chunking_invariant(into);
        expect_chunking_invariant(out_of);
    }
}

TEST(ICUConverters, UnmappableCharactersAreSubstitutedAndRecorded) {
    const struct {
        const char* label;
        bytes utf16;
        bytes expected;
    } cases[] = {
        {"ISO_8859-1:1987", units({0x41, 0x20AC, 0x42}), {0x41, 0x1A, 0x42}},
        {"windows-1252", units({0x41, 0x65E5, 0x42}), {0x41, 0x1A, 0x42}},
        // A default-ignorable character is substituted too, never dropped.
        {"US-ASCII", units({0x41, 0x00AD, 0x42}), {0x41, 0x1A, 0x42}},
        {"Shift_JIS", units({0x41, 0x0E01, 0x42}), {0x41, 0xFC, 0xFC, 0x42}},
    };
    // Each unmappable character becomes the set's substitute (1A, or FC FC for Shift_JIS) and sets
    // CONV_FLAG_UNMAPPABLE, while the result stays CONV_OK.
    for (const auto& c : cases) {
        const a_chunking_case conversion = out_of_utf16_case(c.label, c.utf16);
        EXPECT_EQ(converted(conversion), outcome(c.expected, CONV_OK, CONV_FLAG_UNMAPPABLE)) << c.label;
        expect_chunking_invariant(conversion);
    }
}

TEST(ICUConverters, TheUnmappableOptionStopsAtTheCharacter) {
    const a_chunking_case conversion =
        out_of_utf16_case("ISO_8859-1:1987", units({0x41, 0x20AC, 0x42}), CONV_FLAG_UNMAPPABLE);
    // Under its own option, the conversion stops after "A" and returns CONV_UNMAPPABLE_CHAR.
    EXPECT_EQ(converted(conversion), outcome({0x41}, CONV_UNMAPPABLE_CHAR, CONV_FLAG_UNMAPPABLE));
    expect_chunking_invariant(conversion);

    // The illegal option alone does not stop at an unmappable character.
    const a_chunking_case other_option =
        out_of_utf16_case("ISO_8859-1:1987", units({0x41, 0x20AC, 0x42}), CONV_FLAG_ILLEGAL);
    // With only the illegal option set, the character is substituted as if no option were given.
    EXPECT_EQ(converted(other_option), outcome({0x41, 0x1A, 0x42}, CONV_OK, CONV_FLAG_UNMAPPABLE));
}

TEST(ICUConverters, IllegalInputIsSubstitutedAndRecordedOrStoppedOnUnderTheOption) {
    const a_chunking_case cases[] = {
        into_utf16_case("UTF-8", {0x41, 0xFF, 0x42}),
        into_utf16_case("US-ASCII", {0x41, 0x80, 0x42}),
        out_of_utf16_case("UTF-8", units({0x41, 0xDC00, 0x42})),
    };
    const a_conversion_outcome expected[] = {
        outcome(units({0x41, 0xFFFD, 0x42}), CONV_OK, CONV_FLAG_ILLEGAL),
        outcome(units({0x41, 0xFFFD, 0x42}), CONV_OK, CONV_FLAG_ILLEGAL),
        outcome({0x41, 0xEF, 0xBF, 0xBD, 0x42}, CONV_OK, CONV_FLAG_ILLEGAL),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(converted(cases[i]), expected[i]) << cases[i].name;
        expect_chunking_invariant(cases[i]);

        // The stopping run copies the case and sets the option; the input is unchanged.
        a_chunking_case stopping = cases[i];
        stopping.options = CONV_FLAG_ILLEGAL;
        // What comes before the bad input is kept: 2 bytes (the UTF-16 unit of "A") for the two
        // cases into UTF-16, and 1 byte for the case into UTF-8.
        const bytes before_it(expected[i].output.begin(), expected[i].output.begin() + (i == 2 ? 1 : 2));
        EXPECT_EQ(converted(stopping), outcome(before_it, CONV_ILLEGAL_CHAR, CONV_FLAG_ILLEGAL)) << cases[i].name;
        expect_chunking_invariant(stopping);
    }
}

TEST(ICUConverters, ACharacterCutByTheEndOfTheTextIsIllegalWhenFlushed) {
    // 0x93 is left without the rest of its character when the text ends, so the flush finds a cut
    // character.
    const a_chunking_case substituted = into_utf16_case("Shift_JIS", {0x41, 0x93});
    // ICU substitutes U+001A for a single bad byte of a set with a one-byte substitute.
    EXPECT_EQ(converted(substituted), outcome(units({0x41, 0x001A}), CONV_OK, CONV_FLAG_ILLEGAL));
    expect_chunking_invariant(substituted);

    const a_chunking_case stopping = into_utf16_case("Shift_JIS", {0x41, 0x93}, CONV_FLAG_ILLEGAL);
    // Under the option the conversion stops after "A". The result is CONV_TRUNCATED_CHAR, yet the
    // status bit is CONV_FLAG_ILLEGAL, so result and status differ here.
    EXPECT_EQ(converted(stopping), outcome(units({0x41}), CONV_TRUNCATED_CHAR, CONV_FLAG_ILLEGAL));
    expect_chunking_invariant(stopping);
}

TEST(ICUConverters, ACutHighSurrogateAndAnOddLastByteAreOneCutCharacter) {
    // As the built-in converters treat it: one replacement, status bit 4.
    // Expected bytes: uconv --callback substitute -f UTF-16LE -t UTF-16BE, -t Shift_JIS.
    const bytes input = {0x41, 0x00, 0x3D, 0xD8, 0x01};
    const struct {
        const char* label;
        bytes expected;
    } cases[] = {
        {"UTF-16BE", {0x00, 0x41, 0xFF, 0xFD}},
        {"Shift_JIS", {0x41, 0xFC, 0xFC}},
    };
    for (const auto& c : cases) {
        const a_chunking_case conversion = out_of_utf16_case(c.label, input);
        // The status is exactly CONV_FLAG_TRUNCATED; the cut surrogate and odd byte give one
        // substitute, not two.
        EXPECT_EQ(converted(conversion), outcome(c.expected, CONV_OK, CONV_FLAG_TRUNCATED)) << c.label;
        expect_chunking_invariant(conversion);
    }
}

TEST(ICUConverters, AFullTargetAsksForMoreRoomWithBothCursorsWhereICUStopped) {
    ToUTF16ICUCharsetConverter converter(nullptr, native_utf16(), row("ISO_8859-1:1987"), &full_binding());
    ASSERT_EQ(converter.valid, 1u);
    const unsigned char input[] = {'a', 'b', 'c', 'd'};
    // The output is aligned for whole UTF-16 units, since this call writes them directly.
    alignas(2) unsigned char output[4] = {};
    unsigned char* out = output;
    const unsigned char* in = input;
    // Four output bytes hold two units. ICU stops with the input cursor after "ab" and the output
    // cursor at the end, and the call asks for more room.
    EXPECT_EQ(converter.to_utf16_aligned(&out, output + 4, &in, input + 4, 1), CONV_BUFFER_OVERRUN);
    EXPECT_EQ(out, output + 4);
    EXPECT_EQ(in, input + 2);
    EXPECT_EQ(bytes(output, output + 4), units({'a', 'b'}));
}

TEST(ICUConverters, ResetForgetsACharacterHeldFromTheLastText) {
    ToUTF16ICUCharsetConverter converter(nullptr, native_utf16(), row("Shift_JIS"), &full_binding());
    PivotBuffer pivot;
    // Without a flush, the lone 0x93 is held and only "A" comes out.
    a_single_call first = convert_call(converter, pivot, {0x41, 0x93}, 16, 0);
    EXPECT_EQ(first.result, CONV_OK);
    EXPECT_EQ(first.output, units({0x41}));

    // Reset drops the held byte. The flushed second call gives only "B" and status 0, so the old
    // byte is not reported as cut.
    converter.Reset();
    a_single_call second = convert_call(converter, pivot, {0x42}, 16, 1);
    EXPECT_EQ(second.result, CONV_OK);
    EXPECT_EQ(second.output, units({0x42}));
    EXPECT_EQ(converter.status, 0u);
}

TEST(ICUConverters, ResetClearsTheStatusBitsAndKeepsTheConverterOpen) {
    FromUTF16ICUCharsetConverter converter(nullptr, row("ISO_8859-1:1987"), native_utf16(), &full_binding());
    PivotBuffer pivot;
    // € has no Latin-1 mapping, so the status records it.
    convert_call(converter, pivot, units({0x20AC}), 16, 1);
    EXPECT_EQ(converter.status, CONV_FLAG_UNMAPPABLE);
    converter.Reset();
    EXPECT_EQ(converter.status, 0u);
    // Reset clears the status bits but keeps the same ICU converter open and the converter valid.
    EXPECT_NE(converter.converter, nullptr);
    EXPECT_EQ(converter.valid, 1u);
}

TEST(ICUConverters, WithoutTheICUBuildNeitherConverterIsValid) {
    // An empty directory as KORVA17 gives a binding that finds no ICU, so neither converter opens
    // one.
    TempDir empty_installation;
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("KORVA17", empty_installation.path());
    UTICU no_icu;
    ToUTF16ICUCharsetConverter into(nullptr, native_utf16(), row("Shift_JIS"), &no_icu);
    FromUTF16ICUCharsetConverter out_of(nullptr, row("Shift_JIS"), native_utf16(), &no_icu);
    EXPECT_EQ(into.valid, 0u);
    EXPECT_EQ(into.converter, nullptr);
    EXPECT_EQ(out_of.valid, 0u);
    EXPECT_EQ(out_of.converter, nullptr);
    EXPECT_EQ(into.support_reporting(), 1u);
}

namespace {

// A stand-in ICU whose converter opens with a warning and whose close is counted.
UConverter* const STUB_CONVERTER = reinterpret_cast<UConverter*>(0x1000);
// Counts only closes of the stub converter.
int stub_closes = 0;

// Always returns the stub with a warning status: the converter keeps it but is not valid.
UConverter* open_with_warning(const char*, UErrorCode* status) {
    *status = U_USING_DEFAULT_WARNING;
    return STUB_CONVERTER;
}

void count_close(UConverter* converter) {
    if (converter == STUB_CONVERTER) ++stub_closes;
}

}  // namespace

TEST(ICUConverters, AWarningFromOpenLeavesTheConverterInvalidButHeldUntilClosed) {
    TempDir empty_installation;
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("KORVA17", empty_installation.path());
    UTICU stub;
    stub.ucnv_open = open_with_warning;
    stub.ucnv_close = count_close;
    stub_closes = 0;

    {
        ToUTF16ICUCharsetConverter into(nullptr, native_utf16(), row("Shift_JIS"), &stub);
        EXPECT_EQ(into.valid, 0u);
        EXPECT_EQ(into.converter, STUB_CONVERTER);
        // The explicit close releases the stub once and clears the pointer.
        into.close();
        EXPECT_EQ(stub_closes, 1);
        EXPECT_EQ(into.converter, nullptr);
    }
    // The destructor then finds no converter, so the count stays at one.
    EXPECT_EQ(stub_closes, 1);  // closed once only

    {
        // This time there is no explicit close, so the destructor is left to release it.
        FromUTF16ICUCharsetConverter out_of(nullptr, row("Shift_JIS"), native_utf16(), &stub);
        EXPECT_EQ(out_of.valid, 0u);
        EXPECT_EQ(out_of.converter, STUB_CONVERTER);
    }
    EXPECT_EQ(stub_closes, 2);  // the destructor closes it
}

TEST(ICUConverters, CloseReleasesTheConverterAndClearsValid) {
    ToUTF16ICUCharsetConverter converter(nullptr, native_utf16(), row("UTF-8"), &full_binding());
    ASSERT_EQ(converter.valid, 1u);
    converter.close();
    EXPECT_EQ(converter.valid, 0u);
    EXPECT_EQ(converter.converter, nullptr);
    // A second close finds the pointer already null and leaves it so.
    converter.close();
    EXPECT_EQ(converter.converter, nullptr);
}
