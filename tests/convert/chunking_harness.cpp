/*
 * Converts each case twice and compares the results: first in one flushing call with plenty of
 * output room, then in two pieces under every plan of split point, output size, address parity and
 * flush placement. Pieces go through the shared checked feed_piece, and this file adds the plan to
 * each breach message. Each run builds a fresh converter with the case's options and a fresh pivot
 * buffer, so no state passes between runs.
 */
#include "chunking_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>

namespace {

// Output sizes run from 1 up to this. With 8 layouts and an input of n bytes a case makes
// (n+1)*9*8 runs, for example 288 for 3 bytes.
constexpr size_t MAX_OUTPUT_SIZE = 9;

std::string describe(const a_chunking_plan& plan) {
    char text[160];
    std::snprintf(text, sizeof text, "split %zu, output size %zu, %s input, %s output, flush %s", plan.split,
                  plan.output_size, plan.odd_input ? "odd" : "even", plan.odd_output ? "odd" : "even",
                  plan.flush_with_last_piece ? "with the last piece" : "in an empty call");
    return text;
}

// Feeds one piece with the plan's output size and addresses, recording a test
// failure for a breach of the contract. Returns false when the conversion ended.
bool feed_piece(CharsetConverterBase& converter, PivotBuffer& pivot, const unsigned char* piece, size_t piece_size,
                unsigned flush, const a_chunking_plan& plan, a_conversion_outcome& outcome) {
    a_piece_layout layout;
    layout.next_output_size = [&plan] { return plan.output_size; };
    layout.odd_input = plan.odd_input;
    layout.odd_output = plan.odd_output;
    std::string breach;
    bool going = feed_piece(converter, pivot, piece, piece_size, flush, layout, outcome, breach);
    if (!breach.empty()) {
        ADD_FAILURE() << breach << " (" << describe(plan) << ")";
    }
    return going;
}

std::unique_ptr<CharsetConverterBase> make_converter(const a_chunking_case& c) {
    std::unique_ptr<CharsetConverterBase> converter = c.make();
    // The case's options are set on each new converter, and Reset is called before the first
    // conversion.
    converter->options = c.options;
    converter->Reset();
    return converter;
}

}  // namespace

a_single_call convert_call(CharsetConverterBase& converter, PivotBuffer& pivot, const std::vector<unsigned char>& input,
                           size_t output_size, unsigned flush, bool odd_input, bool odd_output) {
    size_t input_offset = odd_input ? 1 : 0;
    // The copy goes into a fresh block, one byte in when an odd address is asked for.
    std::unique_ptr<unsigned char[]> input_block(new unsigned char[input_offset + input.size()]);
    unsigned char* input_start = input_block.get() + input_offset;
    // memcpy is skipped for empty input, whose data() may be null.
    if (!input.empty()) {
        std::memcpy(input_start, input.data(), input.size());
    }
    size_t output_offset = odd_output ? 1 : 0;
    std::unique_ptr<unsigned char[]> output_block(new unsigned char[output_offset + output_size]);
    unsigned char* output_start = output_block.get() + output_offset;

    void* out = output_start;
    const void* in = input_start;
    a_single_call call;
    call.result =
        converter.ContinueConvert(pivot, &out, output_start + output_size, &in, input_start + input.size(), flush);
    // Only the bytes between the window's start and the returned cursor are kept; the rest of the
    // block is never read.
    call.output.assign(output_start, static_cast<unsigned char*>(out));
    call.consumed = static_cast<size_t>(static_cast<const unsigned char*>(in) - input_start);
    return call;
}

a_conversion_outcome convert_in_one_call(const a_chunking_case& c) {
    std::unique_ptr<CharsetConverterBase> converter = make_converter(c);
    PivotBuffer pivot;
    // Eight output bytes per input byte plus 64, so a 10-byte input gets 144 bytes.
    std::vector<unsigned char> output(c.input.size() * 8 + 64);
    void* out = output.data();
    const void* in = c.input.data();
    ZOR_CONV_RET result =
        converter->ContinueConvert(pivot, &out, output.data() + output.size(), &in, c.input.data() + c.input.size(), 1);
    EXPECT_NE(result, CONV_BUFFER_OVERRUN) << c.name << ": one call with room to spare did not finish";
    a_conversion_outcome outcome;
    outcome.output.assign(output.data(), static_cast<unsigned char*>(out));
    outcome.result = result;
    outcome.status = converter->status;
    return outcome;
}

