// What the built-in converters ask of the locale object: its fixed rows, its
// caches of byte tables and its ICU binding. Every function answers NULL for
// a null locale, so a converter made without a locale is simply not valid.
#pragma once

#include <cstdint>

#include "locale/charset_info.h"

class UTICU;
class UTLocale;

// The locale's cached 256-byte table from source bytes to target bytes
// (conversion-table file first, then ICU), or NULL when the pair has none.
const unsigned char* locale_conversion_table(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

// The locale's cached 256-entry map from a single-byte row's bytes to native
// UTF-16 code units, or NULL when the row has none.
const uint16_t* locale_sbcs_to_utf16_map(UTLocale* locale, const CharsetInfo* source);

// The locale's "UTF-8", "CESU-8" and native "UTF-16LE" rows, or NULL.
const CharsetInfo* locale_utf8_row(UTLocale* locale);
const CharsetInfo* locale_cesu8_row(UTLocale* locale);
const CharsetInfo* locale_native_utf16_row(UTLocale* locale);

// The locale's ICU binding, or NULL.
UTICU* locale_icu(UTLocale* locale);
