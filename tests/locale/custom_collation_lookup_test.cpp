// Custom collation rows built from user-defined collation records.
#include "locale/custom_collation_info.h"
#include "locale/utlocale_base.h"

#include "core/utmem.h"
#include "core/utstr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Lets unique_ptr release rows through destroy_custom, the counterpart of create_custom, instead
// of delete.
struct CustomRowDeleter {
    void operator()(CollationInfo* row) const { CollationInfo::destroy_custom(row); }
};
using CustomRow = std::unique_ptr<CollationInfo, CustomRowDeleter>;

// create_custom takes the record by address. The row is owned by the returned pointer.
CustomRow make_row(const a_custom_collation_info& record) { return CustomRow(CollationInfo::create_custom(&record)); }

// The field size is deduced from the array, so the copy is bounded by the field's real size.
template <unsigned size>
void set_field(char (&field)[size], const char* text) {
    // An ASSERT in a void helper ends only the helper. The test goes on after a failed copy, with
    // the failure recorded.
    ASSERT_TRUE(ut_strcpy(field, size, text));
}

// Builds a record with the given names and type, and fills its packed order with a recognisable
// pattern so that a copy can be compared byte for byte.
a_custom_collation_info record_with(const char* label, const char* charset_label, uint8_t type) {
    a_custom_collation_info record;
    set_field(record.label, label);
    set_field(record.charset_label, charset_label);
    record.type = type;
    // Weights run downward from 255 and class bits go up in steps of 7, wrapping past 255 through
    // the cast. For example, i=2 gives 253 and 14, and i=37 gives 218 and 3.
    for (unsigned i = 0; i < sizeof record.order.class_bits; ++i) {
        record.order.case_sensitive_weight[i] = static_cast<uint8_t>(255 - i);
        record.order.class_bits[i] = static_cast<uint8_t>(i * 7);
    }
    return record;
}

TEST(CustomCollation, ARecordNamingAStaticRowTakesThatRowsNamesMasksAndListing) {
    // The label is lowercase, but it still matches the static row 1252LATIN1.
    const a_custom_collation_info record = record_with("1252latin1", "windows-1252", COLLATION_TYPE_LEGACY);
    CustomRow row = make_row(record);
    ASSERT_NE(row, nullptr);
    // The label is the record's own text in its own case, while the names, masks and listing flag
    // come from the static row.
    EXPECT_STREQ(row->label, "1252latin1");  // the record's own text
    EXPECT_EQ(row->charset, UTLocaleBase::GetCharsetInfoFromLabel("windows-1252", 0xFFFFFFFF));
    EXPECT_STREQ(row->case_sensitive_order, "dictionary_iso_1");
    EXPECT_STREQ(row->case_insensitive_order, "nocase_iso_1");
    EXPECT_EQ(row->language_mask, 0x8001C7u);
    EXPECT_EQ(row->default_for_language_mask, 0x8001C7u);
    EXPECT_EQ(row->description_id, 13669u);
    EXPECT_EQ(row->listing_flag, 0);
    EXPECT_EQ(row->type, COLLATION_TYPE_LEGACY);
    EXPECT_EQ(row->custom, 1);
    EXPECT_EQ(row->custom_description, nullptr);
    const a_packed_collation_order* order = row->get_packed_collation_for_custom_collation();
    ASSERT_NE(order, nullptr);
    // The order is a copy held by the row: it sits at a different address but has the same bytes.
    EXPECT_NE(order, &record.order);
    EXPECT_EQ(std::memcmp(order, &record.order, sizeof record.order), 0);
}

TEST(CustomCollation, LegacyNamesOfTheRecordOverrideThoseOfTheStaticRow) {
    a_custom_collation_info record = record_with("SJIS", "Shift_JIS", COLLATION_TYPE_LEGACY);
    // Only the case-sensitive order name is given. The row must take it and keep the static row's
    // case-insensitive name.
    set_field(record.case_sensitive_order, "my_order");
    CustomRow row = make_row(record);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->case_sensitive_order, "my_order");
    EXPECT_STREQ(row->case_insensitive_order, "bin_sjis");
    // The listing flag follows the static row, so it is 1 here but 0 for 1252latin1.
    EXPECT_EQ(row->listing_flag, 1);
    EXPECT_EQ(row->charset, UTLocaleBase::GetCharsetInfoFromLabel("Shift_JIS", 0xFFFFFFFF));
}

