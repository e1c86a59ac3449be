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

constexpr int kDigitCount = 18;
constexpr int kHalfDigitCount = 9;

constexpr double kOne = 1.0;
constexpr double kTen = 10.0;
constexpr double kHalf = 0.5;
constexpr double kHundredMillion = 1e8;
constexpr double kBillion = kHundredMillion * kTen;
constexpr double kLargestScaled = kBillion * kHundredMillion;

// Writes the nine decimal digits of value, with leading zeros, at out.
void write_nine_digits(uint32_t value, char* out) {
    for (int position = kHalfDigitCount - 1; position >= 0; --position) {
        out[position] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Fills digits with the 18 significant digits of x (> 0, finite) and a NUL,
// the first never '0', and sets info's exponent and digit count (trailing
// zeros not counted).
void scale(a_num_info* info, double x, char* digits) {
    double v = x;
    int exponent = kHalfDigitCount;
    while (v < kOne) {
        v = v * kBillion;
        exponent -= 9;
    }
    while (v > kLargestScaled) {
        v = v / kBillion;
        exponent += 9;
    }
    while (v >= kBillion) {
        v = v / kTen;
        exponent += 1;
    }
    while (v < kHundredMillion) {
        v = v * kTen;
        exponent -= 1;
    }

    // v is now in [1e8, 1e9), where a double's step is 2^-26 or more, so the
    // fraction is at most 1 - 2^-26 and low at most 999999985: no carry into high.
    const auto high = static_cast<uint32_t>(v);
    const double fraction = v - static_cast<double>(high);
    uint32_t low = 0;
    if (fraction != 0.0) {
        low = static_cast<uint32_t>(fraction * kBillion + kHalf);
    }

    write_nine_digits(high, digits);
    write_nine_digits(low, digits + kHalfDigitCount);
    digits[kDigitCount] = '\0';
    int ndigits = kDigitCount;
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
int roundSimulate(a_num_info info, const char* digits, int n) {
    const bool roundsUp = n < info.ndigits && digits[n] >= '5';
    const char trailing = roundsUp ? '9' : '0';
    int kept = n;
    while (kept > 1 && digits[kept - 1] == trailing) {
        --kept;
    }
    return kept;
}

// Characters of the exponent part for the decimal exponent e: 'E', a '-'
// when negative, and its one to three digits.
int exponentPartLength(int e) {
    const int magnitude = e < 0 ? -e : e;
    const int digitCount = magnitude < 10 ? 1 : (magnitude < 100 ? 2 : 3);
    return 1 + (e < 0 ? 1 : 0) + digitCount;
}

// Digits exponent notation can show in width after its rounding; 0 when none.
int numDigsE(a_num_info info, const char* digits, int width) {
    const int n = std::min(info.ndigits, width - 1 - exponentPartLength(info.exponent - 1));
    if (n < 1) {
        return 0;
    }
    return roundSimulate(info, digits, n);
}

// Rounds the digits in place to n (>= 1) digits: a first dropped digit of '5'
// or more raises the last kept digit that is not '9' and drops those after it;
// all '9's become "1" with the exponent one higher. Otherwise trailing '0's
// are dropped, never below one digit.
void roundDigits(char* digits, a_num_info* info, int n) {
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
        const int fractionDigits = info.ndigits - info.exponent;
        std::memcpy(out + written, digits + info.exponent, static_cast<size_t>(fractionDigits));
        written += fractionDigits;
    }
    return written;
}

// Rounds to n digits and writes fixed notation; 0 when the rounding carried
// the exponent above the width.
int writeFixed(char* out, char* digits, a_num_info info, int width, int n) {
    roundDigits(digits, &info, n);
    if (info.exponent > width) {
        return 0;
    }
    return f_formats(out, digits, info);
}

// Writes exponent notation («1.2E5», «1.E25»), rounding until the digits, the
// '.' and the exponent part fit in width. Returns the count written, 0 when
// they cannot fit.
int writeExponent(char* out, char* digits, a_num_info info, int width) {
    char exponentText[12];
    int room = 0;
    const auto measure = [&] {
        i32toa(info.exponent - 1, exponentText, 10);
        room = width - (1 + static_cast<int>(std::strlen(exponentText)));
    };
    measure();
    if (room < 2) {
        return 0;
    }
    while (info.ndigits + 1 > room) {
        roundDigits(digits, &info, room - 1);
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
    const size_t exponentLength = std::strlen(exponentText);
    std::memcpy(out + written, exponentText, exponentLength);
    return written + static_cast<int>(exponentLength);
}

// Writes the magnitude x (> 0) in width; the count written or 0.
int formatMagnitude(double x, char* out, int width) {
    if (std::isinf(x)) {
        return 0;
    }
    a_num_info info{};
    char digits[kDigitCount + 1];
    scale(&info, x, digits);

    const int exponentDigits = numDigsE(info, digits, width);
    if (info.exponent > width) {
        return exponentDigits > 0 ? writeExponent(out, digits, info, width) : 0;
    }
    const int fixedDigits = numDigsF(info, width);
    if (fixedDigits < exponentDigits) {
        return writeExponent(out, digits, info, width);
    }
    if (fixedDigits == 0) {
        return 0;
    }
    return writeFixed(out, digits, info, width, fixedDigits);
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
        return formatMagnitude(x, out, width);
    }
    out[0] = '-';
    if (width == 1) {
        return 0;
    }
    const int written = formatMagnitude(-x, out + 1, width - 1);
    return written == 0 ? 0 : written + 1;
}
