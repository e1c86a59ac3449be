// UTLocale: the locale services' static tables of character sets, languages
// and collations, the lookups over them, and the detection of the user's
// character set, language and collation from the environment (static
// functions that keep no state and may run on any thread); and the locale
// object, which holds the detected locale, the rows every converter needs, the
// binding to the ICU build and the conversion-table caches.
#pragma once

#include <cstdint>

#include "core/queue.h"
#include "locale/charset_info.h"
#include "locale/collation_info.h"
#include "locale/language_info.h"
#include "locale/locale_tables.h"
#include "platform/lwp_mutex.h"

class UTCollationTailoring;
class UTICU;

// One entry of the conversion-table cache: the byte-to-byte table between two
// single-byte character sets, or the remembered answer that the pair has none.
// Entries of one bucket form a circle through their queue link.
struct ConversionTable {
    a_queue_link link;  // first member: the entry is its own queue record
    const CharsetInfo* source;
    const CharsetInfo* target;
    unsigned char* table;  // 256 bytes (source byte to target byte), owned; NULL: the pair has no table
};

// Buckets of the conversion-table cache; a pair goes into bucket source id & 31.
inline constexpr unsigned CONVERSION_TABLE_BUCKETS = 32;

// Bytes of the upper half (0x80 to 0xFF) of a single-byte character set.
inline constexpr unsigned UPPER_HALF_SIZE = 128;

class UTLocale {
public:
    // ---- The static tables ------------------------------------------------

    static constexpr const CharsetInfo (&_charset_info)[charset_info_count] = charset_info_table;
    static constexpr const LanguageInfo (&_language_info)[language_info_count] = language_info_table;
    static constexpr const CollationInfo (&_collation_info)[collation_info_count] = collation_info_table;

    // Number of character-set rows (57).
    static constexpr unsigned num_charsets() { return charset_info_count; }

    // Number of collation rows (70).
    static constexpr unsigned num_zor_collations() { return collation_info_count; }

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
    static unsigned do_GetCollationTailoring(const char* bracket, UTCollationTailoring* tailoring,
                                             unsigned flag);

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

    // ---- The locale object ------------------------------------------------

    // Detects the user's character set and language, finds the fixed rows and
    // builds the ICU binding (which locates and loads the ICU build; without it
    // every ICU answer fails and nothing else does). The caches start empty.
    // Depends on no other static object, so it may run before main.
    UTLocale();

    // Releases the caches and the binding, as fini does.
    ~UTLocale();

    UTLocale(const UTLocale&) = delete;
    UTLocale& operator=(const UTLocale&) = delete;

    // Releases the conversion tables and the binding, then detects the locale
    // again and builds a new binding, as the constructor does. The cache of
    // single-byte-to-UTF-16 maps is kept. Runs on a constructed or finished object;
    // no converter or collation built on the object may be open.
    void init();

    // Releases both caches and the binding (unloading the ICU build). The
    // object may be initialised again with init. No converter or collation
    // built on the object may be open.
    void fini();

    // Frees every conversion-table entry and empties the buckets, without
    // taking the mutex: the caller holds it or owns the object alone.
    void free_conversion_tables();

    // The 256-byte table that maps source's bytes to target's, from the
    // conversion-table file (when use_file) or else ICU (when use_icu); bytes
    // 0 to 127 map to themselves. Each pair is asked once per object: later
    // calls answer from the cache. NULL when either row is NULL or multibyte,
    // the rows are the same, no source has a table, or memory runs out (then
    // nothing is cached). The table stays valid until fini or destruction.
    const unsigned char* GetConversionTable(const CharsetInfo* target, const CharsetInfo* source, unsigned use_file,
                                            unsigned use_icu);

    // The cache bucket of a pair: source id & 31 (0 for a NULL source).
    static unsigned conversion_table_hash(const CharsetInfo* target, const CharsetInfo* source);

    // The cached map of a single-byte row's 256 bytes to UTF-16 code units
    // (0 to 127 map to themselves; the upper half from the row's own map, else
    // ICU). Built once per row and object; a row that cannot have one is
    // remembered. NULL for a NULL or multibyte row, an id of 58 or more, no
    // source for the upper half, or no memory. Valid until fini or destruction.
    const unsigned short* FindOrLoadSBCSToUTF16(const CharsetInfo* charset);

