/*
 * Holds two fixed tables keyed by kind-1 label, each listing inclusive byte ranges.
 * trail_byte_counts expands the first into a trail-byte count for each byte value, and
 * icu_only_lead_bytes expands the second into a flag for each byte. Both return all zeros for a
 * label that is not listed.
 */
#include "lead_bytes.h"

#include <initializer_list>

namespace {

struct ByteRange {
    int first;
    int last;
    // The number of trail bytes after a lead byte in first..last. byte_tables stores it in the
    // two-bit CLASS_TRAIL_COUNT field, so it must stay at most 3.
    int trail_bytes;
};

struct LeadBytes {
    const char* label;
    std::initializer_list<ByteRange> ranges;
};

const LeadBytes LEAD_BYTES_OF_ROWS[] = {
    {"Windows-31J", {{0x81, 0x84, 1}, {0x87, 0x9F, 1}, {0xE0, 0xEA, 1}, {0xF0, 0xFC, 1}}},
    {"Shift_JIS", {{0x81, 0x84, 1}, {0x87, 0x9F, 1}, {0xE0, 0xEA, 1}, {0xF0, 0xFC, 1}}},
    {"Extended_UNIX_Code_Packed_Format_for_Japanese",
     {{0x8E, 0x8E, 1}, {0xA1, 0xA8, 1}, {0xB0, 0xFE, 1}, {0x8F, 0x8F, 2}}},
    {"GB2312", {{0xA1, 0xFE, 1}}},
    {"EUC-TW", {{0xA1, 0xA8, 1}, {0xC2, 0xC2, 1}, {0xC4, 0xFD, 1}, {0x8E, 0x8E, 3}}},
    {"Big5-HKSCS", {{0x88, 0xFE, 1}}},
    {"Big5", {{0x81, 0xFE, 1}}},
    {"GB18030", {{0x81, 0xFE, 1}}},
    {"GBK", {{0x81, 0xFE, 1}}},
    {"IBM949", {{0x81, 0xFE, 1}}},
    {"IBM950", {{0x81, 0xFE, 1}}},
    {"EUC-KR", {{0xA1, 0xAC, 1}, {0xB0, 0xFE, 1}}},
    {"UTF-8", {{0xC2, 0xDF, 1}, {0xE0, 0xEF, 2}, {0xF0, 0xF4, 3}}},
    {"CESU-8", {{0xC2, 0xDF, 1}, {0xE0, 0xEF, 2}}},
};

// ICU 72 additions: the NEC row 13 of EUC-JP, the HKSCS-2008 lead bytes of Big5-HKSCS.
const LeadBytes ICU_ONLY_LEAD_BYTES_OF_ROWS[] = {
    {"Extended_UNIX_Code_Packed_Format_for_Japanese", {{0xAD, 0xAD, 1}}},
    {"Big5-HKSCS", {{0x81, 0x84, 1}, {0x87, 0x87, 1}}},
};

}  // namespace

std::array<int, 256> trail_byte_counts(const std::string& label, bool& known) {
    std::array<int, 256> counts{};
    known = false;
    // For the EUC-JP label, 0x8E gets 1 and 0x8F gets 2, so a counted walk over 8F A1 A1 steps
    // from 0 to 3 in one character.
    for (const LeadBytes& row : LEAD_BYTES_OF_ROWS) {
        if (label != row.label) continue;
        known = true;
        // When ranges overlap, the later one wins.
        for (const ByteRange& range : row.ranges) {
            for (int byte = range.first; byte <= range.last; ++byte)
                counts[byte] = range.trail_bytes;
        }
    }
    return counts;
}

std::array<bool, 256> icu_only_lead_bytes(const std::string& label) {
    std::array<bool, 256> leads{};
    for (const LeadBytes& row : ICU_ONLY_LEAD_BYTES_OF_ROWS) {
        if (label != row.label) continue;
        for (const ByteRange& range : row.ranges) {
            for (int byte = range.first; byte <= range.last; ++byte)
                leads[byte] = true;
        }
    }
    return leads;
}
