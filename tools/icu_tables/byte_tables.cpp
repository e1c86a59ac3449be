/*
 * Derives one character set's byte tables from its ICU converter in a fixed sequence, each step
 * reading what the one before wrote. derive_characters fills each byte's code point and the
 * upper-128 map. The class bits then join the trail-byte counts with each character's letter,
 * digit or space class, and derive_lead_marks adds marks on the lead bytes of multibyte sets.
 * derive_case_maps links bytes to their case partners, and derive_weights ranks bytes by
 * root-collator sort keys within union-find classes of those partners. Each problem is appended to
 * faults and derivation goes on, except when the converter does not open.
 */
#include "byte_tables.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include <unicode/uchar.h>

#include "icu_charset.h"
#include "lead_bytes.h"

namespace {

constexpr UChar32 REPLACEMENT_CHARACTER = 0xFFFD;
constexpr int LAST_C1_CONTROL = 0x9F;

// Sets whose unassigned bytes in the C1 range (0x80-0x9F) map to the C1
// control of the same value; their other unassigned bytes are U+FFFD.
bool unassigned_c1_bytes_map_to_c1(const std::string& label) {
    static const char* const sets[] = {"windows-874-2000", "windows-1250", "windows-1251", "windows-1252",
                                       "windows-1253",     "windows-1254", "windows-1255", "windows-1256",
                                       "windows-1257",     "windows-1258"};
    return std::find(std::begin(sets), std::end(sets), label) != std::end(sets);
}

// Letter is tested first, so a code point that is also a digit or space gets only CLASS_LETTER;
// the result is 0 when it is none of the three.
uint8_t class_of_character(UChar32 code_point) {
    if (u_isalpha(code_point)) return CLASS_LETTER;
    if (u_isdigit(code_point)) return CLASS_DIGIT;
    if (u_isUWhiteSpace(code_point)) return CLASS_SPACE;
    return 0;
}

// Turns a character's class into the matching lead-byte mark, so a lead byte is marked by the kind
// of character it starts.
uint8_t lead_mark_of_character(UChar32 code_point) {
    switch (class_of_character(code_point)) {
        case CLASS_LETTER:
            return CLASS_LEAD_LETTER;
        case CLASS_DIGIT:
            return CLASS_LEAD_DIGIT;
        case CLASS_SPACE:
            return CLASS_LEAD_SPACE;
        default:
            return 0;
    }
}

// Characters of the bytes, and the upper-128 map of a single-byte row.
void derive_characters(const CharsetRow& row, IcuCharset& charset, const std::array<int, 256>& trail_counts,
                       ByteTables& tables, std::vector<std::string>& faults) {
    // Bytes below 0x80 are ASCII in every set, so they are taken as they are without asking ICU.
    for (int byte = 0; byte < 0x80; ++byte)
        tables.character[byte] = byte;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        tables.character[byte] = NO_CHARACTER;
        // A byte with a trail count is a lead byte and stays NO_CHARACTER; in a single-byte row
        // every count is 0, so nothing is skipped there.
        if (trail_counts[byte] != 0) continue;
        const DecodeResult decoded = charset.decode({static_cast<unsigned char>(byte)});
        // Whatever does not decode to exactly one character, whether incomplete or nothing, is
        // treated as U+FFFD.
        UChar32 code_point = decoded.kind == Decoded::CHARACTER ? decoded.code_point : REPLACEMENT_CHARACTER;
        // The C1 rule applies only when ICU decoded nothing, not when it decoded the byte to
        // U+FFFD itself; so an unassigned 0x81 in windows-1252 becomes U+0081 rather than U+FFFD.
        if (code_point == REPLACEMENT_CHARACTER && byte <= LAST_C1_CONTROL && row.has_map &&
            unassigned_c1_bytes_map_to_c1(row.label) && decoded.kind != Decoded::CHARACTER) {
            code_point = byte;
        }
        // upper128 holds 16-bit values, so a supplementary character is reported here, and the
        // cast below keeps only its low 16 bits.
        if (row.has_map && code_point > 0xFFFF) {
            faults.push_back(row.label + ": a byte decodes to a character beyond one UTF-16 code unit");
        }
        if (row.has_map) tables.upper128[byte - 0x80] = static_cast<uint16_t>(code_point);
        // U+FFFD is written into the map but leaves character at NO_CHARACTER, so such a byte gets
        // no class bits, no case map and no sort key.
        if (code_point != REPLACEMENT_CHARACTER) tables.character[byte] = code_point;
    }
}