a_conversion_outcome convert(std::unique_ptr<CharsetConverterBase> (*make)(), const std::vector<unsigned char>& input,
                             uint32_t options) {
    return convert_in_one_call({"", make, input, options});
}

a_conversion_outcome convert_in_one_call_before(const a_chunking_case& c, const std::vector<unsigned char>& after) {
    std::unique_ptr<CharsetConverterBase> converter = make_converter(c);
    PivotBuffer pivot;
    const size_t size = c.input.size();
    // The input and after share one allocation, but the end pointer passed stops at the input, so
    // after can be reached only by reading past that end.
    std::unique_ptr<unsigned char[]> input(new unsigned char[size + after.size()]);
    if (size != 0) {
        std::memcpy(input.get(), c.input.data(), size);
    }
    if (!after.empty()) {
        std::memcpy(input.get() + size, after.data(), after.size());
    }
    std::vector<unsigned char> output(size * 8 + 64);
    void* out = output.data();
    const void* in = input.get();
    ZOR_CONV_RET result =
        converter->ContinueConvert(pivot, &out, output.data() + output.size(), &in, input.get() + size, 1);
    EXPECT_NE(result, CONV_BUFFER_OVERRUN) << c.name << ": one call with room to spare did not finish";
    EXPECT_EQ(static_cast<const unsigned char*>(in) - input.get(), static_cast<ptrdiff_t>(size))
        << c.name << ": consumed other than the whole input";
    a_conversion_outcome outcome;
    outcome.output.assign(output.data(), static_cast<unsigned char*>(out));
    outcome.result = result;
    outcome.status = converter->status;
    return outcome;
}

a_conversion_outcome convert_in_pieces(const a_chunking_case& c, const a_chunking_plan& plan) {
    std::unique_ptr<CharsetConverterBase> converter = make_converter(c);
    PivotBuffer pivot;
    a_conversion_outcome outcome;
    const unsigned char* input = c.input.data();
    // A split past the end is clamped: split 5 on a 3-byte input makes the second piece empty.
    size_t split = plan.split < c.input.size() ? plan.split : c.input.size();
    // The && stops at the first piece that ends the conversion, so later pieces and the flush are
    // not fed.
    bool going = feed_piece(*converter, pivot, input, split, 0, plan, outcome) &&
                 feed_piece(*converter, pivot, input + split, c.input.size() - split,
                            plan.flush_with_last_piece ? 1 : 0, plan, outcome);
    // The separate flush is an empty call on a null piece, made only when both pieces were
    // consumed.
    if (going && !plan.flush_with_last_piece) {
        feed_piece(*converter, pivot, nullptr, 0, 1, plan, outcome);
    }
    // outcome.result stays CONV_OK unless a piece ended the conversion; the status is read after
    // the last call.
    outcome.status = converter->status;
    return outcome;
}

void expect_chunking_invariant(const a_chunking_case& c) {
    const a_conversion_outcome expected = convert_in_one_call(c);
    a_chunking_plan plan;
    for (plan.split = 0; plan.split <= c.input.size(); ++plan.split) {
        for (plan.output_size = 1; plan.output_size <= MAX_OUTPUT_SIZE; ++plan.output_size) {
            // Bit 0 gives odd input and bit 1 odd output, and a clear bit 2 flushes with the last
            // piece.
            for (int layout = 0; layout < 8; ++layout) {
                plan.odd_input = (layout & 1) != 0;
                plan.odd_output = (layout & 2) != 0;
                plan.flush_with_last_piece = (layout & 4) == 0;
                a_conversion_outcome got = convert_in_pieces(c, plan);
                if (!(got == expected)) {
                    ADD_FAILURE() << c.name << ": " << describe(plan) << "\n  pieces:   " << got
                                  << "\n  one call: " << expected;
                    // Stops at the first differing plan, so one broken case yields one failure.
                    return;
                }
            }
        }
    }
}
