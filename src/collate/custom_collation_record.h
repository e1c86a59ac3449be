// Filling, writing and reading the description of a user-defined collation
// (a_custom_collation_info, locale/custom_collation_info.h). Its serialised
// form is a format: the 16-bit version 2 (bytes 0x02 0x00), then the record's
// 1828 bytes, little-endian, then the end of the stream:
//   0 label[51]  51 charset label[51]  102 case-sensitive order name[51]
//   153 case-insensitive order name[51]  204 description[129]
//   333 ICU locale[193]  526 zero[2]  528 case u32  532 accent u32
//   536 punctuation u32  540 type u8  541 zero[3]  544 reserved u32
//   548 packed collation order[1280]
#pragma once

#include "core/utstream.h"
#include "locale/charset_info.h"
#include "locale/collation_info.h"
#include "locale/custom_collation_info.h"
#include "locale/packed_collation_order.h"
#include "locale/utcolltailoring.h"

// Bytes of the record in its serialised form, the version not counted.
inline constexpr unsigned CUSTOM_COLLATION_RECORD_SIZE = 1828;

// The version the serialised form starts with.
inline constexpr unsigned CUSTOM_COLLATION_RECORD_VERSION = 2;

// Describes an existing collation: label, both legacy order names and type from
// collation, the charset's primary registered label, the 1280 bytes of order,
// the tailoring's ICU locale and its case, accent and punctuation values;
// description "". Texts are cut to their fields with a NUL; a NULL pointer
// gives "" (an all-zero order for a NULL order, type 0 for a NULL collation).
void custom_collation_set(a_custom_collation_info& record, const CollationInfo* collation, const CharsetInfo* charset,
                          const a_packed_collation_order* order, const UTCollationTailoring& tailoring);

// Describes a legacy collation of one's own: label, description and charset
// label (cut to their fields with a NUL; NULL gives ""), the 1280 bytes at
// order (left as they are when order is NULL), type 'L'; the other fields keep
// their values.
void custom_collation_set(a_custom_collation_info& record, const char* label, const char* description,
                          const unsigned char* order, const char* charset_label);

// Writes the version and the record's 1828 bytes to out. Returns true when out
// took all 1830 bytes.
bool custom_collation_serialize(const a_custom_collation_info& record, UTOStream& out);

// Reads a serialised record from in, reading on while the stream delivers:
// the version bytes 0x02 0x00, exactly 1828 record bytes, then the end of the
// stream. Returns true and fills record, or false with record unchanged on a
// wrong version, a short stream or bytes after the record. Text fields are
// taken as they come (a field without a NUL is bounded by its size wherever
// it is read).
bool custom_collation_deserialize(a_custom_collation_info& record, UTIStream& in);