// Steps through every character ICU encodes and marks the lead bytes; a
// character that does not step whole through the trail-byte counts is a fault.
void derive_lead_marks(const CharsetRow& row, IcuCharset& charset, ByteTables& tables,
                       std::vector<std::string>& faults) {
    unsigned misfits = 0;
    std::string first_misfit;
    const std::array<bool, 256> ignored_leads = icu_only_lead_bytes(row.label);
    for (UChar32 code_point : charset.round_trip_code_points()) {
        const std::vector<unsigned char> bytes = charset.encode(code_point);
        // Single-byte encodings are skipped, and so are characters led by a byte that only ICU
        // uses as a lead, because the walk would step through them with a count of 0.
        if (bytes.size() < 2 || ignored_leads[bytes[0]]) continue;
        std::size_t at = 0;
        // Steps one character at a time by each byte's trail count plus one; in GBK, where 0x81
        // has count 1, the bytes 81 41 step from 0 to 2 and end exactly at the size.
        while (at < bytes.size())
            at += (tables.class_bits[bytes[at]] & CLASS_TRAIL_COUNT) + 1u;
        // Landing on the end is not enough, since two one-byte steps also land on 2, so the first
        // byte must itself carry a trail count. Only the first misfit is named in the message.
        if (at != bytes.size() || (tables.class_bits[bytes[0]] & CLASS_TRAIL_COUNT) == 0) {
            if (misfits++ == 0) {
                char text[16];
                std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
                first_misfit = text;
            }
            continue;
        }
        // Marks accumulate with |=, so a lead byte that starts both letters and digits carries
        // both marks.
        tables.class_bits[bytes[0]] |= lead_mark_of_character(code_point);
    }
    if (misfits != 0) {
        faults.push_back(row.label + ": " + std::to_string(misfits) + " characters (first " + first_misfit +
                         ") do not step whole through the trail-byte counts");
    }
}

// The byte that holds `partner` alone in this set, if any.
bool partner_byte(IcuCharset& charset, const ByteTables& tables, UChar32 partner, uint8_t& byte) {
    // The byte must also decode back to partner, so a byte whose character was cleared or replaced
    // by U+FFFD is not taken as a partner.
    const std::vector<unsigned char> bytes = charset.encode(partner);
    if (bytes.size() != 1 || tables.character[bytes[0]] != partner) return false;
    byte = bytes[0];
    return true;
}

void derive_case_maps(const CharsetRow& row, IcuCharset& charset, ByteTables& tables,
                      std::vector<std::string>& faults) {
    for (int byte = 0; byte < 0x100; ++byte) {
        // Every byte starts mapped to itself; only character bytes whose case mapping differs are
        // changed below.
        tables.lower_case[byte] = tables.upper_case[byte] = static_cast<uint8_t>(byte);
        const UChar32 code_point = tables.character[byte];
        if (code_point == NO_CHARACTER) continue;
        // Simple one-code-point Unicode mappings with no locale tailoring.
        const UChar32 partners[2] = {u_tolower(code_point), u_toupper(code_point)};
        uint8_t* const entries[2] = {&tables.lower_case[byte], &tables.upper_case[byte]};
        bool* const is_partner[2] = {&tables.lower_is_partner[byte], &tables.upper_is_partner[byte]};
        for (int which = 0; which < 2; ++which) {
            if (partners[which] == code_point) continue;
            // A true partner sets the flag that case_classes follows. A substitution changes the
            // map but leaves the flag false, so it never joins a case class.
            if (partner_byte(charset, tables, partners[which], *entries[which])) {
                *is_partner[which] = true;
            } else if (row.substitution.size() == 1) {
                *entries[which] = row.substitution[0];
            } else {
                char text[80];
                std::snprintf(text, sizeof text, ": byte %02X has a case partner U+%04X but no one-byte substitution",
                              byte, static_cast<unsigned>(partners[which]));
                faults.push_back(row.label + text);
            }
        }
    }
}

// First asks for the key in 64 bytes. ucol_getSortKey returns the full length even when it does
// not fit, so a longer key is fetched again at that size, and the last resize trims the buffer to
// the returned length.
std::vector<uint8_t> sort_key(const UCollator* root, UChar32 code_point) {
    UChar units[2];
    const int32_t length = to_utf16(code_point, units);
    std::vector<uint8_t> key(64);
    int32_t size = ucol_getSortKey(root, units, length, key.data(), static_cast<int32_t>(key.size()));
    if (size > static_cast<int32_t>(key.size())) {
        key.resize(size);
        size = ucol_getSortKey(root, units, length, key.data(), size);
    }
    key.resize(size);
    return key;
}

