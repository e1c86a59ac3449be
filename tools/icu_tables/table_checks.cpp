/*
 * Checks the derived tables of each row that has a packed collation order, against fixed
 * expectations and general consistency rules. Each broken rule appends one message to faults. A
 * Checker binds the row label and the fault list, and each check calls require with a printf-style
 * format and up to two int values. Rows without an order are skipped; the others go through the
 * map, Latin-1, weight and case-map checks in turn, and one check does not stop the others, so
 * every fault of a row is reported.
 */
#include "table_checks.h"

#include <cstdio>

namespace {

constexpr uint16_t REPLACEMENT_CHARACTER = 0xFFFD;

class Checker {
public:
    Checker(const std::string& label, std::vector<std::string>& faults) : label_(label), faults_(faults) {}

    // value and other are always passed, so a format may use zero, one or two int conversions;
    // snprintf ignores the extra ones and cuts the message at 159 characters.
    void require(bool condition, const char* format, int value = 0, int other = 0) {
        if (condition) return;
        char text[160];
        std::snprintf(text, sizeof text, format, value, other);
        faults_.push_back(label_ + ": " + text);
    }

private:
    const std::string& label_;
    std::vector<std::string>& faults_;
};

// 1 when case mapping with either map keeps every byte's weight, as the legacy collation tests it.
bool case_maps_preserve_weights(const ByteTable& weight, const ByteTables& tables) {
    for (int byte = 0; byte < 0x100; ++byte) {
        // For a case-insensitive table, byte 0x41 passes only when 'A', 'a' and the byte its
        // upper-case map gives all weigh the same.
        if (weight[byte] != weight[tables.lower_case[byte]] || weight[byte] != weight[tables.upper_case[byte]]) {
            return false;
        }
    }
    return true;
}

void check_fixed_maps(const CharsetRow& row, const ByteTables& tables, Checker& check) {
    const auto& map = tables.upper128;
    // Each branch fixes known map entries of one set; sets not named here get no fixed-map check.
    if (row.label == "ANSI_X3.4-1968") {
        for (int byte = 0x80; byte < 0x100; ++byte) {
            check.require(map[byte - 0x80] == REPLACEMENT_CHARACTER, "byte %02X must map to U+FFFD", byte);
        }
    } else if (row.label == "ISO_8859-1:1987") {
        for (int byte = 0x80; byte < 0x100; ++byte) {
            check.require(map[byte - 0x80] == byte, "byte %02X must map to U+00%02X", byte, byte);
        }
    } else if (row.label == "windows-1252") {
        // Indexes 0x00 and 0x01 are bytes 0x80 and 0x81, since the map starts at byte 0x80.
        check.require(map[0x00] == 0x20AC && map[0x01] == 0x0081, "bytes 80 and 81 must map to U+20AC and U+0081");
    } else if (row.label == "IBM437" || row.label == "IBM860" || row.label == "IBM861" || row.label == "IBM862" ||
               row.label == "IBM863" || row.label == "IBM865") {
        check.require(map[0xE6 - 0x80] == 0x03BC, "byte E6 must map to U+03BC");
    } else if (row.label == "hp-roman8") {
        check.require(map[0xA0 - 0x80] == REPLACEMENT_CHARACTER && map[0xFF - 0x80] == REPLACEMENT_CHARACTER,
                      "bytes A0 and FF must map to U+FFFD");
    }
}

void check_latin1_case_and_space(const ByteTables& tables, Checker& check) {
    for (int byte = 0; byte < 0x100; ++byte) {
        // Capitals are A-Z and C0-DE without D7, small letters a-z and E0-FE without F7; each is
        // 0x20 from its partner.
        const bool capital = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
        const bool small = (byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7);
        const int lower = capital ? byte + 0x20 : byte;
        // B5 and FF expect the substitution byte 1A as their upper case instead of a partner byte;
        // E9, for example, expects C9.
        const int upper = small ? byte - 0x20 : (byte == 0xB5 || byte == 0xFF) ? 0x1A : byte;
        check.require(tables.lower_case[byte] == lower, "the lower-case map of byte %02X must be %02X", byte, lower);
        check.require(tables.upper_case[byte] == upper, "the upper-case map of byte %02X must be %02X", byte, upper);
        const bool space = (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0x85 || byte == 0xA0;
        // Checked both ways: a byte in the list must be space and any other byte must not be.
        check.require(((tables.class_bits[byte] & CLASS_SPACE) != 0) == space,
                      space ? "byte %02X must be space" : "byte %02X must not be space", byte);
    }
}

void check_fixed_weights(const CharsetRow& row, const ByteTables& tables, Checker& check) {
    if (row.label == "ANSI_X3.4-1968") {
        check.require(tables.case_sensitive_weight['a'] < tables.case_sensitive_weight['A'],
                      "'a' must sort before 'A' with case");
        check.require(case_maps_preserve_weights(tables.case_insensitive_weight, tables),
                      "case mapping must keep the case-insensitive weights");
        check.require(!case_maps_preserve_weights(tables.case_sensitive_weight, tables),
                      "case mapping must change the case-sensitive weights");
    } else if (row.label == "ISO_8859-1:1987") {
        // The substitution is no true partner, so it must not pull B5 or FF into the
        // case-insensitive class of byte 1A.
        check.require(tables.case_insensitive_weight[0xB5] != tables.case_insensitive_weight[0x1A] &&
                          tables.case_insensitive_weight[0xFF] != tables.case_insensitive_weight[0x1A],
                      "bytes B5 and FF must not weigh as their upper-case substitute 1A");
    }
}

void check_weights(const ByteTables& tables, Checker& check) {
    std::array<int, 256> byte_of_weight;
    byte_of_weight.fill(-1);
    for (int byte = 0; byte < 0x100; ++byte) {
        check.require((tables.case_sensitive_weight[byte] == 0) == (byte == 0) &&
                          (tables.case_insensitive_weight[byte] == 0) == (byte == 0),
                      "byte %02X: only byte 00 weighs 0", byte);
        // byte_of_weight inverts the case-sensitive weights; a second byte landing on a filled
        // slot is reported along with the byte already there.
        int& holder = byte_of_weight[tables.case_sensitive_weight[byte]];
        check.require(holder < 0, "bytes %02X and %02X share a case-sensitive weight", holder, byte);
        holder = byte;
        // Only flagged partners must share a case-insensitive weight; substitutions are exempt.
        if (tables.lower_is_partner[byte]) {
            check.require(
                tables.case_insensitive_weight[byte] == tables.case_insensitive_weight[tables.lower_case[byte]],
                "byte %02X and its lower case differ without case", byte);
        }
        if (tables.upper_is_partner[byte]) {
            check.require(
                tables.case_insensitive_weight[byte] == tables.case_insensitive_weight[tables.upper_case[byte]],
                "byte %02X and its upper case differ without case", byte);
        }
    }
    // Read in case-sensitive order, the case-insensitive weights never decrease.
    for (int weight = 1; weight < 0x100; ++weight) {
        // Walks the bytes in case-sensitive order; a weight that no byte holds still reads -1 and
        // is skipped.
        const int byte = byte_of_weight[weight], previous = byte_of_weight[weight - 1];
        if (byte < 0 || previous < 0) continue;
        check.require(tables.case_insensitive_weight[previous] <= tables.case_insensitive_weight[byte],
                      "byte %02X sorts before %02X with case but after it without", previous, byte);
    }
}

void check_case_maps_and_classes(const CharsetRow& row, const ByteTables& tables, Checker& check) {
    for (int byte = 0; byte < 0x100; ++byte) {
        const uint8_t lower = tables.lower_case[byte], upper = tables.upper_case[byte];
        const uint8_t classes = tables.class_bits[byte];
        const int trail_bytes = classes & CLASS_TRAIL_COUNT;
        // A byte whose case map is not itself, substitution included, must be a letter.
        if (lower != byte || upper != byte) {
            check.require((classes & CLASS_LETTER) != 0, "byte %02X changes case but is no letter", byte);
        }
        if (tables.upper_is_partner[byte]) {
            // Round trip through the partner: for 'a', upper is 'A', lower_case['A'] is 'a' and
            // upper_case['a'] is 'A' again.
            check.require(tables.upper_case[tables.lower_case[upper]] == upper,
                          "the upper case %02X does not come back from its lower case", upper);
        }
        if (tables.lower_is_partner[byte]) {
            check.require(tables.lower_case[tables.upper_case[lower]] == lower,
                          "the lower case %02X does not come back from its upper case", lower);
        }
        const int kinds =
            ((classes & CLASS_LETTER) != 0) + ((classes & CLASS_DIGIT) != 0) + ((classes & CLASS_SPACE) != 0);
        // At most one of the three class bits may be set.
        check.require(kinds <= 1, "byte %02X is more than one of letter, digit and space", byte);
        // A byte with a trail count is a lead byte and must have no character and identity case
        // maps; any other byte must carry no lead-byte marks.
        if (trail_bytes != 0) {
            check.require(tables.character[byte] == NO_CHARACTER && lower == byte && upper == byte,
                          "lead byte %02X must be no character and keep its case", byte);
        } else {
            check.require((classes & (CLASS_LEAD_LETTER | CLASS_LEAD_DIGIT | CLASS_LEAD_SPACE)) == 0,
                          "byte %02X carries lead-byte marks but starts no longer character", byte);
        }
    }
    for (int byte = 'A'; byte <= 'Z'; ++byte) {
        check.require(tables.lower_case[byte] == byte + 0x20 && tables.upper_case[byte + 0x20] == byte &&
                          (tables.class_bits[byte] & CLASS_LETTER) && (tables.class_bits[byte + 0x20] & CLASS_LETTER),
                      "ASCII letter %c must be a letter with its case partner", byte);
    }
    for (int byte = '0'; byte <= '9'; ++byte) {
        check.require((tables.class_bits[byte] & CLASS_DIGIT) != 0, "ASCII digit %c must be a digit", byte);
    }
    check.require((tables.class_bits[' '] & CLASS_SPACE) != 0, "byte %02X must be space", ' ');
    if (row.has_map) {
        for (int byte = 0x80; byte < 0x100; ++byte) {
            // Values D800-DFFF are surrogates, which cannot stand for a character on their own in
            // the 16-bit map.
            check.require(tables.upper128[byte - 0x80] < 0xD800 || tables.upper128[byte - 0x80] > 0xDFFF,
                          "byte %02X maps to a surrogate", byte);
        }
    }
}

}  // namespace

// tables is indexed in step with rows, so it must be at least as long.
void check_tables(const std::vector<CharsetRow>& rows, const std::vector<ByteTables>& tables,
                  std::vector<std::string>& faults) {
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const CharsetRow& row = rows[index];
        if (!row.has_order) continue;
        Checker check(row.label, faults);
        // The map flag must match the width: single-byte rows have a map and multibyte rows have
        // none.
        check.require(row.has_map == (row.max_bytes == 1), "an upper-128 map belongs to the single-byte sets only");
        check_fixed_maps(row, tables[index], check);
        if (row.label == "ISO_8859-1:1987") check_latin1_case_and_space(tables[index], check);
        check_fixed_weights(row, tables[index], check);
        check_weights(tables[index], check);
        check_case_maps_and_classes(row, tables[index], check);
    }
}
