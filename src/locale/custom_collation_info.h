// The description of a user-defined collation: the fields from which a custom
// collation row is built. Every text field is a fixed-size array that holds a
// NUL-terminated text when the record is sound; readers bound each field by
// its size, since records come from outside.
#pragma once

#include <cstdint>

#include "locale/packed_collation_order.h"
#include "locale/utcolltailoring.h"

// Sizes of the record's text fields in bytes, the NUL included.
inline constexpr unsigned CUSTOM_COLLATION_LABEL_SIZE = 51;
inline constexpr unsigned CUSTOM_COLLATION_CHARSET_LABEL_SIZE = 51;
inline constexpr unsigned CUSTOM_COLLATION_ORDER_NAME_SIZE = 51;
inline constexpr unsigned CUSTOM_COLLATION_DESCRIPTION_SIZE = 129;
inline constexpr unsigned CUSTOM_COLLATION_ICU_LOCALE_SIZE = 193;

struct a_custom_collation_info {
    char label[CUSTOM_COLLATION_LABEL_SIZE] = {};
    char charset_label[CUSTOM_COLLATION_CHARSET_LABEL_SIZE] = {};
    char case_sensitive_order[CUSTOM_COLLATION_ORDER_NAME_SIZE] = {};
    char case_insensitive_order[CUSTOM_COLLATION_ORDER_NAME_SIZE] = {};
    char description[CUSTOM_COLLATION_DESCRIPTION_SIZE] = {};
    char icu_locale[CUSTOM_COLLATION_ICU_LOCALE_SIZE] = {};
    a_case_sensitivity case_sensitivity = CASE_IGNORE;
    an_accent_sensitivity accent_sensitivity = ACCENT_IGNORE;
    a_punctuation_sensitivity punctuation_sensitivity = PUNCTUATION_PRIMARY;
    uint8_t type = 0;  // COLLATION_TYPE_LEGACY or COLLATION_TYPE_ICU; 0 until set
    uint32_t reserved = 0;
    a_packed_collation_order order = {};
};
