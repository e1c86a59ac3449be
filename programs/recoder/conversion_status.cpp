/*
 * Maps the status a conversion ended with to a message and an exit status; the five stop codes get
 * text and exit 1, every other status gets neither.
 */
#include "conversion_status.h"

#include "convert/conv_ret.h"

const char* conversion_status_message(int32_t status) {
    switch (status) {
        case CONV_ILLEGAL_CHAR:
            return "Illegal character -- translation stopped";
        case CONV_UNMAPPABLE_CHAR:
            return "Unmappable character -- translation stopped";
        case CONV_TRUNCATED_CHAR:
            return "Truncated character -- translation stopped";
        case CONV_FATAL:
            return "Fatal error during conversion";
        case CONV_UNKNOWN_COLLATION:
            return "Unknown collation identifier";
        default:
            return nullptr;
    }
}

int conversion_exit_status(int32_t status) {
    // Every status from CONV_ILLEGAL_CHAR to CONV_UNKNOWN_COLLATION counts as stopped.
    return status >= CONV_ILLEGAL_CHAR && status <= CONV_UNKNOWN_COLLATION ? 1 : 0;
}
