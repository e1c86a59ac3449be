// CRC-32C gives the published check values, the same by the processor's
// instruction and by the tables at every length and alignment, and the same
// for a run taken piece by piece as for the whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crc32c.h"

namespace {

TEST(Crc32c, GivesThePublishedCheckValues) {
    std::string ascending;
    for (int i = 0; i < 32; ++i)
        ascending.push_back(static_cast<char>(i));
    // "123456789" is the usual check input; the 32-byte runs are the iSCSI
    // standard's own examples; each value was also checked with a bit-by-bit
    // computation of the polynomial outside this code.
    const struct {
        const char* what;
        std::string bytes;
        uint32_t crc;
    } cases[] = {
        {"nothing", "", 0x00000000},
        {"123456789", "123456789", 0xe3069283},
        {"32 zero bytes", std::string(32, '\0'), 0x8a9136aa},
        {"32 bytes of 0xff", std::string(32, '\xff'), 0x62a8ab43},
        {"bytes 0 to 31", ascending, 0x46dd794e},
        {"a", "a", 0xc1d04330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crc32c(0, c.bytes.data(), c.bytes.size()), c.crc);
        EXPECT_EQ(crc32c_by_tables(0, c.bytes.data(), c.bytes.size()), c.crc);
    }
}

TEST(Crc32c, TheInstructionAndTheTablesAgreeAtEveryLengthAndAlignment) {
    std::vector<unsigned char> bytes(300);
    uint32_t state = 12345;
    for (unsigned char& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<unsigned char>(state >> 16);
    }
    for (size_t start = 0; start < 9; ++start) {
        for (size_t length = 0; start + length <= bytes.size(); ++length) {
            ASSERT_EQ(crc32c(0, bytes.data() + start, length), crc32c_by_tables(0, bytes.data() + start, length))
                << "start " << start << ", length " << length;
        }
    }
}

TEST(Crc32c, ARunTakenPieceByPieceGivesTheWholeRunsValue) {
    const std::string text(1000, 'k');
    const uint32_t whole = crc32c(0, text.data(), text.size());
    for (size_t cut = 0; cut <= text.size(); cut += 37) {
        const uint32_t first = crc32c(0, text.data(), cut);
        EXPECT_EQ(crc32c(first, text.data() + cut, text.size() - cut), whole) << "cut at " << cut;
        EXPECT_EQ(crc32c_by_tables(crc32c_by_tables(0, text.data(), cut), text.data() + cut, text.size() - cut), whole);
    }
}

}  // namespace
