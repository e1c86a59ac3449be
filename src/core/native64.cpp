// 64-bit integer text; also holds the digit loop and sign handling shared with
// the 32-bit forms.
#include "core/native64.h"

#include <cerrno>
#include <limits>
#include <type_traits>

namespace {

constexpr char DIGIT_CHARS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int MIN_RADIX = 2;
constexpr int MAX_RADIX = 36;
// Equal to MAX_RADIX, so it is >= every valid radix, and the digit loop in parse_magnitude stops
// at any byte that is not a digit, the terminating NUL included.
constexpr int NOT_A_DIGIT = MAX_RADIX;

bool radix_is_valid(int radix) { return radix >= MIN_RADIX && radix <= MAX_RADIX; }

// Writes value's digits in radix (already checked) and a NUL at out.
void write_digits(uint64_t value, char* out, int radix) {
    // 64 bytes hold the longest text, UINT64_MAX in radix 2; digits come out least significant
    // first into scratch and are copied out in reverse.
    char scratch[64];
    int count = 0;
    const auto divisor = static_cast<uint64_t>(radix);
    // A do-while, so that 0 still yields one digit, "0".
    do {
        scratch[count++] = DIGIT_CHARS[value % divisor];
        value /= divisor;
    } while (value != 0);
    while (count > 0) {
        *out++ = scratch[--count];
    }
    *out = '\0';
}

// Value of c as a digit: '0'..'9' are 0..9, ASCII letters of either case
// 10..35; any other byte is not a digit in any radix.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return NOT_A_DIGIT;
}

void store_end(char** end, const char* position) {
    if (end != nullptr) {
        *end = const_cast<char*>(position);
    }
}

}  // namespace

namespace number_text_detail {

template <typename Unsigned>
Unsigned parse_magnitude(const char* text, char** end, int radix, bool minus_allowed, bool* negative) {
    const char* cursor = text;
    *negative = false;
    if (*cursor == '+') {
        ++cursor;
    } else if (minus_allowed && *cursor == '-') {
        *negative = true;
        ++cursor;
    }

    // Radix 0 chooses from the prefix: "0x1f" reads in radix 16 with the cursor at '1', "017" in
    // radix 8 with the cursor at '1', so "09" stops at '9' and gives 0.
    if (radix == 0) {
        if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
            radix = 16;
            cursor += 2;
        } else if (cursor[0] == '0') {
            radix = 8;
            cursor += 1;
        } else {
            radix = 10;
        }
    } else if (!radix_is_valid(radix)) {
        // The sign was consumed before the radix was checked, so with a bad radix *end points just
        // past any sign.
        errno = EINVAL;
        store_end(end, cursor);
        return 0;
    }

    Unsigned value = 0;
    for (;; ++cursor) {
        const int digit = digit_value(*cursor);
        if (digit >= radix) {
            break;
        }
        // Multiply and add are each checked; for uint32_t, "4294967296" reaches 429496729, then
        // 4294967290 + 6 overflows, giving 0xFFFFFFFF with *end at that last '6'.
        Unsigned next;
        if (__builtin_mul_overflow(value, static_cast<Unsigned>(radix), &next) ||
            __builtin_add_overflow(next, static_cast<Unsigned>(digit), &next)) {
            errno = ERANGE;
            store_end(end, cursor);
            return std::numeric_limits<Unsigned>::max();
        }
        value = next;
    }
    store_end(end, cursor);
    return value;
}

template <typename Signed>
Signed parse_signed(const char* text, char** end, int radix) {
    using Unsigned = std::make_unsigned_t<Signed>;
    // For int32_t this is 2147483647; a negative number may reach one more, 2147483648, the
    // magnitude of INT32_MIN.
    constexpr auto LARGEST_POSITIVE = static_cast<Unsigned>(std::numeric_limits<Signed>::max());
    bool negative = false;
    // An overflowed magnitude arrives as the all-ones value and is clamped below as well; a bad
    // radix arrives as 0 and is returned as 0.
    const Unsigned magnitude = parse_magnitude<Unsigned>(text, end, radix, true, &negative);
    if (!negative) {
        if (magnitude > LARGEST_POSITIVE) {
            errno = ERANGE;
            return std::numeric_limits<Signed>::max();
        }
        return static_cast<Signed>(magnitude);
    }
    if (magnitude > LARGEST_POSITIVE + 1) {
        errno = ERANGE;
        return std::numeric_limits<Signed>::min();
    }
    // Negating in the unsigned type avoids signed overflow: 2147483648 becomes 0x80000000, which
    // converts to INT32_MIN.
    return static_cast<Signed>(static_cast<Unsigned>(0 - magnitude));
}

// The templates are defined only here, so these explicit instantiations supply the four forms the
// header declares.
template uint32_t parse_magnitude<uint32_t>(const char*, char**, int, bool, bool*);
template uint64_t parse_magnitude<uint64_t>(const char*, char**, int, bool, bool*);
template int32_t parse_signed<int32_t>(const char*, char**, int);
template int64_t parse_signed<int64_t>(const char*, char**, int);

}  // namespace number_text_detail

char* u64toa(uint64_t value, char* buf, int radix) {
    if (!radix_is_valid(radix)) {
        buf[0] = '\0';
        return buf;
    }
    write_digits(value, buf, radix);
    return buf;
}

char* i64toa(int64_t value, char* buf, int radix) {
    if (radix == 10 && value < 0) {
        buf[0] = '-';
        // 0 minus the unsigned value gives the magnitude even for INT64_MIN, whose negation as
        // int64_t would overflow.
        write_digits(0 - static_cast<uint64_t>(value), buf + 1, radix);
        return buf;
    }
    // Other radices print the two's-complement bits: -1 in radix 16 is sixteen 'f'.
    return u64toa(static_cast<uint64_t>(value), buf, radix);
}

uint64_t strtou64(const char* text, char** end, int radix) {
    bool negative = false;
    return number_text_detail::parse_magnitude<uint64_t>(text, end, radix, false, &negative);
}

int64_t strtoi64(const char* text, char** end, int radix) {
    return number_text_detail::parse_signed<int64_t>(text, end, radix);
}
