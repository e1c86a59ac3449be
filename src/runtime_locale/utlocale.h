// UTLocale: the locale object, which holds the detected locale, the rows every
// converter needs, the binding to the ICU build and the conversion-table
// caches. The static tables, lookups and detection it inherits from
// UTLocaleBase (locale/utlocale_base.h).
#pragma once

#include <cstdint>

#include "core/queue.h"
#include "locale/utlocale_base.h"
#include "platform/lwp_mutex.h"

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

class UTLocale final : public UTLocaleBase {
public:
    // ---- The locale object ------------------------------------------------

    // Detects the user's character set and language, finds the fixed rows and
    // builds the ICU binding (which locates and loads the ICU build; without it
    // every ICU answer fails and nothing else does). The caches start empty.
    // Depends on no other static object, so it may run before main.
    UTLocale();

    // Releases the caches and the binding, as fini does.
    ~UTLocale() override;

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

    // ---- The object's state, read directly by converters ------------------

    lwp_mutex_t mutex;  // guards the caches, set-up and tear-down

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
