// A single-byte set into UTF-8: the pivot converter's shortcut, on its own and
// inside the pivot, where it must give the bytes the two halves give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chunking_harness.h"
#include "convert/csconv_pivot.h"
#include "convert/csconv_sbcs_utf8.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "test_bytes.h"

namespace {

using bytes = std::vector<unsigned char>;

// Latin-1's map with 'A' moved to U+0391 (so ASCII is not kept) and 0x80 to
// U+20AC (a 3-byte form).
std::vector<uint16_t> altered_latin1_map() {
    std::vector<uint16_t> map(256);
    for (unsigned byte = 0; byte < 256; ++byte) {
        map[byte] = static_cast<uint16_t>(byte);
    }
    map['A'] = 0x0391;
    map[0x80] = 0x20AC;
    return map;
}

// Runs the shortcut over `input` with `room` bytes of output; the bytes
// written and the input consumed.
std::pair<bytes, size_t> run_shortcut(const SBCSToUTF8Shortcut& shortcut, const bytes& input, size_t room) {
    bytes window(room);
    unsigned char* out = window.data();
    const unsigned char* in = input.data();
    shortcut.convert(&out, window.data() + window.size(), &in, input.data() + input.size());
    return {bytes(window.data(), out), static_cast<size_t>(in - input.data())};
}

// As run_shortcut, with the input at the start of an allocation of exactly
// its size plus `after`, bytes past its end that the shortcut must not take.
std::pair<bytes, size_t> run_shortcut_before(const SBCSToUTF8Shortcut& shortcut, const bytes& input, const bytes& after,
                                             size_t room) {
    std::unique_ptr<unsigned char[]> held(new unsigned char[input.size() + after.size()]);
    std::copy(input.begin(), input.end(), held.get());
    std::copy(after.begin(), after.end(), held.get() + input.size());
    bytes window(room);
    unsigned char* out = window.data();
    const unsigned char* in = held.get();
    shortcut.convert(&out, window.data() + window.size(), &in, held.get() + input.size());
    return {bytes(window.data(), out), static_cast<size_t>(in - held.get())};
}

std::unique_ptr<CharsetConverterBase> make_pivot_to_utf8(const char* source) {
    return std::make_unique<PivotCharsetConverter>(&locale_without_icu(), row("UTF-8"), row(source), 0);
}

// `count` copies of `piece`, joined.
bytes repeated(const bytes& piece, int count) {
    bytes out;
    for (int k = 0; k < count; ++k) {
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

}  // namespace

TEST(SbcsToUtf8Shortcut, CopiesEachBytesFormAndStopsBeforeOneThatDoesNotFitWhole) {
    const std::vector<uint16_t> map = altered_latin1_map();
    SBCSToUTF8Shortcut shortcut;
    EXPECT_FALSE(shortcut.usable());
    shortcut.prepare(map.data());
    ASSERT_TRUE(shortcut.usable());

    // 8-byte blocks (an ASCII one, which must still go through the map) and a tail.
    const bytes input = {'A', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x80, 0xE9, 'x', 0xFF, 'y', 'z', '1', '2', 0x80};
    const bytes expected = {0xCE, 0x91, 'b', 'c',  'd',  'e', 'f', 'g', 'h', 0xE2, 0x82, 0xAC,
                            0xC3, 0xA9, 'x', 0xC3, 0xBF, 'y', 'z', '1', '2', 0xE2, 0x82, 0xAC};
    auto [all, consumed] = run_shortcut(shortcut, input, 64);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(consumed, input.size());

    // Room for all but the last byte of the final euro sign.
    auto [cut, cut_consumed] = run_shortcut(shortcut, input, expected.size() - 1);
    EXPECT_EQ(cut, bytes(expected.begin(), expected.end() - 3));
    EXPECT_EQ(cut_consumed, input.size() - 1);
}

TEST(SbcsToUtf8Shortcut, EncodesTheLastLatin1BytesWhateverTheBlocksLeaveAndNothingPastThem) {
    std::vector<uint16_t> latin1_map(256);
    for (unsigned byte = 0; byte < 256; ++byte) {
        latin1_map[byte] = static_cast<uint16_t>(byte);
    }
    SBCSToUTF8Shortcut shortcut;
    shortcut.prepare(latin1_map.data());
    ASSERT_TRUE(shortcut.usable());
    const bytes letters = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q'};
    auto first = [&](size_t count) { return bytes(letters.begin(), letters.begin() + count); };
    // 32 letters (two whole blocks), then a tail of 14 to 17 bytes: what the
    // block loop sees last.
    const struct {
        const char* what;
        bytes tail;
        bytes tail_utf8;
    } cases[] = {
        {"14 bytes, ending in 0xE9", joined(first(13), {0xE9}), joined(first(13), {0xC3, 0xA9})},
        {"15 bytes, ending in 0xFF", joined(first(14), {0xFF}), joined(first(14), {0xC3, 0xBF})},
        {"16 bytes, ending in 0xE9", joined(first(15), {0xE9}), joined(first(15), {0xC3, 0xA9})},
        {"17 bytes, ending in 0x80", joined(first(16), {0x80}), joined(first(16), {0xC2, 0x80})},
        {"15 ASCII bytes", first(15), first(15)},
    };
    for (const auto& c : cases) {
        const bytes input = joined(repeated(first(16), 2), c.tail);
        const bytes expected = joined(repeated(first(16), 2), c.tail_utf8);
        // Alone in its allocation, and followed by a byte that would show in
        // the output if it were read as input.
        for (const bytes& after : {bytes{}, bytes{'Z'}}) {
            auto [output, consumed] = run_shortcut_before(shortcut, input, after, 2 * input.size() + 32);
            EXPECT_EQ(output, expected) << c.what << ", " << after.size() << " bytes after";
            EXPECT_EQ(consumed, input.size()) << c.what << ", " << after.size() << " bytes after";
        }
    }
}

TEST(SbcsToUtf8Shortcut, IsNotUsableForAMapWithSurrogatesOrOnceForgotten) {
    std::vector<uint16_t> map = altered_latin1_map();
    SBCSToUTF8Shortcut shortcut;
    shortcut.prepare(map.data());
    shortcut.forget();
    EXPECT_FALSE(shortcut.usable());

    map[0xA0] = 0xDC00;
    shortcut.prepare(map.data());
    EXPECT_FALSE(shortcut.usable());
}

TEST(SbcsToUtf8Shortcut, PivotGivesTheHalvesBytesHoweverTheInputIsCut) {
    // Expected bytes: iconv -f ISO-8859-1 -t UTF-8 and iconv -f WINDOWS-1252 -t UTF-8.
    const bytes latin1_piece = {'G', 'r', 0xF6, 0xDF, 'e', ' ', 'p', 'r',  'i',
                                'c', 'e', 's',  ' ',  'a', 't', ' ', 0xA3, '1'};
    const bytes latin1_utf8 = {'G', 'r', 0xC3, 0xB6, 0xC3, 0x9F, 'e', ' ',  'p',  'r', 'i',
                               'c', 'e', 's',  ' ',  'a',  't',  ' ', 0xC2, 0xA3, '1'};
    const bytes windows_1252_piece = {'A', 0xE9, 0x80, 0xFF, ' ', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    const bytes windows_1252_utf8 = {'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xC3, 0xBF, ' ',
                                     'a', 'b',  'c',  'd',  'e',  'f',  'g',  'h'};
    auto latin1 = [] { return make_pivot_to_utf8("ISO_8859-1:1987"); };
    auto windows_1252 = [] { return make_pivot_to_utf8("windows-1252"); };

    EXPECT_TRUE(static_cast<PivotCharsetConverter&>(*latin1()).sbcs_to_utf8.usable());
    EXPECT_EQ(convert_in_one_call({"", latin1, repeated(latin1_piece, 40)}).output, repeated(latin1_utf8, 40));
    EXPECT_EQ(convert_in_one_call({"", windows_1252, repeated(windows_1252_piece, 40)}).output,
              repeated(windows_1252_utf8, 40));
    // Small windows leave most of the text to the halves; the one-call run
    // takes most of it through the shortcut.
    expect_chunking_invariant({"Latin-1 into UTF-8", latin1, repeated(latin1_piece, 3)});
    expect_chunking_invariant({"windows-1252 into UTF-8", windows_1252, repeated(windows_1252_piece, 3)});
}

TEST(SbcsToUtf8Shortcut, EveryCallEndsWhereTheHalvesAloneWouldLeaveIt) {
    // The same calls on a pivot with the shortcut and one without: each call's
    // result, bytes and input consumed must agree, including where the second
    // half would have kept bytes pending in its local area.
    bytes latin_tail(509, 'a');
    latin_tail.insert(latin_tail.end(), 600, 0xE9);
    bytes every_byte(256);
    for (unsigned byte = 0; byte < 256; ++byte) {
        every_byte[byte] = static_cast<unsigned char>(byte);
    }
    const bytes inputs[] = {bytes(3000, 'a'), latin_tail, repeated({'a', 0xE9, 'b', 0xFF, ' '}, 400),
                            repeated(every_byte, 9)};
    for (const bytes& input : inputs) {
        for (size_t window : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 510u, 517u, 4096u}) {
            for (size_t piece : {input.size(), size_t{700}}) {
                auto with = make_pivot_to_utf8("ISO_8859-1:1987");
                auto without = make_pivot_to_utf8("ISO_8859-1:1987");
                static_cast<PivotCharsetConverter&>(*without).sbcs_to_utf8.forget();
                PivotBuffer with_pivot;
                PivotBuffer without_pivot;
                bytes with_out(window);
                bytes without_out(window);
                for (size_t start = 0; start < input.size(); start += piece) {
                    const unsigned char* end = input.data() + std::min(input.size(), start + piece);
                    const unsigned flush = end == input.data() + input.size() ? 1 : 0;
                    const void* with_in = input.data() + start;
                    const void* without_in = with_in;
                    ZOR_CONV_RET result;
                    do {
                        void* with_o = with_out.data();
                        void* without_o = without_out.data();
                        result =
                            with->ContinueConvert(with_pivot, &with_o, with_out.data() + window, &with_in, end, flush);
                        ZOR_CONV_RET expected = without->ContinueConvert(
                            without_pivot, &without_o, without_out.data() + window, &without_in, end, flush);
                        ASSERT_EQ(result, expected) << "window " << window << ", piece " << piece;
                        ASSERT_EQ(with_in, without_in) << "window " << window << ", piece " << piece;
                        ASSERT_EQ(bytes(with_out.data(), static_cast<unsigned char*>(with_o)),
                                  bytes(without_out.data(), static_cast<unsigned char*>(without_o)));
                    } while (result == CONV_BUFFER_OVERRUN);
                }
            }
        }
    }
}

TEST(SbcsToUtf8Shortcut, ClosedPivotTakesNothingMore) {
    auto converter = make_pivot_to_utf8("ISO_8859-1:1987");
    converter->close();
    PivotBuffer pivot;
    a_single_call call = convert_call(*converter, pivot, bytes(40, 'a'), 128, 1);
    EXPECT_EQ(call.result, CONV_FATAL);
    EXPECT_TRUE(call.output.empty());
}

TEST(SbcsToUtf8Shortcut, WritesNothingPastAnOutputWindowOfExactlyTheTextsSize) {
    // Texts whose whole UTF-8 form ends just where a block's wide stores would
    // reach past it: 3-byte forms in an 8-byte block, a 16-byte vector block
    // whose first half doubles. Expected bytes: iconv -f WINDOWS-1252 and
    // -f ISO-8859-1 -t UTF-8.
    const bytes euro_utf8 = {0xE2, 0x82, 0xAC};
    const bytes e_acute_utf8 = {0xC3, 0xA9};
    bytes e_acute_then_ascii(8, 0xE9);
    e_acute_then_ascii.insert(e_acute_then_ascii.end(), 8, 'a');
    bytes e_acute_then_ascii_utf8 = repeated(e_acute_utf8, 8);
    e_acute_then_ascii_utf8.insert(e_acute_then_ascii_utf8.end(), 8, 'a');
    const struct {
        const char* source;
        bytes input;
        bytes expected;
    } cases[] = {
        {"windows-1252", bytes(8, 0x80), repeated(euro_utf8, 8)},
        {"windows-1252", bytes(9, 0x80), repeated(euro_utf8, 9)},
        {"ISO_8859-1:1987", e_acute_then_ascii, e_acute_then_ascii_utf8},
        {"ISO_8859-1:1987", bytes(16, 0xE9), repeated(e_acute_utf8, 16)},
        {"ISO_8859-1:1987", bytes(40, 0xE9), repeated(e_acute_utf8, 40)},
    };
    constexpr unsigned char guard_byte = 0xA5;
    constexpr size_t guard_size = 32;
    for (const auto& c : cases) {
        for (size_t short_by : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.source) + ", " + std::to_string(c.input.size()) + " bytes, window short by " +
                         std::to_string(short_by));
            auto converter = make_pivot_to_utf8(c.source);
            PivotBuffer pivot;
            const size_t window = c.expected.size() - short_by;
            bytes out(window + guard_size, guard_byte);
            void* o = out.data();
            const void* in = c.input.data();
            ZOR_CONV_RET result =
                converter->ContinueConvert(pivot, &o, out.data() + window, &in, c.input.data() + c.input.size(), 1);
            EXPECT_EQ(bytes(out.begin() + static_cast<long>(window), out.end()), bytes(guard_size, guard_byte));
            const bytes written(out.data(), static_cast<unsigned char*>(o));
            if (short_by == 0) {
                EXPECT_EQ(result, CONV_OK);
                EXPECT_EQ(written, c.expected);
            } else {
                EXPECT_EQ(result, CONV_BUFFER_OVERRUN);
                EXPECT_EQ(written, bytes(c.expected.begin(), c.expected.begin() + static_cast<long>(written.size())));
            }
        }
    }
}

