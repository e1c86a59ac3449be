// The custom collation record: what set fills in, and the serialised form
// (version 2, 1828 little-endian bytes, then the end of the stream).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collate/collation_fixture.h"
#include "collate/custom_collation_record.h"
#include "collate/key_bytes.h"
#include "collate/test_streams.h"
#include "locale/utlocale_base.h"

namespace {

// Writes the record to a string stream, expects success, and returns the bytes written.
Bytes serialized(const a_custom_collation_info& record) {
    StringOStream out;
    EXPECT_TRUE(custom_collation_serialize(record, out));
    return Bytes(out.text.begin(), out.text.end());
}

// Reads through a buffer stream spanning exactly the given bytes.
bool deserialize(const Bytes& bytes, a_custom_collation_info& record) {
    UTBufIStream in(bytes.data(), static_cast<unsigned>(bytes.size()));
    return custom_collation_deserialize(record, in);
}

// 1830 bytes in all: two version bytes (0x02, 0x00) and 1828 record bytes. A fresh record is zero
// except for three little-endian 32-bit values at record offset 528.
TEST(CustomCollationRecord, AFreshRecordSerialisesToTheVersionAndItsDefaults) {
    const a_custom_collation_info fresh;
    Bytes expected(1830, 0);
    expected[0] = 0x02;
    const unsigned char defaults[] = {0x6E, 0, 0, 0, 0x6E, 0, 0, 0, 0x70, 0, 0, 0};
    std::memcpy(expected.data() + 2 + 528, defaults, sizeof defaults);
    EXPECT_EQ(serialized(fresh), expected);
}

// Record offsets after the version: label 0, charset label 51, description 204, case sensitivity
// 528, accent sensitivity 532, 'L' at 540, reserved 544. Class_bits[255] sits in the last byte,
// 1827. Multi-byte values are little-endian, e.g. 0xA1B2C3D4 is stored as D4 C3 B2 A1.
TEST(CustomCollationRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    a_custom_collation_info record;
    custom_collation_set(record, "MINE", "my order", nullptr, "UTF-8");
    record.case_sensitivity = CASE_UPPER_FIRST;
    record.accent_sensitivity = static_cast<an_accent_sensitivity>(0x04030201);
    record.reserved = 0xA1B2C3D4;
    record.order.class_bits[255] = 0x99;
    const Bytes bytes = serialized(record);
    ASSERT_EQ(bytes.size(), 1830u);
    const unsigned char* r = bytes.data() + 2;
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 0), "MINE");
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 51), "UTF-8");
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 204), "my order");
    EXPECT_EQ(Bytes(r + 528, r + 536), (Bytes{0x41, 0, 0, 0, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(r[540], 'L');
    EXPECT_EQ(Bytes(r + 544, r + 548), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(r[1827], 0x99);
}

// Filling from a built-in row copies its label, charset label and order name, plus the tailoring's
// locale and sensitivities. The round trip must give identical bytes and an order equal to the
// row's packed order.
TEST(CustomCollationRecord, DeserialiseRestoresEveryFieldOfASerialisedRecord) {
    a_custom_collation_info record;
    UTCollationTailoring tailoring("Locale=de;CaseSensitivity=UpperFirst;AccentSensitivity=Respect");
    ASSERT_TRUE(tailoring.is_valid());
    const CollationInfo* row = UTLocaleBase::GetCollationInfoFromLabel("ISO1LATIN1");
    custom_collation_set(record, row, row->charset, row->charset->packed_order, tailoring);
    EXPECT_STREQ(record.label, "ISO1LATIN1");
    EXPECT_STREQ(record.charset_label, "ISO_8859-1:1987");
    EXPECT_STREQ(record.case_sensitive_order, "bin_iso_1");
    EXPECT_STREQ(record.icu_locale, "de");
    EXPECT_EQ(record.case_sensitivity, CASE_UPPER_FIRST);
    EXPECT_EQ(record.accent_sensitivity, ACCENT_RESPECT);
    EXPECT_EQ(record.type, COLLATION_TYPE_LEGACY);

    a_custom_collation_info copy;
    ASSERT_TRUE(deserialize(serialized(record), copy));
    EXPECT_EQ(serialized(copy), serialized(record));
    EXPECT_EQ(std::memcmp(&copy.order, row->charset->packed_order, sizeof copy.order), 0);
    EXPECT_STREQ(copy.icu_locale, "de");
}

// Refused inputs are: one trailing byte, a nonzero second version byte, version 1, one byte short,
// the version alone, and nothing. A refused record keeps its earlier label, so a failed read
// leaves the fields as they were.
TEST(CustomCollationRecord, DeserialiseRefusesWrongVersionsShortStreamsAndTrailingBytes) {
    a_custom_collation_info source;
    custom_collation_set(source, "SOURCE", "", nullptr, "US-ASCII");
    const Bytes good = serialized(source);

    Bytes extra = good;
    extra.push_back(0);
    Bytes wrong_version = good;
    wrong_version[1] = 0x01;
    Bytes old_version = good;
    old_version[0] = 0x01;
    const Bytes short_record(good.begin(), good.end() - 1);
    const Bytes version_only(good.begin(), good.begin() + 2);
    const Bytes nothing;
    const Bytes* refused[] = {&extra, &wrong_version, &old_version, &short_record, &version_only, &nothing};
    for (const Bytes* bytes : refused) {
        a_custom_collation_info record;
        custom_collation_set(record, "KEPT", "", nullptr, "UTF-8");
        EXPECT_FALSE(deserialize(*bytes, record)) << bytes->size() << " bytes";
        EXPECT_STREQ(record.label, "KEPT");
    }
    // The same bytes delivered seven at a time are accepted.
    a_custom_collation_info record;
    TrickleIStream trickle(std::string(good.begin(), good.end()), 7);
    EXPECT_TRUE(custom_collation_deserialize(record, trickle));
    EXPECT_STREQ(record.label, "SOURCE");
}

// Every byte after the version is 'x' (0x78), so no text field has a NUL and each 32-bit field
// reads 0x78787878.
TEST(CustomCollationRecord, FieldsWithoutTheirNulStayBoundedByTheirSize) {
    Bytes bytes(1830, 'x');
    bytes[0] = 0x02;
    bytes[1] = 0x00;
    a_custom_collation_info record;
    ASSERT_TRUE(deserialize(bytes, record));
    EXPECT_EQ(record.type, 'x');
    EXPECT_EQ(record.case_sensitivity, static_cast<a_case_sensitivity>(0x78787878));
    // The row built from it reads each text within its field.
    CollationInfo* row = CollationInfo::create_custom(&record);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->label), std::string(51, 'x'));
    CollationInfo::destroy_custom(row);
}

// Setting keeps 50 label characters and 128 description characters. A null charset leaves an empty
// charset label.
TEST(CustomCollationRecord, SetCutsLongTextsToTheirFieldsAndSerialiseReportsAFullStream) {
    a_custom_collation_info record;
    const std::string long_label(80, 'L');
    const std::string long_description(200, 'd');
    custom_collation_set(record, long_label.c_str(), long_description.c_str(), nullptr, nullptr);
    EXPECT_EQ(std::string(record.label), std::string(50, 'L'));
    EXPECT_EQ(std::string(record.description), std::string(128, 'd'));
    EXPECT_STREQ(record.charset_label, "");

    // A 100-byte block cannot take 1830 bytes, so serialise answers false.
    unsigned char block[100];
    UTBufOStream small(block, sizeof block);
    EXPECT_FALSE(custom_collation_serialize(record, small));
}

}  // namespace
