// The translated texts of the update-check pages, in five languages.
#pragma once

#include <cstdint>

// The page languages, in the order of LANGUAGE_CODES and of every text array.
enum langcode : unsigned { LANG_EN = 0, LANG_DE = 1, LANG_FR = 2, LANG_JA = 3, LANG_ZH = 4 };

// The texts of a page.
enum strid : unsigned { STR_ALERT = 0, STR_PROMPT = 1, STR_TITLE = 2, STR_IMAGE_CAPTION = 3, STR_COPYRIGHT = 4 };

inline constexpr unsigned LANGUAGE_COUNT = 5;

// The language codes, in langcode order, each naming the folder of its pages
// below "support"; a NULL entry ends the list.
extern const char* const LANGUAGE_CODES[LANGUAGE_COUNT + 1];

// One row per strid: the texts of that strid in langcode order, stored as
// the bytes the pages carry (ASCII for en, ISO-8859-1 for de and fr,
// Shift_JIS for ja, GB2312 for zh; the pages declare no character set).
struct StringTableEntry {
    uint32_t strid;
    const char* const* texts;
};
extern const StringTableEntry StringTable[5];

// The text of strid id in language lang (both must be in range).
const char* getTranslatedString(strid id, langcode lang);
