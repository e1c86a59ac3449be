/*
 * Runs the checked loop that feeds one input piece to a converter. The piece is copied to the end
 * of its own allocation. Each call gets a freshly allocated output window filled with GUARD_BYTE,
 * with guard bytes on both sides. After each call the cursors are checked, then both guards, and
 * only then are the produced bytes appended. A breach ends the piece through breached, which
 * records the message and sets outcome.result to CONV_FATAL.
 */
#include "conversion_in_chunks.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Guard bytes on each side of a window; with an odd window the leading gap is 17 bytes.
constexpr size_t GUARD_SIZE = 16;
// Far more calls than any piece needs; more means a converter that loops.
constexpr unsigned CALL_LIMIT = 100000;

bool breached(a_conversion_outcome& outcome, std::string& breach, std::string what) {
    breach = std::move(what);
    outcome.result = CONV_FATAL;
    // Returns false so that the caller can end the piece with a single return.
    return false;
}

}  // namespace

bool operator==(const a_conversion_outcome& a, const a_conversion_outcome& b) {
    return a.output == b.output && a.result == b.result && a.status == b.status;
}

std::ostream& operator<<(std::ostream& os, const a_conversion_outcome& outcome) {
    return os << "{output " << hex_bytes(outcome.output) << ", result " << static_cast<int>(outcome.result)
              << ", status " << outcome.status << "}";
}

std::string hex_bytes(const std::vector<unsigned char>& bytes) {
    std::string text;
    char pair[4];
    for (unsigned char byte : bytes) {
        // pair fits a space, two hex digits and the terminating NUL, so {0x0A, 0xFF} becomes "0A
        // FF".
        std::snprintf(pair, sizeof pair, text.empty() ? "%02X" : " %02X", byte);
        text += pair;
    }
    return text.empty() ? "(none)" : text;
}

bool feed_piece(CharsetConverterBase& converter, PivotBuffer& pivot, const unsigned char* piece, size_t piece_size,
                unsigned flush, const a_piece_layout& layout, a_conversion_outcome& outcome, std::string& breach) {
    // The piece sits at the end of its own block, so reading past it is caught
    // by the address sanitizer.
    size_t input_offset = layout.odd_input ? 1 : 0;
    std::unique_ptr<unsigned char[]> input_block(new unsigned char[input_offset + piece_size]);
    unsigned char* input_start = input_block.get() + input_offset;
    if (piece_size > 0) {
        std::memcpy(input_start, piece, piece_size);
    }
    const unsigned char* input_end = input_start + piece_size;
    const unsigned char* position = input_start;

    // Guard bytes on both sides of every window; the one before it keeps the
    // window's start as even or odd as asked.
    size_t output_offset = GUARD_SIZE + (layout.odd_output ? 1 : 0);
    for (unsigned calls = 0; calls < CALL_LIMIT; ++calls) {
        size_t output_size = layout.next_output_size();
        size_t block_size = output_offset + output_size + GUARD_SIZE;
        // Each call gets a new block refilled with GUARD_BYTE, so its stray writes show against
        // fresh guards.
        std::unique_ptr<unsigned char[]> output_block(new unsigned char[block_size]);
        std::memset(output_block.get(), GUARD_BYTE, block_size);
        unsigned char* output_start = output_block.get() + output_offset;
        unsigned char* output_end = output_start + output_size;

        void* out = output_start;
        const void* in = position;
        ZOR_CONV_RET result = converter.ContinueConvert(pivot, &out, output_end, &in, input_end, flush);
        auto* produced_end = static_cast<unsigned char*>(out);
        const auto* consumed_end = static_cast<const unsigned char*>(in);
        // The cursors are checked first, so the guard scan and the appended range can rely on each
        // cursor lying inside its window.
        if (produced_end < output_start || produced_end > output_end || consumed_end < position ||
            consumed_end > input_end) {
            return breached(outcome, breach, "cursor outside its window");
        }
        for (unsigned char* guard = output_end; guard < output_end + GUARD_SIZE; ++guard) {
            if (*guard != GUARD_BYTE) {
                return breached(outcome, breach, "wrote past out_end");
            }
        }
        for (unsigned char* guard = output_block.get(); guard < output_start; ++guard) {
            if (*guard != GUARD_BYTE) {
                return breached(outcome, breach, "wrote before out");
            }
        }
        outcome.output.insert(outcome.output.end(), output_start, produced_end);
        // Progress is judged before position moves on; either produced output or consumed input
        // counts.
        bool progress = produced_end > output_start || consumed_end > position;
        position = consumed_end;
        // CONV_OK with no progress is accepted, as for an empty piece that needs nothing more.
        if (result == CONV_OK) {
            if (position != input_end) {
                return breached(outcome, breach,
                                "CONV_OK with " + std::to_string(input_end - position) + " bytes not consumed");
            }
            return true;
        }
        if (result != CONV_BUFFER_OVERRUN) {
            outcome.result = result;
            return false;
        }
        // Each CONV_BUFFER_OVERRUN must have moved a cursor; a call that moved neither is reported
        // at once.
        if (!progress) {
            return breached(outcome, breach, "CONV_BUFFER_OVERRUN without progress");
        }
    }
    // Reached only when CALL_LIMIT calls each made progress without finishing the piece.
    return breached(outcome, breach, "no end after " + std::to_string(CALL_LIMIT) + " calls");
}
