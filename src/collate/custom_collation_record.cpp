// The description of a user-defined collation: filling it, and its serialised
// form, written and read byte by byte (little-endian), every field bounded by
// its size.
#include "collate/custom_collation_record.h"

#include <cstring>

#include "core/utstr.h"
#include "platform/endian.h"

namespace {

// Offsets of the record's fields in the serialised form.
constexpr unsigned LABEL_OFFSET = 0;
// Each of the four label and order-name fields takes 51 bytes, so their offsets step by 51. The
// 129-byte description ends at 333, where the ICU locale starts.
constexpr unsigned CHARSET_LABEL_OFFSET = 51;
constexpr unsigned CASE_SENSITIVE_ORDER_OFFSET = 102;
constexpr unsigned CASE_INSENSITIVE_ORDER_OFFSET = 153;
constexpr unsigned DESCRIPTION_OFFSET = 204;
constexpr unsigned ICU_LOCALE_OFFSET = 333;
// The three sensitivities and reserved are 4-byte values, 4 bytes apart. type at 540 is a single
// byte, so 541–543 are never written and stay zero.
constexpr unsigned CASE_OFFSET = 528;
constexpr unsigned ACCENT_OFFSET = 532;
constexpr unsigned PUNCTUATION_OFFSET = 536;
constexpr unsigned TYPE_OFFSET = 540;
constexpr unsigned RESERVED_OFFSET = 544;
constexpr unsigned ORDER_OFFSET = 548;
// Ties the layout to the order's size: 548 + 1280 = 1828.
static_assert(ORDER_OFFSET + sizeof(a_packed_collation_order) == CUSTOM_COLLATION_RECORD_SIZE);
// The ICU locale field ends at 526, so bytes 526–527 lie between it and the case value and stay
// zero.
static_assert(ICU_LOCALE_OFFSET + CUSTOM_COLLATION_ICU_LOCALE_SIZE == 526);

// The version, as the serialised form starts with it: 16 bits, little-endian.
constexpr unsigned VERSION_SIZE = 2;
// Version 2 becomes the bytes 0x02 0x00, low byte first.
constexpr unsigned char VERSION_BYTES[VERSION_SIZE] = {CUSTOM_COLLATION_RECORD_VERSION & 0xFF,
                                                       CUSTOM_COLLATION_RECORD_VERSION >> 8};

// Reads until n bytes have come or a read delivers nothing; returns the count read.
unsigned read_fully(UTIStream& in, unsigned char* buf, unsigned n) {
    unsigned total = 0;
    // A stream may deliver a request in several pieces. For example, 1828 bytes may come as 1000
    // and then 828. A read of 0 ends the loop early, and the caller sees the short count.
    while (total < n) {
        const unsigned got = stream_read(in, buf + total, n - total);
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

// A NULL text is stored as "".
void copy_text(char* field, unsigned size, const char* text) { ut_strcpy(field, size, text != nullptr ? text : ""); }

void encode(const a_custom_collation_info& record, unsigned char* bytes) {
    // Zeroing first makes the gaps at 526–527 and 541–543 come out as zero bytes.
    std::memset(bytes, 0, CUSTOM_COLLATION_RECORD_SIZE);
    // Text fields are copied at their full size, so any bytes after a field's NUL go out as they
    // are in the record.
    std::memcpy(bytes + LABEL_OFFSET, record.label, sizeof record.label);
    std::memcpy(bytes + CHARSET_LABEL_OFFSET, record.charset_label, sizeof record.charset_label);
    std::memcpy(bytes + CASE_SENSITIVE_ORDER_OFFSET, record.case_sensitive_order, sizeof record.case_sensitive_order);
    std::memcpy(bytes + CASE_INSENSITIVE_ORDER_OFFSET, record.case_insensitive_order,
                sizeof record.case_insensitive_order);
    std::memcpy(bytes + DESCRIPTION_OFFSET, record.description, sizeof record.description);
    std::memcpy(bytes + ICU_LOCALE_OFFSET, record.icu_locale, sizeof record.icu_locale);
    // Stored low byte first whatever the host byte order, so a record written on one machine reads
    // back the same on another.
    store_le32(bytes + CASE_OFFSET, record.case_sensitivity);
    store_le32(bytes + ACCENT_OFFSET, record.accent_sensitivity);
    store_le32(bytes + PUNCTUATION_OFFSET, record.punctuation_sensitivity);
    bytes[TYPE_OFFSET] = record.type;
    store_le32(bytes + RESERVED_OFFSET, record.reserved);
    // The order is copied as raw bytes with no byte-order conversion, in both encode and decode.
    std::memcpy(bytes + ORDER_OFFSET, &record.order, sizeof record.order);
}

void decode(const unsigned char* bytes, a_custom_collation_info& record) {
    std::memcpy(record.label, bytes + LABEL_OFFSET, sizeof record.label);
    std::memcpy(record.charset_label, bytes + CHARSET_LABEL_OFFSET, sizeof record.charset_label);
    std::memcpy(record.case_sensitive_order, bytes + CASE_SENSITIVE_ORDER_OFFSET, sizeof record.case_sensitive_order);
    std::memcpy(record.case_insensitive_order, bytes + CASE_INSENSITIVE_ORDER_OFFSET,
                sizeof record.case_insensitive_order);
    std::memcpy(record.description, bytes + DESCRIPTION_OFFSET, sizeof record.description);
    std::memcpy(record.icu_locale, bytes + ICU_LOCALE_OFFSET, sizeof record.icu_locale);
    // The 32-bit values are cast to their enum types as read.
    record.case_sensitivity = static_cast<a_case_sensitivity>(load_le32(bytes + CASE_OFFSET));
    record.accent_sensitivity = static_cast<an_accent_sensitivity>(load_le32(bytes + ACCENT_OFFSET));
    record.punctuation_sensitivity = static_cast<a_punctuation_sensitivity>(load_le32(bytes + PUNCTUATION_OFFSET));
    record.type = bytes[TYPE_OFFSET];
    record.reserved = load_le32(bytes + RESERVED_OFFSET);
    std::memcpy(&record.order, bytes + ORDER_OFFSET, sizeof record.order);
}

}  // namespace

void custom_collation_set(a_custom_collation_info& record, const CollationInfo* collation, const CharsetInfo* charset,
                          const a_packed_collation_order* order, const UTCollationTailoring& tailoring) {
    copy_text(record.label, sizeof record.label, collation != nullptr ? collation->label : nullptr);
    // The charset label is taken only when both the charset and its primary label exist; otherwise
    // it is "".
    copy_text(record.charset_label, sizeof record.charset_label,
              charset != nullptr && charset->iana_label != nullptr ? charset->iana_label->label : nullptr);
    copy_text(record.case_sensitive_order, sizeof record.case_sensitive_order,
              collation != nullptr ? collation->case_sensitive_order : nullptr);
    copy_text(record.case_insensitive_order, sizeof record.case_insensitive_order,
              collation != nullptr ? collation->case_insensitive_order : nullptr);
    copy_text(record.description, sizeof record.description, "");
    if (order != nullptr) {
        record.order = *order;
    } else {
        // Value-initialisation gives the all-zero order.
        record.order = a_packed_collation_order{};
    }
    copy_text(record.icu_locale, sizeof record.icu_locale, tailoring.GetICULocale());
    record.case_sensitivity = tailoring.GetCaseSensitivity();
    record.accent_sensitivity = tailoring.GetAccentSensitivity();
    record.punctuation_sensitivity = tailoring.GetPunctuationSensitivity();
    // reserved is not set here and keeps whatever the record held before.
    record.type = collation != nullptr ? collation->type : 0;
}

void custom_collation_set(a_custom_collation_info& record, const char* label, const char* description,
                          const unsigned char* order, const char* charset_label) {
    copy_text(record.label, sizeof record.label, label);
    copy_text(record.charset_label, sizeof record.charset_label, charset_label);
    copy_text(record.description, sizeof record.description, description);
    // With a NULL order, the record's existing order stays. The tailoring values, ICU locale and
    // both order names are also left as they were.
    if (order != nullptr) {
        std::memcpy(&record.order, order, sizeof record.order);
    }
    record.type = COLLATION_TYPE_LEGACY;
}

bool custom_collation_serialize(const a_custom_collation_info& record, UTOStream& out) {
    // Builds all 1830 bytes first so the whole record goes out in a single write.
    unsigned char bytes[VERSION_SIZE + CUSTOM_COLLATION_RECORD_SIZE];
    std::memcpy(bytes, VERSION_BYTES, VERSION_SIZE);
    encode(record, bytes + VERSION_SIZE);
    return stream_write(out, bytes, sizeof bytes) == sizeof bytes;
}

bool custom_collation_deserialize(a_custom_collation_info& record, UTIStream& in) {
    unsigned char version[VERSION_SIZE];
    // The version is checked before any record bytes are read, so a wrong version consumes only
    // two bytes.
    if (read_fully(in, version, VERSION_SIZE) != VERSION_SIZE ||
        std::memcmp(version, VERSION_BYTES, VERSION_SIZE) != 0) {
        return false;
    }
    // Decoding from this local buffer only after every check passes is what keeps record unchanged
    // on failure.
    unsigned char bytes[CUSTOM_COLLATION_RECORD_SIZE];
    if (read_fully(in, bytes, CUSTOM_COLLATION_RECORD_SIZE) != CUSTOM_COLLATION_RECORD_SIZE) {
        return false;
    }
    unsigned char extra;
    // Probes for one more byte: any byte after the record means failure, and that byte is
    // consumed.
    if (stream_read(in, &extra, 1) != 0) {
        return false;
    }
    decode(bytes, record);
    return true;
}
