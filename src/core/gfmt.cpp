// Double to text: the value is scaled to 18 significant decimal digits and an
// exponent, then written in fixed or exponent notation, whichever shows more
// of the digits in the width. Every product and quotient is rounded to double
// as it is formed, so the digits are the same on every platform.
#include "core/gfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/native32.h"

namespace {

// The value is 0.d1d2...dn times 10 to the power exponent (123.0: exponent 3).
struct a_num_info {
    int ndigits;
    int exponent;
};

constexpr int DIGIT_COUNT = 18;
constexpr int HALF_DIGIT_COUNT = 9;

constexpr double ONE = 1.0;
constexpr double TEN = 10.0;
constexpr double HALF = 0.5;
constexpr double HUNDRED_MILLION = 1e8;
constexpr double BILLION = HUNDRED_MILLION * TEN;
constexpr double LARGEST_SCALED = BILLION * HUNDRED_MILLION;

// Writes the nine decimal digits of value, with leading zeros, at out.
void write_nine_digits(uint32_t value, char* out) {
    for (int position = HALF_DIGIT_COUNT - 1; position >= 0; --position) {
        out[position] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Fills digits with the 18 significant digits of x (> 0, finite) and a NUL,
// the first never '0', and sets info's exponent and digit count (trailing
// zeros not counted).
void scale(a_num_info* info, double x, char* digits) {
    double v = x;
    int exponent = HALF_DIGIT_COUNT;
    while (v < ONE) {
        v = v * BILLION;
        exponent -= 9;
    }
    while (v > LARGEST_SCALED) {
        v = v / BILLION;
        exponent += 9;
    }
    while (v >= BILLION) {
        v = v / TEN;
        exponent += 1;
    }
    while (v < HUNDRED_MILLION) {
        v = v * TEN;
        exponent -= 1;
    }

    // v is now in [1e8, 1e9), where a double's step is 2^-26 or more, so the
    // fraction is at most 1 - 2^-26 and low at most 999999985: no carry into high.
    const auto high = static_cast<uint32_t>(v);
    const double fraction = v - static_cast<double>(high);
    uint32_t low = 0;
    if (fraction != 0.0) {
        low = static_cast<uint32_t>(fraction * BILLION + HALF);
    }

    write_nine_digits(high, digits);
    write_nine_digits(low, digits + HALF_DIGIT_COUNT);
    digits[DIGIT_COUNT] = '\0';
    int ndigits = DIGIT_COUNT;
    while (digits[ndigits - 1] == '0') {
        --ndigits;
    }
    info->ndigits = ndigits;
    info->exponent = exponent;
}

// Digits fixed notation can show in width; only meaningful when the
// exponent is not above the width. 0 when none fit.
int numDigsF(a_num_info info, int width) {
    int room;
    if (info.exponent < 0) {
        room = std::max(width + info.exponent - 1, 0);  // '.' and -exponent zeros first
    } else if (info.exponent == width) {
        room = width;  // an integer that fills the width: no '.'
    } else {
        room = width - 1;
    }
    return std::min(info.ndigits, room);
}

// Digits left when the first n (>= 1) digits are kept and rounded: a round-up
// drops trailing '9's (they carry), otherwise trailing '0's go; never below one.
int round_simulate(a_num_info info, const char* digits, int n) {
    const bool rounds_up = n < info.ndigits && digits[n] >= '5';
    const char trailing = rounds_up ? '9' : '0';
    int kept = n;
    while (kept > 1 && digits[kept - 1] == trailing) {
        --kept;
    }
    return kept;
}

// Characters of the exponent part for the decimal exponent e: 'E', a '-'
// when negative, and its one to three digits.
int exponent_part_length(int e) {
    const int magnitude = e < 0 ? -e : e;
    const int digit_count = magnitude < 10 ? 1 : (magnitude < 100 ? 2 : 3);
    return 1 + (e < 0 ? 1 : 0) + digit_count;
}

// Digits exponent notation can show in width after its rounding; 0 when none.
int numDigsE(a_num_info info, const char* digits, int width) {
    const int n = std::min(info.ndigits, width - 1 - exponent_part_length(info.exponent - 1));
    if (n < 1) {
        return 0;
    }
    return round_simulate(info, digits, n);
}

// Rounds the digits in place to n (>= 1) digits: a first dropped digit of '5'
// or more raises the last kept digit that is not '9' and drops those after it;
// all '9's become "1" with the exponent one higher. Otherwise trailing '0's
// are dropped, never below one digit.
void round_digits(char* digits, a_num_info* info, int n) {
    if (n < info->ndigits && digits[n] >= '5') {
        int last = n - 1;
        while (last >= 0 && digits[last] == '9') {
            --last;
        }
        if (last < 0) {
            digits[0] = '1';
            info->ndigits = 1;
            info->exponent += 1;
        } else {
            digits[last] = static_cast<char>(digits[last] + 1);
            info->ndigits = last + 1;
        }
        return;
    }
    int kept = std::min(n, info->ndigits);
    while (kept > 1 && digits[kept - 1] == '0') {
        --kept;
    }
    info->ndigits = kept;
}

// Writes the digits in fixed notation («.05», «123.45», «1200») and returns the
// count written.
int f_formats(char* out, const char* digits, a_num_info info) {
    int written = 0;
    if (info.exponent < 0) {
        out[written++] = '.';
        for (int zero = 0; zero < -info.exponent; ++zero) {
            out[written++] = '0';
        }
        std::memcpy(out + written, digits, static_cast<size_t>(info.ndigits));
        return written + info.ndigits;
    }
    for (int position = 0; position < info.exponent; ++position) {
        out[written++] = position < info.ndigits ? digits[position] : '0';
    }
    if (info.ndigits > info.exponent) {
        out[written++] = '.';
        const int fraction_digits = info.ndigits - info.exponent;
        std::memcpy(out + written, digits + info.exponent, static_cast<size_t>(fraction_digits));
        written += fraction_digits;
    }
    return written;
}

// Rounds to n digits and writes fixed notation; 0 when the rounding carried
// the exponent above the width.
int write_fixed(char* out, char* digits, a_num_info info, int width, int n) {
    round_digits(digits, &info, n);
    if (info.exponent > width) {
        return 0;
    }
    return f_formats(out, digits, info);
}

// Writes exponent notation («1.2E5», «1.E25»), rounding until the digits, the
// '.' and the exponent part fit in width. Returns the count written, 0 when
// they cannot fit.
int write_exponent(char* out, char* digits, a_num_info info, int width) {
    char exponent_text[12];
    int room = 0;
    const auto measure = [&] {
        i32toa(info.exponent - 1, exponent_text, 10);
        room = width - (1 + static_cast<int>(std::strlen(exponent_text)));
    };
    measure();
    if (room < 2) {
        return 0;
    }
    while (info.ndigits + 1 > room) {
        round_digits(digits, &info, room - 1);
        measure();
        if (room < 2) {
            return 0;
        }
    }

    int written = 0;
    out[written++] = digits[0];
    out[written++] = '.';
    std::memcpy(out + written, digits + 1, static_cast<size_t>(info.ndigits - 1));
    written += info.ndigits - 1;
    out[written++] = 'E';
    const size_t exponent_length = std::strlen(exponent_text);
    std::memcpy(out + written, exponent_text, exponent_length);
    return written + static_cast<int>(exponent_length);
}

// Writes the magnitude x (> 0) in width; the count written or 0.
int format_magnitude(double x, char* out, int width) {
    if (std::isinf(x)) {
        return 0;
    }
    a_num_info info{};
    char digits[DIGIT_COUNT + 1];
    scale(&info, x, digits);

    const int exponent_digits = numDigsE(info, digits, width);
    if (info.exponent > width) {
        return exponent_digits > 0 ? write_exponent(out, digits, info, width) : 0;
    }
    const int fixed_digits = numDigsF(info, width);
    if (fixed_digits < exponent_digits) {
        return write_exponent(out, digits, info, width);
    }
    if (fixed_digits == 0) {
        return 0;
    }
    return write_fixed(out, digits, info, width, fixed_digits);
}

}  // namespace

int gfmt(double x, char* out, int width) {
    if (width <= 0 || std::isnan(x)) {
        return 0;
    }
    if (x == 0.0) {
        out[0] = '0';
        return 1;
    }
    if (x > 0.0) {
        return format_magnitude(x, out, width);
    }
    out[0] = '-';
    if (width == 1) {
        return 0;
    }
    const int written = format_magnitude(-x, out + 1, width - 1);
    return written == 0 ? 0 : written + 1;
}
