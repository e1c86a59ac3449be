// The static locale tables: character sets, languages, collations and locale
// aliases. They are constant-initialised (generated from src/locale/data), so
// they may be read before main. Row order is part of their meaning: lookups
// take the first row that matches.
#pragma once

#include "locale/charset_info.h"
#include "locale/collation_info.h"
#include "locale/language_info.h"

inline constexpr unsigned CHARSET_INFO_COUNT = 57;
inline constexpr unsigned LANGUAGE_INFO_COUNT = 27;  // the last row is the empty language
inline constexpr unsigned COLLATION_INFO_COUNT = 70;
inline constexpr unsigned KNOWN_LOCALES_COUNT = 692;

extern const CharsetInfo charset_info_table[CHARSET_INFO_COUNT];
extern const LanguageInfo language_info_table[LANGUAGE_INFO_COUNT];
extern const CollationInfo collation_info_table[COLLATION_INFO_COUNT];

// A locale name as users set it and the canonical name it stands for.
struct a_locale_alias {
    const char* alias;
    const char* canonical;
};

// The locale aliases in search order, ended by an entry whose alias is null.
extern const a_locale_alias known_locales[KNOWN_LOCALES_COUNT + 1];
