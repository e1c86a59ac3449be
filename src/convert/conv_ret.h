// The result of every conversion routine and the status and option bits that
// every converter keeps.
#pragma once

#include <cstdint>

// Result of a conversion call. Callers that keep the worst result of a
// conversion compare the values as signed numbers and keep the largest.
enum ZOR_CONV_RET : int32_t {
    CONV_OK = 0,                 // all input consumed, nothing waiting to be delivered
    CONV_BUFFER_OVERRUN = 1,     // output space ran out; call again with more
    CONV_ILLEGAL_CHAR = 2,       // stopped at a malformed sequence
    CONV_UNMAPPABLE_CHAR = 3,    // stopped at a character the target cannot represent
    CONV_TRUNCATED_CHAR = 4,     // stopped at a character cut by the end of the input
    CONV_FATAL = 5,              // any other failure
    CONV_UNKNOWN_COLLATION = 6,  // for callers that report results; no converter returns it
};

// Status bits record what a converter met; the same bits as options make it
// stop with CONV_ILLEGAL_CHAR, CONV_UNMAPPABLE_CHAR or CONV_TRUNCATED_CHAR
// instead of substituting.
inline constexpr uint32_t CONV_FLAG_ILLEGAL = 1;
inline constexpr uint32_t CONV_FLAG_UNMAPPABLE = 2;
inline constexpr uint32_t CONV_FLAG_TRUNCATED = 4;
