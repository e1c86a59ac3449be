// Chunking invariance: a converter must give the same bytes, result and status
// bits however its input is cut into pieces and however little output space
// each call offers, at odd and even addresses alike. The harness converts an
// input once in one call with room to spare, then again for every split point,
// every output size from 1 to 9 bytes, odd and even input and output addresses,
// and with the flush either on the last piece or in a separate empty call, and
// compares. It also checks the contract on every call: nothing written outside
// [out, out_end), cursors only move forward within their windows, CONV_OK only
// when the whole piece was consumed, CONV_BUFFER_OVERRUN only after progress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion_in_chunks.h"
#include "convert/csconv.h"

// One converter and one input. `make` builds a fresh converter for every run.
struct a_chunking_case {
    std::string name;
    std::function<std::unique_ptr<CharsetConverterBase>()> make;
    std::vector<unsigned char> input;
    uint32_t options = 0;
};

// How a run cuts the conversion into calls.
struct a_chunking_plan {
    size_t split = 0;                   // the first piece is input[0, split), the second the rest
    size_t output_size = 1;             // output space offered to each call
    bool odd_input = false;             // pieces start at odd addresses
    bool odd_output = false;            // output windows start at odd addresses
    bool flush_with_last_piece = true;  // else an empty call flushes afterwards
};

// Converts the whole input in one flushing call with room to spare. Records a
// test failure when that call does not finish (CONV_BUFFER_OVERRUN).
a_conversion_outcome convert_in_one_call(const a_chunking_case& c);

// convert_in_one_call for the input converted by a fresh converter from `make`
// under the options.
a_conversion_outcome convert(std::unique_ptr<CharsetConverterBase> (*make)(), const std::vector<unsigned char>& input,
                             uint32_t options = 0);

// The same one call over the input placed at the start of an allocation of
// exactly its size plus `after`: bytes past the end of the input, which the
// conversion must neither consume nor let into its output. With `after` empty,
// a read past the input is a read past the allocation, which the sanitizer
// build reports. Records a test failure when the call does not finish or does
// not consume exactly the input.
a_conversion_outcome convert_in_one_call_before(const a_chunking_case& c, const std::vector<unsigned char>& after);

// Converts the input as the plan says, calling again while the result is
// CONV_BUFFER_OVERRUN and stopping at a stop code. Records a test failure for
// every breach of the contract.
a_conversion_outcome convert_in_pieces(const a_chunking_case& c, const a_chunking_plan& plan);

// Runs every plan against the one-call conversion and records a test failure
// (naming the case and the plan) at the first difference.
void expect_chunking_invariant(const a_chunking_case& c);

// One ContinueConvert call over a copy of `input` with `output_size` bytes of
// output space, each at an even or odd address as asked: the result, the bytes
// produced and the count of input bytes consumed.
struct a_single_call {
    ZOR_CONV_RET result = CONV_OK;
    std::vector<unsigned char> output;
    size_t consumed = 0;
};
a_single_call convert_call(CharsetConverterBase& converter, PivotBuffer& pivot, const std::vector<unsigned char>& input,
                           size_t output_size, unsigned flush, bool odd_input = false, bool odd_output = false);