    // Writes the UTF-16 code units of a single-byte row's bytes 0x80 to 0xFF
    // into out (128 units): from the row's own map, else ICU. Returns 1, or 0
    // for a NULL or multibyte row or when no source has them (out untouched).
    unsigned GetUnicodeUpper128(unsigned short* out, const CharsetInfo* charset);

    // Reads the pair's table for bytes 0x80 to 0xFF (128 bytes) from the
    // conversion-table file "korva.cvf", located as a resource file, into
    // out128. Returns 1, or 0 when the file is missing, unreadable, of another
    // version, lacks a row or holds no table for the pair (out128 untouched).
    static unsigned read_cvf_conversion_table(unsigned char* out128, const CharsetInfo* target,
                                              const CharsetInfo* source);

    // The pair's table for bytes 0x80 to 0xFF (128 bytes), converted through
    // ICU's converters for both rows (fallback mappings on) into out128.
    // Returns 1, or 0 when a row has no ICU name, a converter does not open or
    // the bytes do not convert one to one (out128 untouched).
    unsigned icu_generate_upper128(unsigned char* out128, const CharsetInfo* target, const CharsetInfo* source);

    // The UTF-16 code units of a row's bytes 0x80 to 0xFF (128 units) through
    // ICU's converter for the row (fallback mappings on) into out. Returns 1,
    // or 0 when the row has no ICU name, the converter does not open or the
    // bytes do not give exactly 128 units (out untouched).
    unsigned icu_generate_unicode_map_upper128(unsigned short* out, const CharsetInfo* charset);

    // The platform's own table sources, tried before ICU. This platform has
    // none: both return 0 and write nothing.
    static unsigned os_generate_upper128(unsigned char* out128, const CharsetInfo* target, const CharsetInfo* source);
    static unsigned os_generate_unicode_map_upper128(unsigned short* out, const CharsetInfo* charset);

    // The binding's version-mismatch flag: 1 when the ICU build was loaded but
    // lacks an entry point, else 0.
    uint32_t ICUVersionMismatch() const;

    // 1 when ICU can be used: no version mismatch and the build's data set
    // answer is 2 or more. Else 0 (also without the build).
    unsigned ICUIsSupported() const;

    // ---- The object's state, read directly by converters and collations ---

    lwp_mutex_t mutex;  // guards the caches, set-up and tear-down

    const CharsetInfo* os_charset;         // FindOSCharset(1)
    const CharsetInfo* os_charset_no_env;  // FindOSCharset(0)
    const CharsetInfo* us_ascii_charset;   // "US-ASCII"
    const CharsetInfo* utf16be_charset;    // "UTF-16BE"
    const CharsetInfo* utf16le_charset;    // "UTF-16LE": native UTF-16, id 55
    const CharsetInfo* utf8_charset;       // "UTF-8"
    const CharsetInfo* cesu8_charset;      // "CESU-8"

    const LanguageInfo* os_language;       // FindOSLanguage(1)
    const LanguageInfo* english_language;  // the row of "en": row 0

    // Each NULL or the first entry of a circle of ConversionTable entries.
    ConversionTable* conversion_tables[CONVERSION_TABLE_BUCKETS];

    // NULL until first used; then CHARSET_ID_LIMIT elements (malloc), each NULL
    // (not tried), a map of 256 code units (malloc) or sbcs_map_unavailable().
    const unsigned short** sbcs_to_utf16_maps;

    UTICU* icu;  // owned; NULL only when it could not be allocated

    // The element value of sbcs_to_utf16_maps for a row that has no map.
    static const unsigned short* sbcs_map_unavailable() {
        return reinterpret_cast<const unsigned short*>(~static_cast<uintptr_t>(0));
    }

private:
    // The constructor's work from building the binding on; the mutex is held.
    void detect_and_bind();

    // Frees the cached maps and their array; the mutex is held.
    void free_sbcs_maps();

    // Deletes the binding; the mutex is held.
    void release_binding();

    // The cached entry for the pair, or NULL; the mutex is held.
    ConversionTable* find_conversion_table(const CharsetInfo* target, const CharsetInfo* source) const;

    // Makes entry the first of its bucket's circle; the mutex is held.
    void insert_conversion_table(ConversionTable* entry);

    // The array of maps, allocated and cleared on first use; NULL without memory.
    const unsigned short** sbcs_map_array();

    // A new map for charset (malloc), or sbcs_map_unavailable(), or NULL when
    // no memory; the mutex is held.
    const unsigned short* build_sbcs_map(const CharsetInfo* charset);
};
