/*
 * Tests the UUID text conversions and the hex helpers. UUIDToString and UUIDToStringCompact print
 * sixteen bytes as lower-case hex in stored order, and StringToUUID parses the dashed form in
 * either case. SerializeUUID and DeserializeUUID map a_uuid fields to and from sixteen
 * little-endian bytes. The hexbin functions convert single digits, digit runs and byte runs, and
 * report bad input by return value. COUNTING_BYTES and COUNTING_TEXT are the shared fixture, where
 * each byte's value equals its position.
 */
#include "core/hexbin.h"
#include "core/uuid2str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace uuid_hex_test {

using namespace std::string_literals;

namespace {

const unsigned char COUNTING_BYTES[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                          0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
const char COUNTING_TEXT[] = "00010203-0405-0607-0809-0a0b0c0d0e0f";

// The result is 36 characters and a NUL; the '#' fill shows nothing is written past out[36]. The
// second UUID checks that every hex letter prints in lower case.
TEST(UuidText, WritesLowerCaseGroupsInStorageOrder) {
    char out[40];
    memset(out, '#', sizeof out);
    EXPECT_EQ(UUIDToString(COUNTING_BYTES, out), 36);
    EXPECT_EQ(std::string(out, 38), std::string(COUNTING_TEXT) + "\0#"s);

    const unsigned char high[16] = {0xff, 0xfe, 0xab, 0xcd, 0xef, 0x10, 0x9a, 0xbc,
                                    0xde, 0xf0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc};
    EXPECT_EQ(UUIDToString(high, out), 36);
    EXPECT_STREQ(out, "fffeabcd-ef10-9abc-def0-123456789abc");
}

// The compact form drops the four dashes: 32 digits, then a NUL at out[32], with out[33] left
// untouched.
TEST(UuidText, CompactFormIs32DigitsAndANul) {
    char out[40];
    memset(out, '#', sizeof out);
    EXPECT_EQ(UUIDToStringCompact(COUNTING_BYTES, out), 32);
    EXPECT_EQ(std::string(out, 34), "000102030405060708090a0b0c0d0e0f\0#"s);
}

// A return of 1 means parsed and 0 means rejected. The rejected list covers each wrong length, a
// dash replaced by a digit at length 36, a wrong separator, a non-hex letter, a non-hex character
// in the first group, and empty text.
TEST(UuidText, ParsesEitherCaseAndRejectsAnyOtherShape) {
    unsigned char uuid[16] = {};
    EXPECT_EQ(StringToUUID(COUNTING_TEXT, uuid), 1u);
    EXPECT_EQ(memcmp(uuid, COUNTING_BYTES, 16), 0);

    memset(uuid, 0, sizeof uuid);
    EXPECT_EQ(StringToUUID("00010203-0405-0607-0809-0A0B0C0D0E0F", uuid), 1u);
    EXPECT_EQ(memcmp(uuid, COUNTING_BYTES, 16), 0);

    const char* const rejected[] = {
        "00010203-0405-0607-0809-0a0b0c0d0e0",    // 35 characters
        "00010203-0405-0607-0809-0a0b0c0d0e0f0",  // 37 characters
        "00010203-0405-0607-08090a0b0c0d0e0f0",   // a dash missing, length kept
        "00010203+0405-0607-0809-0a0b0c0d0e0f",  "00010203-0405-0607-0809-0a0b0c0d0e0g",
        "0001020x-0405-0607-0809-0a0b0c0d0e0f",  "",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StringToUUID(text, uuid), 0u);
    }
}

// The bad 'z' is in the third group, so the first two groups, six bytes, are already written when
// parsing stops. The bytes after them are not checked.
TEST(UuidText, GroupsBeforeABadDigitStayWritten) {
    unsigned char uuid[16];
    memset(uuid, 0xEE, sizeof uuid);
    EXPECT_EQ(StringToUUID("00010203-0405-06z7-0809-0a0b0c0d0e0f", uuid), 0u);
    EXPECT_EQ(memcmp(uuid, COUNTING_BYTES, 6), 0);
}

// Each multi-byte field is written lowest byte first, so 0x03020100 becomes 00 01 02 03 and the
// whole record serialises to COUNTING_BYTES. Deserialising reads the same fields back.
TEST(UuidRecord, SerialisesFieldByFieldLittleEndian) {
    a_uuid record{};
    record.time_low = 0x03020100;
    record.time_mid = 0x0504;
    record.time_hi_and_version = 0x0706;
    record.clock_seq_hi_and_reserved = 0x08;
    record.clock_seq_low = 0x09;
    const unsigned char node[6] = {0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
    memcpy(record.node, node, sizeof node);

    unsigned char out[16];
    EXPECT_EQ(SerializeUUID(&record, out), 16ul);
    EXPECT_EQ(memcmp(out, COUNTING_BYTES, 16), 0);

    a_uuid back{};
    DeserializeUUID(&back, COUNTING_BYTES);
    EXPECT_EQ(back.time_low, 0x03020100u);
    EXPECT_EQ(back.time_mid, 0x0504u);
    EXPECT_EQ(back.time_hi_and_version, 0x0706u);
    EXPECT_EQ(back.clock_seq_hi_and_reserved, 0x08u);
    EXPECT_EQ(back.clock_seq_low, 0x09u);
    EXPECT_EQ(memcmp(back.node, node, 6), 0);
}

// Both cases of a letter map to the same value. The rejects sit just outside the digit ranges ('/'
// and ':' around the digits, '@' and '`' before the letters, 'g' and 'G' after them), plus NUL,
// space, 'x' and 0xFF; the s suffix keeps the embedded NUL in the string.
TEST(HexBin, DigitValuesOfEitherCase) {
    const std::string digits = "0123456789abcdefABCDEF";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(hexvalue(digits[i]), values[i]) << digits[i];
        EXPECT_EQ(ishexchar(digits[i]), 1u) << digits[i];
    }
    for (char c : std::string("gG/:@`\0 x\xff"s)) {
        EXPECT_EQ(hexvalue(c), -1) << static_cast<int>(c);
        EXPECT_EQ(ishexchar(c), 0u) << static_cast<int>(c);
    }
}

// digits counts hex characters, not bytes. Each pair is stored as it is parsed, so a bad pair
// stops the run after the bytes already written. A count of 0 succeeds and writes nothing.
TEST(HexBin, HexToBinaryConvertsPairsHighHalfFirst) {
    struct Case {
        const char* hex;
        unsigned digits;
        unsigned expected_result;
        std::string expected;  // the four output bytes after the call, starting from 0xEE
    };
    const Case cases[] = {
        {"aB01", 4, 1, "\xab\x01\xee\xee"s},   {"aB01", 0, 1, "\xee\xee\xee\xee"s},
        {"aB01", 3, 1, "\xab\x01\xee\xee"s},  // an odd count takes the next character as low half
        {"aB0", 3, 0, "\xab\xee\xee\xee"s},   // the next character is the NUL: not a digit
        {"aBx1", 4, 0, "\xab\xee\xee\xee"s},   {"x1", 2, 0, "\xee\xee\xee\xee"s},
        {"ffFF00", 6, 1, "\xff\xff\x00\xee"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hex) + " digits " + std::to_string(c.digits));
        unsigned char out[4];
        memset(out, 0xEE, sizeof out);
        EXPECT_EQ(hextobinary(c.hex, out, c.digits), c.expected_result);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), sizeof out), c.expected);
    }
}