TEST(SbcsToUtf8Shortcut, TakesTheTextAgainOnceTheHalvesHaveDrainedAfterAPartialFill) {
    // A first call with a 5-byte window leaves a fill of 0xE9 half-written in
    // the halves; the next call drains them and the shortcut takes the rest,
    // so the 'z's never reach the pivot text. Expected bytes: iconv -f
    // ISO-8859-1 -t UTF-8 ("é" is C3 A9).
    const bytes input = joined(bytes(600, 0xE9), bytes(3000, 'z'));
    const bytes expected = joined(repeated({0xC3, 0xA9}, 600), bytes(3000, 'z'));
    auto with = make_pivot_to_utf8("ISO_8859-1:1987");
    auto without = make_pivot_to_utf8("ISO_8859-1:1987");
    static_cast<PivotCharsetConverter&>(*without).sbcs_to_utf8.forget();
    PivotBuffer with_pivot;
    PivotBuffer without_pivot;
    std::fill(std::begin(with_pivot.data), std::end(with_pivot.data), 0xEE);
    std::fill(std::begin(without_pivot.data), std::end(without_pivot.data), 0xEE);
    const void* with_in = input.data();
    const void* without_in = input.data();
    const void* in_end = input.data() + input.size();
    bytes with_output;
    bytes without_output;
    for (size_t window : {5u, 8192u}) {
        bytes with_out(window);
        bytes without_out(window);
        void* with_o = with_out.data();
        void* without_o = without_out.data();
        const ZOR_CONV_RET result =
            with->ContinueConvert(with_pivot, &with_o, with_out.data() + window, &with_in, in_end, 1);
        const ZOR_CONV_RET halves_result =
            without->ContinueConvert(without_pivot, &without_o, without_out.data() + window, &without_in, in_end, 1);
        EXPECT_EQ(result, window == 5 ? CONV_BUFFER_OVERRUN : CONV_OK);
        EXPECT_EQ(result, halves_result) << "window " << window;
        EXPECT_EQ(with_in, without_in) << "window " << window;
        with_output.insert(with_output.end(), with_out.data(), static_cast<unsigned char*>(with_o));
        without_output.insert(without_output.end(), without_out.data(), static_cast<unsigned char*>(without_o));
    }
    EXPECT_EQ(with_output, expected);
    EXPECT_EQ(without_output, expected);

    // The halves alone staged the 'z's as code units 7A 00; with the
    // shortcut, no 'z' went into the pivot text.
    const unsigned char z_unit[2] = {'z', 0};
    auto holds_z_unit = [&](const PivotBuffer& pivot) {
        return std::search(std::begin(pivot.data), std::end(pivot.data), z_unit, z_unit + 2) != std::end(pivot.data);
    };
    EXPECT_TRUE(holds_z_unit(without_pivot));
    EXPECT_FALSE(holds_z_unit(with_pivot));
}