TEST(CustomCollation, ARecordOfItsOwnKeepsItsTextsAndHasNoLanguages) {
    // A label that matches no static row: the row keeps the record's texts and has no languages,
    // no description id and no listing.
    a_custom_collation_info record = record_with("MyCollation", "cp1250", COLLATION_TYPE_LEGACY);
    set_field(record.case_sensitive_order, "cs_order");
    set_field(record.description, "Mine");
    CustomRow row = make_row(record);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->label, "MyCollation");
    // "cp1250" is no registered name: the label of any kind decides.
    EXPECT_EQ(row->charset, UTLocaleBase::GetCharsetInfoFromLabel("windows-1250", 0xFFFFFFFF));
    EXPECT_STREQ(row->case_sensitive_order, "cs_order");
    // The record gives no case-insensitive order name, and the row ends up with the empty string.
    EXPECT_STREQ(row->case_insensitive_order, "");
    ASSERT_NE(row->custom_description, nullptr);
    EXPECT_STREQ(row->custom_description, "Mine");
    EXPECT_EQ(row->language_mask, 0u);
    EXPECT_EQ(row->default_for_language_mask, 0u);
    EXPECT_EQ(row->description_id, 0u);
    EXPECT_EQ(row->listing_flag, 0);
}

TEST(CustomCollation, IcuRecordsHaveNoCharacterSetAndUnknownLabelsGiveNone) {
    // An ICU record gets no character set even with a valid label, and its language mask has all
    // 26 low bits set.
    CustomRow icu = make_row(record_with("UCA", "UTF-8", COLLATION_TYPE_ICU));
    ASSERT_NE(icu, nullptr);
    EXPECT_EQ(icu->charset, nullptr);
    EXPECT_EQ(icu->type, COLLATION_TYPE_ICU);
    EXPECT_EQ(icu->language_mask, 0x3FFFFFFu);
    // A charset label that nothing matches leaves the legacy row without a character set.
    CustomRow unknown = make_row(record_with("Other", "no-such-set", COLLATION_TYPE_LEGACY));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->charset, nullptr);
}

// Every text field is filled to its last byte with no NUL. The row's copies must stop at a bounded
// length: 51 characters for the names and 129 for the description.
TEST(CustomCollation, TextFieldsWithoutTheirNulAreBoundedByTheirSize) {
    a_custom_collation_info record;
    std::memset(record.label, 'a', sizeof record.label);
    std::memset(record.charset_label, 'b', sizeof record.charset_label);
    std::memset(record.case_sensitive_order, 'c', sizeof record.case_sensitive_order);
    std::memset(record.case_insensitive_order, 'd', sizeof record.case_insensitive_order);
    std::memset(record.description, 'e', sizeof record.description);
    record.type = COLLATION_TYPE_LEGACY;
    CustomRow row = make_row(record);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->label), std::string(51, 'a'));
    EXPECT_EQ(std::string(row->case_sensitive_order), std::string(51, 'c'));
    EXPECT_EQ(std::string(row->case_insensitive_order), std::string(51, 'd'));
    EXPECT_EQ(std::string(row->custom_description), std::string(129, 'e'));
    // A label made of 'b' characters matches no set, so the charset stays null.
    EXPECT_EQ(row->charset, nullptr);
}

// A memory backend whose allocations all fail.
void* failing_malloc(std::size_t) { return nullptr; }
// Every allocation through this backend gives null, and its third member returns 0.
void* failing_realloc(void*, std::size_t) { return nullptr; }
unsigned no_retry() { return 0; }
const a_utmem_backend FAILING_BACKEND = {failing_malloc, failing_realloc, no_retry};

TEST(CustomCollation, NoRecordOrNoMemoryGivesNoRow) {
    // A null record gives no row without touching memory.
    EXPECT_EQ(CollationInfo::create_custom(nullptr), nullptr);
    const a_custom_collation_info record = record_with("MyCollation", "UTF-8", COLLATION_TYPE_LEGACY);
    // The previous backend is put back before any expectation, so later tests allocate normally
    // whatever the outcome.
    const a_utmem_backend* previous = ut_set_memory_backend(&FAILING_BACKEND);
    CollationInfo* row = CollationInfo::create_custom(&record);
    ut_set_memory_backend(previous);
    EXPECT_EQ(row, nullptr);
}

TEST(CustomCollation, DestroyLeavesStaticRowsAlone) {
    // The static row is copied so its label can be compared after destroy_custom is asked to free
    // it.
    const CollationInfo before = UTLocaleBase::_collation_info[1];
    // The table is const, so const_cast is needed just to make the call. The expectation below
    // shows that the static row survives.
    CollationInfo::destroy_custom(const_cast<CollationInfo*>(&UTLocaleBase::_collation_info[1]));
    CollationInfo::destroy_custom(nullptr);
    EXPECT_STREQ(UTLocaleBase::_collation_info[1].label, before.label);
}

TEST(CustomCollationDeathTest, AskingAStaticRowForItsOwnOrderIsAnAssertionFailure) {
    const CollationInfo* row = UTLocaleBase::GetCollationInfoFromLabel("ISO1LATIN1");
    ASSERT_NE(row, nullptr);
    // The regex also requires the message to come from the utils/locale/utlocale source.
    EXPECT_DEATH(row->get_packed_collation_for_custom_collation(),
                 "Illegal function call for non-custom collation\\..*utils/locale/utlocale.*477");
}

}  // namespace
