// Labels of the language rows.
#include "locale/language_info.h"

// Tries the ISO code only for LANGUAGE_LABEL_ISO, then the row's label, then "unknown", so callers
// can print the result without a NULL check.
const char* LanguageInfo::safe_label(const LanguageInfo* row, uint32_t kind) {
    if (row == nullptr) return "unknown";
    if (kind == LANGUAGE_LABEL_ISO && row->iso_code != nullptr) return row->iso_code;
    return row->label != nullptr ? row->label : "unknown";
}