// The case-insensitive class of each byte: the smallest byte linked to it
// through true case partners (union-find over the case-map edges).
std::array<int, 256> case_classes(const ByteTables& tables) {
    std::array<int, 256> parent;
    std::iota(parent.begin(), parent.end(), 0);
    // Path halving: each byte visited on the way up is pointed at its grandparent.
    auto find = [&parent](int byte) {
        while (parent[byte] != byte)
            byte = parent[byte] = parent[parent[byte]];
        return byte;
    };
    auto join = [&](int a, int b) {
        const int root_a = find(a), root_b = find(b);
        // The larger root is attached to the smaller, so a class's root is always its smallest
        // byte; joining 0x61 and 0x41 makes 0x41 the root of both.
        parent[std::max(root_a, root_b)] = std::min(root_a, root_b);
    };
    // Only flagged partner edges join, so substitution bytes stay out of the classes they are
    // mapped to.
    for (int byte = 0; byte < 0x100; ++byte) {
        if (tables.lower_is_partner[byte]) join(byte, tables.lower_case[byte]);
        if (tables.upper_is_partner[byte]) join(byte, tables.upper_case[byte]);
    }
    std::array<int, 256> classes;
    for (int byte = 0; byte < 0x100; ++byte)
        classes[byte] = find(byte);
    return classes;
}

void derive_weights(const UCollator* root, ByteTables& tables) {
    std::array<std::vector<uint8_t>, 256> keys;
    for (int byte = 0; byte < 0x100; ++byte) {
        if (tables.character[byte] != NO_CHARACTER) keys[byte] = sort_key(root, tables.character[byte]);
    }
    const std::array<int, 256> classes = case_classes(tables);
    // A class is ranked by its smallest member key; bytes that are no character come last.
    std::array<std::vector<uint8_t>, 256> class_key;
    for (int byte = 0; byte < 0x100; ++byte) {
        if (tables.character[byte] == NO_CHARACTER) continue;
        std::vector<uint8_t>& key = class_key[classes[byte]];
        // Vectors compare lexicographically by byte, which is how sort keys compare.
        if (key.empty() || keys[byte] < key) key = keys[byte];
    }
    // Character bytes go first, ordered by class key, then by class root, which keeps classes with
    // equal keys apart and contiguous, then by their own key, then by byte value. Non-character
    // bytes follow in byte order.
    auto before = [&](int a, int b) {
        const bool a_none = tables.character[a] == NO_CHARACTER, b_none = tables.character[b] == NO_CHARACTER;
        if (a_none != b_none) return b_none;
        if (a_none) return a < b;
        const int class_a = classes[a], class_b = classes[b];
        if (class_a != class_b) {
            if (class_key[class_a] != class_key[class_b]) return class_key[class_a] < class_key[class_b];
            return class_a < class_b;
        }
        if (keys[a] != keys[b]) return keys[a] < keys[b];
        return a < b;
    };
    std::array<int, 256> order;
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), before);
    // Starts at -1 so the first class gets rank 0.
    int class_rank = -1;
    for (int position = 0; position < 0x100; ++position) {
        const int byte = order[position];
        // Each non-character byte is forced into a new rank; a character byte starts one when its
        // class root differs from the previous byte's.
        const bool new_class =
            position == 0 || tables.character[byte] == NO_CHARACTER || classes[byte] != classes[order[position - 1]];
        if (new_class) ++class_rank;
        // Positions are distinct, so the case-sensitive weights are a permutation of 0 to 255; 'a'
        // and 'A' share a class rank but take different positions.
        tables.case_sensitive_weight[byte] = static_cast<uint8_t>(position);
        tables.case_insensitive_weight[byte] = static_cast<uint8_t>(class_rank);
    }
}

}  // namespace

// When the converter does not open, the tables come back zeroed except for the ICU 72 name,
// together with one fault.
ByteTables derive_byte_tables(const CharsetRow& row, const UCollator* root, std::vector<std::string>& faults) {
    ByteTables tables;
    IcuCharset charset(row.icu_name);
    tables.icu72_name = charset.icu72_name();
    if (!charset.valid()) {
        faults.push_back(row.label + ": " + charset.error());
        return tables;
    }
    bool multibyte_row_known = false;
    const std::array<int, 256> trail_counts = trail_byte_counts(row.label, multibyte_row_known);
    // Checks the row's declared width against the trail-count table: a multibyte row needs an
    // entry there, and a single-byte row must have none.
    if (multibyte_row_known != (row.max_bytes > 1)) {
        faults.push_back(row.label + (row.max_bytes > 1 ? ": a multibyte set without fixed trail-byte counts"
                                                        : ": a single-byte set with trail-byte counts"));
    }
    derive_characters(row, charset, trail_counts, tables, faults);
    for (int byte = 0; byte < 0x100; ++byte) {
        // The trail count takes the low two bits and the character class is ORed on top; lead
        // bytes have no character, so they keep only their count.
        tables.class_bits[byte] = static_cast<uint8_t>(trail_counts[byte]);
        if (tables.character[byte] != NO_CHARACTER)
            tables.class_bits[byte] |= class_of_character(tables.character[byte]);
    }
    // Lead marks need class_bits to hold the trail counts already, and case maps need character;
    // weights come last because they read the partner flags.
    if (row.max_bytes > 1) derive_lead_marks(row, charset, tables, faults);
    derive_case_maps(row, charset, tables, faults);
    derive_weights(root, tables);
    return tables;
}
