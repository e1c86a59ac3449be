// Labels, byte-order marks and the label rule of the character-set rows.
#include "locale/charset_info.h"

#include "platform/ascii.h"

namespace {

// Blanks, '-' and '_' are passed over when labels are compared, so "UTF-8", "UTF_8" and "UTF 8"
// read alike.
constexpr bool is_label_separator(char c) { return c == ' ' || c == '-' || c == '_'; }

// Stops at the terminating NUL, which is not a separator, so it never runs past the text's end.
const char* skip_label_separators(const char* text) {
    while (is_label_separator(*text))
        ++text;
    return text;
}

const unsigned char UTF8_BOM[] = {0xEF, 0xBB, 0xBF};
const unsigned char UTF16_LITTLE_ENDIAN_BOM[] = {0xFF, 0xFE};
const unsigned char UTF16_BIG_ENDIAN_BOM[] = {0xFE, 0xFF};

const char* const UTF16_EXPLICIT_ENDIAN_LABELS[] = {"UTF16BE", "UTF16LE", "UTF16PE", "UTF16OE"};

}  // namespace

// Returns 1 when the two labels agree character by character after separators are skipped on both
// sides and each character goes through fold_ascii; a NULL on either side gives 0. Trailing
// separators are skipped too, so "UTF8-" equals "UTF8".
unsigned equal_charset_labels(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return 0;
    for (;;) {
        a = skip_label_separators(a);
        b = skip_label_separators(b);
        if (fold_ascii(static_cast<unsigned char>(*a)) != fold_ascii(static_cast<unsigned char>(*b))) return 0;
        // Reached only when the characters agree, so a's end here means b has ended with it.
        if (*a == '\0') return 1;
        ++a;
        ++b;
    }
}

unsigned CharsetInfo::match_label(const char* label, uint32_t kinds) const { return do_match_label(label, kinds); }

// Walks the row's label list up to the entry with a NULL label; an entry counts only when its
// kinds share a bit with kinds, so kinds 0 matches nothing.
unsigned CharsetInfo::do_match_label(const char* label, uint32_t kinds) const {
    if (label == nullptr) return 0;
    for (const a_charset_label* entry = labels; entry->label != nullptr; ++entry) {
        if ((entry->kinds & kinds) != 0 && equal_charset_labels(entry->label, label)) return 1;
    }
    return 0;
}

// A NULL row gives "unknown"; a kind without its own label in the row, or an unlisted kind, falls
// back to the row's IANA label, which must therefore be set.
const char* CharsetInfo::safe_label(const CharsetInfo* row, uint32_t kind) {
    if (row == nullptr) return "unknown";
    const a_charset_label* primary = nullptr;
    switch (kind) {
        case CS_LABEL_IANA_ALIAS:
            primary = row->iana_alias_label;
            break;
        case CS_LABEL_MIME:
            primary = row->mime_label;
            break;
        case CS_LABEL_JAVA:
            primary = row->java_label;
            break;
        case CS_LABEL_ICU:
            primary = row->icu_label;
            break;
        case CS_LABEL_LEGACY:
            primary = row->legacy_label;
            break;
        default:
            break;
    }
    if (primary != nullptr && primary->label != nullptr) return primary->label;
    return row->iana_label->label;
}

unsigned CharsetInfo::is_UTF16_explicit_endian_label(const char* label) {
    for (const char* known : UTF16_EXPLICIT_ENDIAN_LABELS) {
        if (equal_charset_labels(label, known)) return 1;
    }
    return 0;
}

// Returns how many leading bytes form a byte-order mark: 2 for either UTF-16 order, 3 for UTF-8,
// else 0.
unsigned CharsetInfo::get_BOM_length(const void* buffer, unsigned length) {
    if (buffer == nullptr) return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    if (length >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) return 2;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return 3;
    return 0;
}

// Only the UTF-8 and the two UTF-16 ids have a mark; any other id gives NULL and length 0.
const unsigned char* CharsetInfo::get_BOM(unsigned* length) const {
    const unsigned char* bom = nullptr;
    unsigned bom_length = 0;
    switch (id) {
        case CHARSET_ID_UTF8:
            bom = UTF8_BOM;
            bom_length = sizeof UTF8_BOM;
            break;
        case CHARSET_ID_UTF16_NATIVE:
            bom = UTF16_LITTLE_ENDIAN_BOM;
            bom_length = sizeof UTF16_LITTLE_ENDIAN_BOM;
            break;
        case CHARSET_ID_UTF16_OTHER:
            bom = UTF16_BIG_ENDIAN_BOM;
            bom_length = sizeof UTF16_BIG_ENDIAN_BOM;
            break;
        default:
            break;
    }
    if (length != nullptr) *length = bom_length;
    return bom;
}
