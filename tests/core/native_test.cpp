// Integer text: writers in every radix, and the parsers' values, end
// positions and errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "core/native32.h"
#include "core/native64.h"

namespace {

// errno value that no parser sets: shows errno was left untouched.
constexpr int ERRNO_UNTOUCHED = EDOM;

// Runs a writer into a heap buffer of exactly the documented size, so that a
// write past it is caught by the address sanitizer.
template <typename Writer>
std::string write_into_exact_buffer(size_t size, Writer writer) {
    // Filling with '#' means a writer that left out its terminator makes the std::string read run
    // past the allocation.
    auto buffer = std::make_unique<char[]>(size);
    std::memset(buffer.get(), '#', size);
    char* returned = writer(buffer.get());
    // Each writer answers the buffer it was given.
    EXPECT_EQ(returned, buffer.get());
    return std::string(buffer.get());
}

struct Int32Case {
    int32_t value;
    int radix;
    const char* expected;
};

TEST(IntegerText, I32toaWritesDecimalSignAndOtherRadixesAs32UnsignedBits) {
    const Int32Case cases[] = {
        {0, 10, "0"},
        {-2147483647 - 1, 10, "-2147483648"},
        {2147483647, 10, "2147483647"},
        {-1, 10, "-1"},
        {-1, 2, "11111111111111111111111111111111"},
        {-1, 16, "ffffffff"},
        {-1, 8, "37777777777"},
        {255, 16, "ff"},
        {35, 36, "z"},
        {-2147483647 - 1, 36, "zik0zk"},
    };
    for (const auto& c : cases) {
        // 12 bytes hold "-2147483648" and its terminator; 33 hold 32 binary digits and a
        // terminator.
        const size_t size = c.radix == 10 ? 12 : 33;
        EXPECT_EQ(write_into_exact_buffer(size, [&](char* buf) { return i32toa(c.value, buf, c.radix); }), c.expected)
            << c.value << " radix " << c.radix;
    }
}

TEST(IntegerText, U32toaWritesTheFullUnsignedRange) {
    // 11 bytes hold the 10 digits of 4294967295 and the terminator.
    EXPECT_EQ(write_into_exact_buffer(11, [](char* buf) { return u32toa(4294967295u, buf, 10); }), "4294967295");
    EXPECT_EQ(write_into_exact_buffer(33, [](char* buf) { return u32toa(4294967295u, buf, 2); }),
              "11111111111111111111111111111111");
    EXPECT_EQ(write_into_exact_buffer(11, [](char* buf) { return u32toa(0, buf, 10); }), "0");
    EXPECT_EQ(write_into_exact_buffer(33, [](char* buf) { return u32toa(3054, buf, 16); }), "bee");
}

TEST(IntegerText, SixtyFourBitWritersCoverTheExtremes) {
    // 21 bytes hold the 20 characters of INT64_MIN or UINT64_MAX plus the terminator; 65 hold 64
    // binary digits plus the terminator.
    EXPECT_EQ(write_into_exact_buffer(21, [](char* buf) { return i64toa(INT64_MIN, buf, 10); }),
              "-9223372036854775808");
    EXPECT_EQ(write_into_exact_buffer(21, [](char* buf) { return i64toa(INT64_MAX, buf, 10); }), "9223372036854775807");
    EXPECT_EQ(write_into_exact_buffer(65, [](char* buf) { return i64toa(-1, buf, 16); }), "ffffffffffffffff");
    EXPECT_EQ(write_into_exact_buffer(65, [](char* buf) { return i64toa(-1, buf, 2); }), std::string(64, '1'));
    EXPECT_EQ(write_into_exact_buffer(21, [](char* buf) { return u64toa(UINT64_MAX, buf, 10); }),
              "18446744073709551615");
    EXPECT_EQ(write_into_exact_buffer(65, [](char* buf) { return u64toa(UINT64_MAX, buf, 36); }), "3w5e11264sgsf");
    EXPECT_EQ(write_into_exact_buffer(21, [](char* buf) { return u64toa(0, buf, 10); }), "0");
}

TEST(IntegerText, ARadixOutside2To36GivesTheEmptyText) {
    for (const int radix : {-10, 0, 1, 37}) {
        char buf[65];
        std::memset(buf, '#', sizeof buf);
        // The buffer starts as '#', so an empty result shows that a terminator was written at
        // buf[0].
        EXPECT_STREQ(i32toa(-5, buf, radix), "") << radix;
        EXPECT_STREQ(u32toa(5, buf, radix), "") << radix;
        EXPECT_STREQ(i64toa(-5, buf, radix), "") << radix;
        EXPECT_STREQ(u64toa(5, buf, radix), "") << radix;
    }
}

template <typename Value>
struct IntegerParseCase {
    const char* text;
    int radix;
    Value expected;
    // Expected distance from text to the end pointer the parser reports.
    int end_offset;
    int expected_errno;  // ERRNO_UNTOUCHED when the parse succeeds
};

template <typename Value, typename Parser>
void check_parses(const IntegerParseCase<Value>* cases, size_t count, Parser parser) {
    for (size_t i = 0; i < count; ++i) {
        const auto& c = cases[i];
        char* end = nullptr;
        // Presetting a value no parser sets lets an untouched errno be told apart from a set one.
        errno = ERRNO_UNTOUCHED;
        const Value value = parser(c.text, &end, c.radix);
        const int seen_errno = errno;
        EXPECT_EQ(value, c.expected) << '"' << c.text << "\" radix " << c.radix;
        EXPECT_EQ(end - c.text, c.end_offset) << '"' << c.text << "\" radix " << c.radix;
        EXPECT_EQ(seen_errno, c.expected_errno) << '"' << c.text << "\" radix " << c.radix;

        errno = ERRNO_UNTOUCHED;
        // The second call passes no end pointer and must give the same value; its errno is not
        // checked.
        EXPECT_EQ(parser(c.text, nullptr, c.radix), c.expected) << "without end: \"" << c.text << '"';
    }
}

TEST(IntegerText, Strtou32PicksTheRadixStopsAtTheFirstNonDigitAndSaturates) {
    const IntegerParseCase<uint32_t> cases[] = {
        {"0x1A", 0, 26, 4, ERRNO_UNTOUCHED},
        {"0X1a", 0, 26, 4, ERRNO_UNTOUCHED},
        {"0x1A", 16, 0, 1, ERRNO_UNTOUCHED},  // an explicit radix 16 takes no prefix: the 'x' ends the number
        {"0xg", 0, 0, 2, ERRNO_UNTOUCHED},    // no digit after the prefix: the end is after it
        {"017", 0, 15, 3, ERRNO_UNTOUCHED},
        {"08", 0, 0, 1, ERRNO_UNTOUCHED},
        {"0", 0, 0, 1, ERRNO_UNTOUCHED},
        {"123", 0, 123, 3, ERRNO_UNTOUCHED},
        {" 5", 10, 0, 0, ERRNO_UNTOUCHED},  // no white space is skipped
        {"+42x", 10, 42, 3, ERRNO_UNTOUCHED},
        {"+", 10, 0, 1, ERRNO_UNTOUCHED},
        {"-5", 10, 0, 0, ERRNO_UNTOUCHED},  // no '-' for the unsigned parse
        {"", 10, 0, 0, ERRNO_UNTOUCHED},
        {"12a", 10, 12, 2, ERRNO_UNTOUCHED},
        {"zZ", 36, 1295, 2, ERRNO_UNTOUCHED},
        {"1012", 2, 5, 3, ERRNO_UNTOUCHED},
        {"ffffffff", 16, 0xFFFFFFFFu, 8, ERRNO_UNTOUCHED},
        {"4294967295", 10, 0xFFFFFFFFu, 10, ERRNO_UNTOUCHED},
        {"4294967296", 10, 0xFFFFFFFFu, 9, ERANGE},  // stops at the digit that overflowed
        {"5000000000", 10, 0xFFFFFFFFu, 9, ERANGE},
        {"1ffffffff", 16, 0xFFFFFFFFu, 8, ERANGE},
        {"12", 1, 0, 0, EINVAL},
        {"+12", 37, 0, 1, EINVAL},  // the end is after the sign
        {"12", -16, 0, 0, EINVAL},
    };
    check_parses(cases, std::size(cases), strtou32);
}

TEST(IntegerText, Strtoi32AcceptsAMinusAndClampsToTheInt32Range) {
    const IntegerParseCase<int32_t> cases[] = {
        {"-2147483648", 10, INT32_MIN, 11, ERRNO_UNTOUCHED},
        {"2147483647", 10, INT32_MAX, 10, ERRNO_UNTOUCHED},
        {"+2147483647", 10, INT32_MAX, 11, ERRNO_UNTOUCHED},
        {"2147483648", 10, INT32_MAX, 10, ERANGE},
        {"-2147483649", 10, INT32_MIN, 11, ERANGE},
        {"4294967295", 10, INT32_MAX, 10, ERANGE},
        {"-99999999999", 10, INT32_MIN, 10, ERANGE},  // the magnitude overflows at its tenth digit
        {"-0x10", 0, -16, 5, ERRNO_UNTOUCHED},
        {"-017", 0, -15, 4, ERRNO_UNTOUCHED},
        {"-7", 10, -7, 2, ERRNO_UNTOUCHED},
        {"-", 10, 0, 1, ERRNO_UNTOUCHED},
        {"--1", 10, 0, 1, ERRNO_UNTOUCHED},
        {"-12", 40, 0, 1, EINVAL},
    };
    check_parses(cases, std::size(cases), strtoi32);
}

TEST(IntegerText, Strtou64KeepsValuesBeyond32BitsAndSaturatesAt64) {
    const IntegerParseCase<uint64_t> cases[] = {
        {"4294967296", 10, 4294967296u, 10, ERRNO_UNTOUCHED},
        {"18446744073709551615", 10, UINT64_MAX, 20, ERRNO_UNTOUCHED},
        {"0xFFFFFFFFFFFFFFFF", 0, UINT64_MAX, 18, ERRNO_UNTOUCHED},
        {"18446744073709551616", 10, UINT64_MAX, 19, ERANGE},
        {"1777777777777777777777", 8, UINT64_MAX, 22, ERRNO_UNTOUCHED},
        {"2000000000000000000000", 8, UINT64_MAX, 21, ERANGE},
        {"0x1A", 16, 0, 1, ERRNO_UNTOUCHED},
        {"-1", 10, 0, 0, ERRNO_UNTOUCHED},
        {"1", 37, 0, 0, EINVAL},
    };
    check_parses(cases, std::size(cases), strtou64);
}

TEST(IntegerText, Strtoi64ClampsToTheInt64Range) {
    const IntegerParseCase<int64_t> cases[] = {
        {"-9223372036854775808", 10, INT64_MIN, 20, ERRNO_UNTOUCHED},
        {"9223372036854775807", 10, INT64_MAX, 19, ERRNO_UNTOUCHED},
        {"9223372036854775808", 10, INT64_MAX, 19, ERANGE},
        {"-9223372036854775809", 10, INT64_MIN, 20, ERANGE},
        {"-18446744073709551616", 10, INT64_MIN, 20, ERANGE},
        {"-2147483649", 10, -2147483649LL, 11, ERRNO_UNTOUCHED},
        {"-0x10", 0, -16, 5, ERRNO_UNTOUCHED},
        {"-5", 1, 0, 1, EINVAL},
    };
    check_parses(cases, std::size(cases), strtoi64);
}

}  // namespace
