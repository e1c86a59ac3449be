// One row of the language table. The row index is the language's id.
#pragma once

#include <cstdint>

// A language's id: its row in the language table (0 to 25).
typedef int32_t ZOR_LID;

// Kind argument of LanguageInfo::safe_label that asks for the ISO code.
inline constexpr uint32_t LANGUAGE_LABEL_ISO = 4;

struct LanguageInfo {
    int32_t platform_id;  // -1 when there is none
    const char* label;
    const char* alternate_label;  // or null
    const char* iso_code;         // two-letter ISO 639 code

    // The row's ISO code for kind LANGUAGE_LABEL_ISO, else (or when the row has
    // no ISO code) its label; "unknown" for a NULL row and for the empty row,
    // which has no label. Never NULL.
    static const char* safe_label(const LanguageInfo* row, uint32_t kind);
};
