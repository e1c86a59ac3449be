// UTLocaleBase: the locale layer's half of UTLocale. The static tables of
// character sets, languages and collations, the lookups over them, and the
// detection of the user's character set, language and collation from the
// environment (static functions that keep no state and may run on any thread);
// and the rows a locale object detected, which collations read. The object
// itself, with its ICU binding and conversion-table caches, is UTLocale
// (runtime_locale/utlocale.h), which finds files at run time.
#pragma once

#include <cstdint>

#include "locale/charset_info.h"
#include "locale/collation_info.h"
#include "locale/language_info.h"
#include "locale/locale_tables.h"

class UTCollationTailoring;

class UTLocaleBase {
public:
    // ---- The static tables ------------------------------------------------

    static constexpr const CharsetInfo (&_charset_info)[CHARSET_INFO_COUNT] = charset_info_table;
    static constexpr const LanguageInfo (&_language_info)[LANGUAGE_INFO_COUNT] = language_info_table;
    static constexpr const CollationInfo (&_collation_info)[COLLATION_INFO_COUNT] = collation_info_table;

    // Number of character-set rows (57).
    static constexpr unsigned num_charsets() { return CHARSET_INFO_COUNT; }

    // Number of collation rows (70).
    static constexpr unsigned num_zor_collations() { return COLLATION_INFO_COUNT; }

    // ---- Character sets ---------------------------------------------------

    // The first row, in table order, with a label of a kind in `kinds` equal to
    // label under the label rule (see equal_charset_labels). Callers that accept
    // any kind pass 0xFFFFFFFF. NULL for a NULL label or no match.
    static const CharsetInfo* GetCharsetInfoFromLabel(const char* label, uint32_t kinds);

    // The first row whose legacy-library character-set id is id; NULL when none.
    static const CharsetInfo* GetCharsetInfoFromLegacyLibCID(int32_t id);

    // The first row whose Microsoft code page is code_page; NULL when none.
    static const CharsetInfo* GetCharsetInfoFromMicrosoftCID(int32_t code_page);

    // 1 for NULL and for "none", "null", "unspecified" and "unknown" in any
    // ASCII case: labels that stand for no character set. 0 otherwise.
    static unsigned isAcceptableUnknownCharsetLabel(const char* label);

    // ---- Languages --------------------------------------------------------

    // The first row whose platform id is not -1 and equals id; NULL when none.
    static const LanguageInfo* GetLanguageInfoFromPlatformLID(int32_t id);

    // The first row whose label, alternate label or ISO code (in that order)
    // equals label with ASCII case ignored. NULL for a NULL label or no match.
    static const LanguageInfo* GetLanguageInfoFromLabel(const char* label);

    // Row id for 0 to 25; NULL for any other value.
    static const LanguageInfo* GetLanguageInfoFromZorLID(ZOR_LID id);

    // ---- Collations -------------------------------------------------------

    // The first row whose label equals label with ASCII case ignored (no
    // separator folding). NULL for a NULL label or no match.
    static const CollationInfo* GetCollationInfoFromLabel(const char* label);

    // The row "ISO_BINENG".
    static const CollationInfo* GetDefaultCollation();

    // The default collation of a language for a character set: the first row of
    // charset whose default-for-language mask holds the language's bit (a NULL
    // language stands for "us_english"); the "GB18030" row looks at the "GBK"
    // rows. NULL for a NULL charset or when no row qualifies.
    static const CollationInfo* GetCollationInfoFromCharsetLang(const CharsetInfo* charset,
                                                                const LanguageInfo* language);

    // ---- Collation specs «LABEL(options)» or «LABEL{options}» --------

    // Copies the label part of spec (the text before its first '(', or when it
    // has none before its first '{', else all of it) into (out, size), cut to
    // size - 1 bytes and NUL-terminated when size is not 0. Stores the opening
    // bracket's position, or NULL, in *bracket when bracket is not NULL.
    // Returns 1, or 0 when the label was cut or spec is NULL (out "", *bracket NULL).
    static unsigned GetCollationLabel(const char* spec, char* out, unsigned size, const char** bracket);

