// The static locale tables: character sets, languages, collations and locale
// aliases. They are constant-initialised (generated from src/locale/data), so
// they may be read before main. Row order is part of their meaning: lookups
// take the first row that matches.
#pragma once

#include "locale/charset_info.h"
#include "locale/collation_info.h"
#include "locale/language_info.h"

inline constexpr unsigned charset_info_count = 57;
inline constexpr unsigned language_info_count = 27;  // the last row is the empty language
inline constexpr unsigned collation_info_count = 70;
inline constexpr unsigned known_locales_count = 692;

extern const CharsetInfo charset_info_table[charset_info_count];
extern const LanguageInfo language_info_table[language_info_count];
extern const CollationInfo collation_info_table[collation_info_count];

// A locale name as users set it and the canonical name it stands for.
struct a_locale_alias {
    const char* alias;
    const char* canonical;
};

// The locale aliases in search order, ended by an entry whose alias is null.
extern const a_locale_alias known_locales[known_locales_count + 1];
