// The UTF-8 block kernel of both strictnesses and both widths: the strict
// reading stops before the 3-byte forms the lax one decodes (overlong forms,
// surrogates), and a decoder that reads a text to its end decodes the part
// block left there from a copy, never reading past the text (inputs are sized
// exactly, so the sanitizer build sees any read beyond them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/simd_block.h"
#include "platform/simd_utf8_block.h"

namespace {

using bytes = std::vector<unsigned char>;

// One runnable kernel: its width and strictness, and what it is called.
struct a_utf8_kernel {
    std::string name;
    a_utf8_block_decoder decode;
    size_t block_input;
    e_utf8_strictness strictness;
};

// Every kernel of that reach this processor runs, both strictnesses.
template <e_utf8_block_reach reach>
std::vector<a_utf8_kernel> runnable_kernels() {
    std::vector<a_utf8_kernel> kernels;
    for (size_t width : {BLOCK_INPUT_SIZE, WIDE_BLOCK_INPUT_SIZE}) {
        if (widest_block_input_size(width) != width) {
            continue;
        }
        const std::string blocks = std::to_string(width) + "-byte blocks, ";
        kernels.push_back({blocks + "lax", utf8_block_decoder_of<e_utf8_strictness::lax, reach>(width), width,
                           e_utf8_strictness::lax});
        kernels.push_back({blocks + "strict", utf8_block_decoder_of<e_utf8_strictness::strict, reach>(width), width,
                           e_utf8_strictness::strict});
    }
    return kernels;
}

// What a kernel did with an input: the native UTF-16 written and the bytes consumed.
struct a_kernel_run {
    bytes units;
    size_t consumed;
};

a_kernel_run run_kernel(const a_utf8_kernel& kernel, const bytes& input) {
    bytes window(2 * input.size() + WIDE_BLOCK_OUTPUT_SIZE);
    unsigned char* out = window.data();
    const unsigned char* in = input.data();
    kernel.decode(&out, window.data() + window.size(), &in, input.data() + input.size());
    return {bytes(window.data(), out), static_cast<size_t>(in - input.data())};
}

bytes letters(size_t count) { return bytes(count, 'a'); }
bytes letter_units(size_t count) {
    bytes units;
    for (size_t k = 0; k < count; ++k) {
        units.insert(units.end(), {'a', 0});
    }
    return units;
}
bytes joined(bytes front, const bytes& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

}  // namespace

TEST(Utf8BlockKernel, DispatchTakesTheWidestBlockThisProcessorRunsWithinTheLimitAsked) {
    const size_t widest = wide_block_coding_available() ? WIDE_BLOCK_INPUT_SIZE
                          : block_coding_available()    ? BLOCK_INPUT_SIZE
                                                        : 0;
    EXPECT_EQ(widest_block_input_size(), widest);
    EXPECT_EQ(widest_block_input_size(BLOCK_INPUT_SIZE), block_coding_available() ? BLOCK_INPUT_SIZE : 0);
    EXPECT_EQ(widest_block_input_size(0), 0u);
    using strict_decoders = a_utf8_block_decoder (*)(size_t);
    const strict_decoders to_text_end =
        widest_utf8_block_decoder<e_utf8_strictness::strict, e_utf8_block_reach::text_end>;
    EXPECT_EQ(to_text_end(WIDE_BLOCK_INPUT_SIZE),
              (utf8_block_decoder_of<e_utf8_strictness::strict, e_utf8_block_reach::text_end>(widest)));
    EXPECT_EQ(to_text_end(0), nullptr);
}

TEST(Utf8BlockKernel, StrictReadingStopsBeforeOverlongFormsAndSurrogatesTheLaxOneDecodes) {
    // Each 3-byte form at every place of the first block of ASCII text; the
    // lax reading decodes it (units as the library's decoder gives them), the
    // strict one stops before it.
    const struct {
        const char* what;
        bytes sequence;
        bytes lax_units;
    } cases[] = {
        {"overlong form of U+0000", {0xE0, 0x80, 0x80}, {0x00, 0x00}},
        {"overlong form of U+07FF", {0xE0, 0x9F, 0xBF}, {0xFF, 0x07}},
        {"surrogate U+D800", {0xED, 0xA0, 0x80}, {0x00, 0xD8}},
        {"surrogate U+DFFF", {0xED, 0xBF, 0xBF}, {0xFF, 0xDF}},
    };
    for (const a_utf8_kernel& kernel : runnable_kernels<e_utf8_block_reach::whole_blocks>()) {
        for (const auto& c : cases) {
            for (size_t at = 0; at + c.sequence.size() + 2 < kernel.block_input; ++at) {
                const bytes input = joined(joined(letters(at), c.sequence), letters(2 * kernel.block_input));
                const a_kernel_run run = run_kernel(kernel, input);
                const std::string what = kernel.name + ", " + c.what + " at " + std::to_string(at);
                if (kernel.strictness == e_utf8_strictness::strict) {
                    EXPECT_EQ(run.consumed, at) << what;
                    EXPECT_EQ(run.units, letter_units(at)) << what;
                } else {
                    ASSERT_GE(run.consumed, at + c.sequence.size()) << what;
                    const size_t after = run.consumed - at - c.sequence.size();
                    EXPECT_EQ(run.units, joined(joined(letter_units(at), c.lax_units), letter_units(after))) << what;
                }
            }
        }
    }
}

TEST(Utf8BlockKernel, BothReadingsDecodeTheEdgesOfTheWellFormedThreeByteRange) {
    // U+0800, U+D7FF, U+E000 and U+FFFF, then ASCII.
    const bytes text = {0xE0, 0xA0, 0x80, 0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xEF, 0xBF, 0xBF};
    const bytes units = {0x00, 0x08, 0xFF, 0xD7, 0x00, 0xE0, 0xFF, 0xFF};
    for (const a_utf8_kernel& kernel : runnable_kernels<e_utf8_block_reach::whole_blocks>()) {
        const a_kernel_run run = run_kernel(kernel, joined(text, letters(2 * kernel.block_input)));
        ASSERT_GE(run.consumed, text.size()) << kernel.name;
        EXPECT_EQ(run.units, joined(units, letter_units(run.consumed - text.size()))) << kernel.name;
    }
}

TEST(Utf8BlockKernel, ReadingToTheTextEndDecodesThePartBlockLeftThereAndNothingPastIt) {
    const struct {
        const char* what;
        bytes text;
        size_t lax_consumed;
        size_t strict_consumed;
        bytes units;  // of the strict reading; the lax one's where they differ
        bytes lax_units;
    } cases[] = {
        {"ASCII", {'a', 'b', 'c'}, 3, 3, {'a', 0, 'b', 0, 'c', 0}, {}},
        {"characters of two and three bytes",
         {'a', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD},
         6,
         6,
         {'a', 0, 0xE9, 0x00, 0x2D, 0x4E},
         {}},
        {"a character of four bytes", {0xF0, 0x9F, 0x98, 0x80, 'b'}, 5, 5, {0x3D, 0xD8, 0x00, 0xDE, 'b', 0}, {}},
        {"U+10000", {0xF0, 0x90, 0x80, 0x80, 'b'}, 5, 5, {0x00, 0xD8, 0x00, 0xDC, 'b', 0}, {}},
        {"U+10FFFF", {0xF4, 0x8F, 0xBF, 0xBF, 'b'}, 5, 5, {0xFF, 0xDB, 0xFF, 0xDF, 'b', 0}, {}},
        {"a character cut by the end", {'a', 'b', 0xE4, 0xB8}, 2, 2, {'a', 0, 'b', 0}, {}},
        {"a lead byte last", {'a', 0xC3}, 1, 1, {'a', 0}, {}},
        {"a stray trail byte", {'a', 'b', 0x80, 'c'}, 2, 2, {'a', 0, 'b', 0}, {}},
        {"an overlong form", {'a', 0xE0, 0x80, 0x80, 'b'}, 5, 1, {'a', 0}, {'a', 0, 0, 0, 'b', 0}},
        {"a surrogate", {'a', 0xED, 0xA0, 0x80, 'b'}, 5, 1, {'a', 0}, {'a', 0, 0x00, 0xD8, 'b', 0}},
    };
    for (const a_utf8_kernel& kernel : runnable_kernels<e_utf8_block_reach::text_end>()) {
        const bool lax = kernel.strictness == e_utf8_strictness::lax;
        for (const auto& c : cases) {
            // Alone, and after whole blocks and part of one more.
            for (size_t before : {size_t{0}, kernel.block_input + 3}) {
                const a_kernel_run run = run_kernel(kernel, joined(letters(before), c.text));
                const std::string what = kernel.name + ", " + c.what + " after " + std::to_string(before);
                EXPECT_EQ(run.consumed, before + (lax ? c.lax_consumed : c.strict_consumed)) << what;
                EXPECT_EQ(run.units, joined(letter_units(before), lax && !c.lax_units.empty() ? c.lax_units : c.units))
                    << what;
            }
        }
    }
}

TEST(Utf8BlockKernel, ReadingToTheTextEndDecodesEveryWholeCharacterOfAPartBlockOfAnySize) {
    // Characters of every length with their native UTF-16: the first one of
    // each text starts its first block (a 3-byte one with lead 0xEF, a 4-byte
    // one that may end the text); the rest of the text repeats the first three.
    const struct {
        bytes utf8;
        bytes units;
    } characters[] = {
        {{'a'}, {'a', 0}},
        {{0xC3, 0xA9}, {0xE9, 0x00}},
        {{0xE4, 0xB8, 0xAD}, {0x2D, 0x4E}},
        {{0xEF, 0xBC, 0xA1}, {0x21, 0xFF}},
        {{0xF0, 0x9F, 0x98, 0x80}, {0x3D, 0xD8, 0x00, 0xDE}},
    };
    for (const a_utf8_kernel& kernel : runnable_kernels<e_utf8_block_reach::text_end>()) {
        for (const auto& first : characters) {
            for (size_t length = first.utf8.size(); length < 2 * kernel.block_input; ++length) {
                bytes text = first.utf8;
                bytes units = first.units;
                for (size_t next = 0; text.size() < length; next = (next + 1) % 3) {
                    const auto& c =
                        text.size() + characters[next].utf8.size() <= length ? characters[next] : characters[0];
                    text = joined(text, c.utf8);
                    units = joined(units, c.units);
                }
                const a_kernel_run run = run_kernel(kernel, text);
                const std::string what = kernel.name + ", " + std::to_string(length) + " bytes from " +
                                         std::to_string(first.utf8.size()) + "-byte character";
                EXPECT_EQ(run.consumed, length) << what;
                EXPECT_EQ(run.units, units) << what;
            }
        }
    }
}

TEST(Utf8BlockKernel, BothWidthsStopBeforeTheSameBrokenByteButEachAtItsOwnLastWholeBlock) {
    if (!wide_block_coding_available()) {
        GTEST_SKIP() << "this processor runs no 32-byte blocks";
    }
    const bytes broken_at_40 = joined(joined(letters(40), {0x80}), letters(30));
    const bytes mixed = joined(letters(20), {0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80, 'b', 0xE4, 0xB8});
    for (e_utf8_strictness strictness : {e_utf8_strictness::lax, e_utf8_strictness::strict}) {
        std::vector<a_utf8_kernel> kernels = runnable_kernels<e_utf8_block_reach::whole_blocks>();
        std::erase_if(kernels, [&](const a_utf8_kernel& k) { return k.strictness != strictness; });
        ASSERT_EQ(kernels.size(), 2u);
        EXPECT_EQ(run_kernel(kernels[0], letters(50)).consumed, 48u);
        EXPECT_EQ(run_kernel(kernels[1], letters(50)).consumed, 32u);
        EXPECT_EQ(run_kernel(kernels[0], broken_at_40).consumed, 40u);
        EXPECT_EQ(run_kernel(kernels[1], broken_at_40).consumed, 40u);

        kernels = runnable_kernels<e_utf8_block_reach::text_end>();
        std::erase_if(kernels, [&](const a_utf8_kernel& k) { return k.strictness != strictness; });
        for (const bytes& text : {letters(50), broken_at_40, mixed}) {
            const a_kernel_run narrow = run_kernel(kernels[0], text);
            const a_kernel_run wide = run_kernel(kernels[1], text);
            EXPECT_EQ(narrow.consumed, wide.consumed) << text.size();
            EXPECT_EQ(narrow.units, wide.units) << text.size();
        }
        EXPECT_EQ(run_kernel(kernels[1], broken_at_40).consumed, 40u);
        EXPECT_EQ(run_kernel(kernels[1], mixed).consumed, mixed.size() - 2);
    }
}