    // Applies the options of spec to *tailoring (the defaults when spec has no
    // bracket); flag 1 accepts only a Respect/Ignore case option. The label is
    // not looked up. Returns 1 when the options were accepted, else 0: NULL spec,
    // a label part over 32 characters, a bracket not closed at the end (trailing
    // blanks aside), or options the tailoring rejects. The valid bit of
    // *tailoring is cleared first and set only on success.
    static unsigned GetCollationTailoring(const char* spec, UTCollationTailoring* tailoring, unsigned flag);

    // The step GetCollationTailoring and GetCollationInfoAndTailoring share:
    // bracket points at the opening '(' or '{' of a collation spec, or is NULL
    // (the defaults). Results as GetCollationTailoring.
    static unsigned do_GetCollationTailoring(const char* bracket, UTCollationTailoring* tailoring, unsigned flag);

    // Looks up the row labelled by spec's label part and applies its options to
    // *tailoring (only a Respect/Ignore case option for a legacy row). Returns
    // the row, or NULL: NULL spec, a label part over 32 characters, an unknown
    // label (*found 0), or options refused (*found 1). *found is 1 whenever the
    // label names a row; the valid bit of *tailoring is set only on success.
    static const CollationInfo* GetCollationInfoAndTailoring(const char* spec, UTCollationTailoring* tailoring,
                                                             unsigned* found);

    // The row labelled by spec's label part; for an ICU row the defaults of the
    // user's locale are applied to *tailoring (case upper-first and accents
    // respected for a Japanese language or character set), a legacy row leaves
    // it untouched. NULL for a NULL spec, a label part over 32 characters or an
    // unknown label.
    static const CollationInfo* GetCollationTailoringDefaults(const char* spec, UTCollationTailoring* tailoring);

    // ---- The user's locale, from the environment --------------------------

    // The user's character set: KVCHARSET's value when use_env is not 0 and it
    // is set (even to ""), else the codeset of the aliased locale name (the text
    // after its first '.'; "ISO_8859-1:1987" for a name without '.'). A label
    // the table does not know gives "ISO_8859-1:1987". Never NULL.
    static const CharsetInfo* FindOSCharset(unsigned use_env);

    // The user's language: KVLANG's value when use_env is not 0 and it is set,
    // else the language code of the aliased locale name ("tw" for Chinese of
    // Taiwan or Hong Kong, "zh" for other Chinese, "en" for "C", else its first
    // two characters), looked up by label, alternate label or ISO code. A value
    // the table does not know gives "us_english". Never NULL.
    static const LanguageInfo* FindOSLanguage(unsigned use_env);

    // The default collation for charset and language, each detected from the
    // environment when NULL; the "us_english" default of charset when language
    // has none. May be NULL.
    static const CollationInfo* FindCollation(const CharsetInfo* charset, const LanguageInfo* language);

    // The user's default collation: that of the detected character set for the
    // detected language, else for "us_english"; else that of "ISO_8859-1:1987";
    // else "1252LATIN1". Never NULL.
    static const CollationInfo* FindOSCollation();

    // ---- The detected locale, read directly by converters and collations ---

    const CharsetInfo* os_charset = nullptr;         // FindOSCharset(1)
    const CharsetInfo* os_charset_no_env = nullptr;  // FindOSCharset(0)
    const CharsetInfo* us_ascii_charset = nullptr;   // "US-ASCII"
    const CharsetInfo* utf16be_charset = nullptr;    // "UTF-16BE"
    const CharsetInfo* utf16le_charset = nullptr;    // "UTF-16LE": native UTF-16, id 55
    const CharsetInfo* utf8_charset = nullptr;       // "UTF-8"
    const CharsetInfo* cesu8_charset = nullptr;      // "CESU-8"

    const LanguageInfo* os_language = nullptr;       // FindOSLanguage(1)
    const LanguageInfo* english_language = nullptr;  // the row of "en": row 0

protected:
    // Only a locale object builds this half; the virtual destructor lets a
    // layer above tell which kind of object it was handed.
    UTLocaleBase() = default;
    virtual ~UTLocaleBase() = default;

    UTLocaleBase(const UTLocaleBase&) = delete;
    UTLocaleBase& operator=(const UTLocaleBase&) = delete;

    // Detects the user's character set and language from the environment and
    // finds the fixed rows, filling every field above.
    void detect();
};
