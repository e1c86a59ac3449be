// Double to text: digits, notation choice, rounding and the width limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "core/gfmt.h"

namespace {

struct GfmtCase {
    double value;
    int width;
    const char* expected;  // "" when the value cannot be shown (result 0)
};

// Formats into a guarded buffer; fails when a character lands at or past the width.
std::string format(double value, int width) {
    char out[64];
    std::memset(out, '#', sizeof out);
    const int written = gfmt(value, out, width);
    EXPECT_GE(written, 0);
    EXPECT_LE(written, width < 0 ? 0 : width);
    for (size_t i = static_cast<size_t>(width < 0 ? 0 : width); i < sizeof out; ++i) {
        EXPECT_EQ(out[i], '#') << "wrote past the width " << width << " at " << i;
    }
    return std::string(out, static_cast<size_t>(written));
}

void check(const GfmtCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(format(c.value, c.width), c.expected) << c.value << " in width " << c.width;
    }
}

TEST(Gfmt, ShowsAsManyDigitsAsTheWidthHoldsInFixedNotation) {
    const GfmtCase cases[] = {
        {0.5, 39, ".5"},
        {123.45, 39, "123.45"},
        {100.0, 39, "100"},
        {-2.0, 39, "-2"},
        {1e20, 39, "100000000000000000000"},
        {0.0009765625, 39, ".0009765625"},
        {1234.5, 8, "1234.5"},
        {0.1, 39, ".1"},
        // 1/3 scales to 333333333.33333331 (step 2^-24): low = 333333313.
        {1.0 / 3.0, 39, ".333333333333333313"},
        // 2^70 = 1180591620717411303424: one division by 1e9 and three by 10, each
        // rounded, leave 118059162.0717411488 (a multiple of 2^-26), so the 18 digits
        // end in ...149 and the integer part is padded with '0'.
        {1180591620717411303424.0, 39, "1180591620717411490000"},
        {-1e-5, 39, "-.00001"},
    };
    check(cases, std::size(cases));
}

TEST(Gfmt, RoundsTheDigitTextHalfUpToFitTheWidth) {
    const GfmtCase cases[] = {
        {0.125, 3, ".13"},                           // exactly half: the digit string rounds up
        {2.0 / 3.0, 5, ".6667"}, {0.0999, 3, ".1"},  // the carry moves the point: ".0999" becomes ".1"
        {999.7, 3, ""},                              // the carry gives 1000, one digit too many
        {99999.5, 5, ""},                            // fixed notation was chosen; its carry does not fit, no second try
        {12345.0, 3, ""},
    };
    check(cases, std::size(cases));
}

TEST(Gfmt, UsesExponentNotationWhenItShowsMoreDigitsOrFixedCannotFit) {
    const GfmtCase cases[] = {
        {2.5e-7, 6, "2.5E-7"},
        {123456.0, 5, "1.2E5"},
        {1e25, 5, "1.E25"},    // the '.' stands even before a lone digit
        {9.99e9, 5, "1.E10"},  // the carry lengthens the exponent and takes a digit's room
        {-1e-5, 6, "-1.E-5"},
        {1e21, 10, "1.E21"},
        {1e-10, 4, ""},  // neither ".0000000001" nor "1.E-10" fits
        {std::numeric_limits<double>::max(), 39, "1.79769313486231625E308"},
        {std::numeric_limits<double>::denorm_min(), 39, "4.94065645841246724E-324"},
        {1e-300, 39, "1.0000000000000003E-300"},
    };
    check(cases, std::size(cases));
}

TEST(Gfmt, ZeroSignAndWidthLimits) {
    const GfmtCase cases[] = {
        {0.0, 1, "0"}, {-0.0, 1, "0"}, {0.0, 39, "0"}, {-0.0, 39, "0"}, {0.0, 0, ""},
        {5.0, 0, ""},  {5.0, -3, ""},  {5.0, 1, "5"},  {-5.0, 2, "-5"},
    };
    check(cases, std::size(cases));
}

TEST(Gfmt, ANegativeValueThatDoesNotFitGivesZeroAfterItsSign) {
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(gfmt(-1.0, out, 1), 0);
    EXPECT_EQ(out[0], '-');
    EXPECT_EQ(out[1], '#');
}

TEST(Gfmt, InfinitiesAndNaNGiveZero) {
    const double infinity = std::numeric_limits<double>::infinity();
    const GfmtCase cases[] = {
        {infinity, 39, ""},
        {-infinity, 39, ""},
        {std::nan(""), 39, ""},
        {-std::nan(""), 39, ""},
    };
    check(cases, std::size(cases));
}

}  // namespace