// Writes two upper-case digits per byte with no NUL, and a count of 0 writes nothing. The last
// call overwrites only the first two characters, which leaves the '0' from "AB01" at out[2].
TEST(HexBin, BinaryToHexWritesUpperCaseDigitsAndNoTerminator) {
    const unsigned char bytes[] = {0xAB, 0x01, 0xF0};
    char out[8];
    memset(out, '#', sizeof out);
    binarytohex(bytes, out, 2);
    EXPECT_EQ(std::string(out, 5), "AB01#");
    binarytohex(bytes, out, 0);
    EXPECT_EQ(std::string(out, 5), "AB01#");
    binarytohex(bytes + 2, out, 1);
    EXPECT_EQ(std::string(out, 3), "F00");
}

// The empty string counts as all hex. A space, a 0x prefix or any other non-digit fails.
TEST(HexBin, IsHexStringAcceptsOnlyDigitsIncludingTheEmptyText) {
    EXPECT_EQ(ishexstring(""), 1u);
    EXPECT_EQ(ishexstring("0123456789abcdefABCDEF"), 1u);
    EXPECT_EQ(ishexstring("12 3"), 0u);
    EXPECT_EQ(ishexstring("0x12"), 0u);
    EXPECT_EQ(ishexstring("g"), 0u);
}

}  // namespace

}  // namespace uuid_hex_test
