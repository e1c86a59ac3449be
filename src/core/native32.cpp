// 32-bit integer text: the 64-bit writers and the shared parse, held to 32 bits.
#include "core/native32.h"

#include "core/native64.h"

char* i32toa(int32_t value, char* buf, int radix) {
    if (radix == 10) {
        return i64toa(value, buf, radix);
    }
    return u64toa(static_cast<uint32_t>(value), buf, radix);
}

char* u32toa(uint32_t value, char* buf, int radix) { return u64toa(value, buf, radix); }

uint32_t strtou32(const char* text, char** end, int radix) {
    bool negative = false;
    return number_text_detail::parse_magnitude<uint32_t>(text, end, radix, false, &negative);
}

int32_t strtoi32(const char* text, char** end, int radix) {
    return number_text_detail::parse_signed<int32_t>(text, end, radix);
}
