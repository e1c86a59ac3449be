/*
 * Builds a hand-made test character set once and hands out legacy collations over it or over
 * built-in rows. The constructor fills the 256-entry tables of one packed order. Two CharsetInfo
 * records then share that order and the label list, differing only in maximum bytes per character,
 * and two CollationInfo rows point to those records. test_rows keeps a single static instance, so
 * these internal pointers stay valid for the whole run. The two factory functions wrap a row and
 * its order in a LegacyCollation with the chosen case sensitivity.
 */
#include "collate/collation_fixture.h"

#include <gtest/gtest.h>

#include "locale/utlocale_base.h"

TestCollationRows::TestCollationRows()
    : order{}, labels{}, double_byte{}, single_byte{}, double_byte_row{}, single_byte_row{} {
    // Each byte weighs itself case-sensitively. Case-insensitively an upper-case letter takes its
    // lower-case value, e.g. 'A' (65) weighs 97 like 'a'.
    for (unsigned b = 0; b < 256; ++b) {
        const bool upper = b >= 'A' && b <= 'Z';
        const bool lower = b >= 'a' && b <= 'z';
        order.case_sensitive_weight[b] = static_cast<uint8_t>(b);
        order.case_insensitive_weight[b] = static_cast<uint8_t>(upper ? b + 32 : b);
        order.lower_case[b] = static_cast<uint8_t>(upper ? b + 32 : b);
        order.upper_case[b] = static_cast<uint8_t>(lower ? b - 32 : b);
        uint8_t classes = 0;
        if (upper || lower) {
            classes |= COLLATION_CLASS_LETTER;
        }
        if (b >= '0' && b <= '9') {
            classes |= COLLATION_CLASS_DIGIT;
        }
        if (b == ' ') {
            classes |= COLLATION_CLASS_SPACE;
        }
        // 0x81-0x84 get bit 1 together with the lead-letter class.
        if (b >= 0x81 && b <= 0x84) {
            classes |= 1 | COLLATION_CLASS_LEAD_LETTER;
        }
        order.class_bits[b] = classes;
    }
    // Swaps four entries in both tables: 0xF0 and 0xF1 take 254 and 255, and 0xFE and 0xFF take
    // 0xF0 and 0xF1. Each table therefore still gives 256 bytes 256 distinct values in the
    // case-sensitive table.
    for (uint8_t* weights : {order.case_sensitive_weight, order.case_insensitive_weight}) {
        weights[0xF0] = 254;
        weights[0xF1] = 255;
        weights[0xFE] = 0xF0;  // the bytes whose weights 0xF0 and 0xF1 took
        weights[0xFF] = 0xF1;
    }
    // One IANA label, followed by a null entry after it.
    labels[0] = {"test-charset", CS_LABEL_IANA};
    labels[1] = {nullptr, 0};
    double_byte.iana_label = &labels[0];
    double_byte.labels = labels;
    double_byte.min_bytes_per_char = 1;
    double_byte.max_bytes_per_char = 2;
    double_byte.packed_order = &order;
    // The copy shares the order and labels; only the maximum character width changes, to 1.
    single_byte = double_byte;
    single_byte.max_bytes_per_char = 1;
    double_byte_row.label = "TESTDBCS";
    double_byte_row.charset = &double_byte;
    double_byte_row.type = COLLATION_TYPE_LEGACY;
    // The single-byte row copies the type and differs in label and character set.
    single_byte_row = double_byte_row;
    single_byte_row.label = "TESTSBCS";
    single_byte_row.charset = &single_byte;
}

// A function-local static is built on the first call and lives to program exit, so the addresses
// the rows hold into it stay valid.
const TestCollationRows& test_rows() {
    static const TestCollationRows rows;
    return rows;
}

LegacyCollation make_test_collation(bool multibyte, a_case_sensitivity case_sensitivity) {
    const TestCollationRows& rows = test_rows();
    return LegacyCollation(nullptr, multibyte ? &rows.double_byte_row : &rows.single_byte_row, &rows.order,
                           UTCollationTailoring(case_sensitivity), 0);
}

// Looks up a built-in row by label and collates on the packed order carried by that row's
// character set.
LegacyCollation make_table_collation(const char* label, a_case_sensitivity case_sensitivity) {
    const CollationInfo* row = UTLocaleBase::GetCollationInfoFromLabel(label);
    EXPECT_NE(row, nullptr) << label;
    EXPECT_NE(row->charset->packed_order, nullptr) << label;
    return LegacyCollation(nullptr, row, row->charset->packed_order, UTCollationTailoring(case_sensitivity), 0);
}
