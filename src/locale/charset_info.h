// One row of the character-set table: labels, byte widths, the substitution
// sequence, code-page ids and the byte tables of the set. Rows are constant
// data, initialised before main, and are passed around by pointer.
#pragma once

#include <cstdint>

#include "locale/packed_collation_order.h"

// Label kinds; one label may carry several.
inline constexpr uint32_t CS_LABEL_IANA = 0x1;            // primary registered name
inline constexpr uint32_t CS_LABEL_IANA_ALIAS = 0x2;      // registered alias
inline constexpr uint32_t CS_LABEL_MIME = 0x4;            // MIME name
inline constexpr uint32_t CS_LABEL_JAVA = 0x8;            // Java name
inline constexpr uint32_t CS_LABEL_WINDOWS = 0x10;        // Windows name
inline constexpr uint32_t CS_LABEL_ICU_CANONICAL = 0x20;  // ICU canonical name, always with CS_LABEL_ICU
inline constexpr uint32_t CS_LABEL_IBM = 0x40;            // IBM name
inline constexpr uint32_t CS_LABEL_ICU = 0x80;            // a name ICU's converter open accepts
inline constexpr uint32_t CS_LABEL_LEGACY = 0x100;        // the product's short name (resource file names)
inline constexpr uint32_t CS_LABEL_ALL_KINDS = 0x1FF;

// Character-set ids with a fixed meaning; ids run from 0 to 57 and skip 26.
inline constexpr uint8_t CHARSET_ID_UTF8 = 54;
inline constexpr uint8_t CHARSET_ID_UTF16_NATIVE = 55;  // little-endian, this machine's order
inline constexpr uint8_t CHARSET_ID_UTF16_OTHER = 56;   // big-endian
inline constexpr uint8_t CHARSET_ID_CESU8 = 57;
// One past the highest id: the size of a cache indexed by id.
inline constexpr unsigned CHARSET_ID_LIMIT = 58;

// One entry of a row's label list; the list ends with an entry whose label is null.
struct a_charset_label {
    const char* label;
    uint32_t kinds;
};

// 1 when the two labels are equal under the label rule: runs of ' ', '-' and
// '_' are skipped in both texts and 'A'-'Z' equal 'a'-'z' (no other folding),
// so "latin-1", "LATIN_1" and "latin 1" all equal "latin1". 0 otherwise, also
// when either text is NULL.
unsigned equal_charset_labels(const char* a, const char* b);

struct CharsetInfo {
    // The primary label of each kind, pointing into `labels`; a kind without
    // one points at the list's terminating entry (whose label is null).
    const a_charset_label* iana_label;        // CS_LABEL_IANA
    const a_charset_label* iana_alias_label;  // CS_LABEL_IANA_ALIAS
    const a_charset_label* mime_label;        // CS_LABEL_MIME
    const a_charset_label* icu_label;         // CS_LABEL_ICU
    const a_charset_label* java_label;        // CS_LABEL_JAVA
    const a_charset_label* legacy_label;      // CS_LABEL_LEGACY
    const a_charset_label* labels;
    // UTF-16 code unit of each byte 0x80..0xFF (128 entries), or null.
    const uint16_t* upper128_map;
    int32_t legacy_lib_id;
    int32_t microsoft_code_page;  // -1 when there is none
    uint8_t min_bytes_per_char;
    uint8_t max_bytes_per_char;
    uint8_t id;
    uint8_t substitution_length;  // 1 to 3
    uint8_t substitution[4];      // the first substitution_length bytes are used
    // Weights, case maps and classes of the set; null only for the UTF-16 rows.
    const a_packed_collation_order* packed_order;

    // 1 when one of the row's labels whose kind bits intersect `kinds` equals
    // label under the label rule; 0 otherwise and for a NULL label.
    unsigned match_label(const char* label, uint32_t kinds) const;

    // The loop behind match_label: the same answer.
    unsigned do_match_label(const char* label, uint32_t kinds) const;

    // The row's primary label of `kind` (CS_LABEL_IANA_ALIAS, _MIME, _JAVA, _ICU
    // or _LEGACY); the kind-CS_LABEL_IANA label when the row has none of that
    // kind or for any other kind; "unknown" for a NULL row. Never NULL.
    static const char* safe_label(const CharsetInfo* row, uint32_t kind);

    // 1 when label equals "UTF16BE", "UTF16LE", "UTF16PE" or "UTF16OE" under the
    // label rule (so "UTF-16BE" counts); 0 otherwise and for NULL.
    static unsigned is_UTF16_explicit_endian_label(const char* label);

    // Length of the byte-order mark at the start of (buffer, length): 2 for
    // FE FF or FF FE, 3 for EF BB BF, 0 when there is none, the buffer is too
    // short to hold it, or the buffer is NULL.
    static unsigned get_BOM_length(const void* buffer, unsigned length);

    // The row's byte-order mark and its length in *length (when length is not
    // NULL): EF BB BF for UTF-8, FF FE for native (little-endian) UTF-16, FE FF
    // for big-endian UTF-16. NULL with length 0 for every other row.
    const unsigned char* get_BOM(unsigned* length) const;
};
