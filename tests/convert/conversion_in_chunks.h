// Feeding a converter one piece of input at a time under the contract's eye,
// without a test framework, so that the unit tests' chunking harness and the
// converter fuzz target share one checked loop. Every call gets its own output
// window with guard bytes before and after it; the loop checks that nothing is
// written outside the window, that cursors only move forward within their
// windows, that CONV_OK comes only when the piece was consumed and that
// CONV_BUFFER_OVERRUN comes only after progress.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "convert/csconv.h"

// The byte that fills output space no call may write, so that a stray write shows.
constexpr unsigned char GUARD_BYTE = 0xA5;

// What a conversion delivered: every byte produced, the last result (CONV_OK
// or the stop code that ended it) and the converter's status bits.
struct a_conversion_outcome {
    std::vector<unsigned char> output;
    ZOR_CONV_RET result = CONV_OK;
    uint32_t status = 0;
};

bool operator==(const a_conversion_outcome& a, const a_conversion_outcome& b);
std::ostream& operator<<(std::ostream& os, const a_conversion_outcome& outcome);

// How the calls for one piece are laid out: the output space each call gets
// (asked anew before every call, at least 1) and whether the piece and the
// output windows start at odd addresses.
struct a_piece_layout {
    std::function<size_t()> next_output_size;
    bool odd_input = false;
    bool odd_output = false;
};

// Feeds [piece, piece + piece_size) to the converter, calling again while the
// result is CONV_BUFFER_OVERRUN, and appends what each call produced to
// outcome.output. Returns true when the piece was consumed (CONV_OK); false
// when a stop code ended the conversion (outcome.result holds it) or the
// contract was breached (outcome.result CONV_FATAL, breach says how).
bool feed_piece(CharsetConverterBase& converter, PivotBuffer& pivot, const unsigned char* piece, size_t piece_size,
                unsigned flush, const a_piece_layout& layout, a_conversion_outcome& outcome, std::string& breach);

// Bytes written as hexadecimal pairs, for messages.
std::string hex_bytes(const std::vector<unsigned char>& bytes);
