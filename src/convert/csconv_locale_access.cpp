/*
 * Forwards each query to the locale object and answers NULL when no locale is given, so a caller
 * needs only one null test.
 */
#include "convert/csconv_locale_access.h"

#include "runtime_locale/utlocale.h"

const unsigned char* locale_conversion_table(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source) {
    // The two trailing arguments are passed as 1 on every call.
    return locale == nullptr ? nullptr : locale->GetConversionTable(target, source, 1, 1);
}

const uint16_t* locale_sbcs_to_utf16_map(UTLocale* locale, const CharsetInfo* source) {
    return locale == nullptr ? nullptr : locale->FindOrLoadSBCSToUTF16(source);
}

// Returns the locale's stored row pointers directly; no locale method is called.
const CharsetInfo* locale_utf8_row(UTLocale* locale) { return locale == nullptr ? nullptr : locale->utf8_charset; }

const CharsetInfo* locale_cesu8_row(UTLocale* locale) { return locale == nullptr ? nullptr : locale->cesu8_charset; }

const CharsetInfo* locale_native_utf16_row(UTLocale* locale) {
    return locale == nullptr ? nullptr : locale->utf16le_charset;
}

UTICU* locale_icu(UTLocale* locale) { return locale == nullptr ? nullptr : locale->icu; }
