// The locale object: detection at construction and init, the fixed rows, the
// ICU binding's life, the conversion-table cache and the SBCS-to-UTF-16 maps.
#include "runtime_locale/utlocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/utmem.h"
#include "runtime_locale/uticu.h"
#include "support/build_bin.h"
#include "support/builtin_locale.h"
#include "support/env_guard.h"

namespace {

// A clean environment: no locale, installation or search-path variables, so the
// ICU build is not found unless a test opts in.
class LocaleObjectTest : public testing::Test {
protected:
    // The environment is cleared before any test body runs, so each UTLocale built in a test
    // detects only the variables that test sets itself.
    LocaleObjectTest() { env_.clear_locale_and_locations(); }

    // Points the installation root at the build's bin folder, which holds the ICU build.
    void opt_in_to_icu() { env_.set("KORVA17", build_bin_folder()); }

    // Every variable set in these tests goes through this guard.
    EnvGuard env_;
};

// The entries of a bucket's circle, following next from its first entry.
std::vector<const ConversionTable*> circle_of(const UTLocale& locale, unsigned bucket) {
    // Returns an empty vector for an empty bucket. Otherwise it walks next links until it is back
    // at the first entry. Each step checks that the next entry's prev points back, so a circle
    // broken in either direction fails the test. The cap of 100 entries stops the walk if a circle
    // never closes.
    std::vector<const ConversionTable*> entries;
    const ConversionTable* first = locale.conversion_tables[bucket];
    if (first == nullptr) return entries;
    const ConversionTable* entry = first;
    do {
        entries.push_back(entry);
        const ConversionTable* next = reinterpret_cast<const ConversionTable*>(entry->link.next);
        EXPECT_EQ(reinterpret_cast<const ConversionTable*>(next->link.prev), entry) << "broken prev link";
        entry = next;
    } while (entry != first && entries.size() < 100);
    return entries;
}

// Counts every cached entry across all buckets, both entries that hold a table and negative
// entries whose table is null.
unsigned cached_entry_count(const UTLocale& locale) {
    unsigned count = 0;
    for (unsigned bucket = 0; bucket < CONVERSION_TABLE_BUCKETS; ++bucket) {
        count += static_cast<unsigned>(circle_of(locale, bucket).size());
    }
    return count;
}

// A copy of a row with its own upper-128 map removed, so that only ICU can give it.
CharsetInfo without_own_map(const CharsetInfo* original) {
    // The copy keeps the original's id and labels, so any map the locale caches for it goes into
    // the slot of the original's id.
    CharsetInfo copy = *original;
    copy.upper128_map = nullptr;
    return copy;
}

// LANG names KOI8-R, but KVCHARSET overrides the charset the locale uses, while os_charset_no_env
// still shows the LANG value. KVLANG likewise overrides the language. The fixed rows are found by
// id, and the conversion-table cache and the SBCS map array both start empty.
TEST_F(LocaleObjectTest, ConstructionDetectsTheLocaleAndFindsTheFixedRows) {
    env_.set("LANG", "ru_RU.KOI8-R");
    env_.set("KVCHARSET", "windows-1251");
    env_.set("KVLANG", "french");
    UTLocale locale;

    EXPECT_EQ(locale.os_charset, row("windows-1251"));
    EXPECT_EQ(locale.os_charset_no_env, row("KOI8-R"));
    EXPECT_STREQ(locale.os_language->label, "french");
    EXPECT_STREQ(locale.english_language->label, "us_english");
    EXPECT_EQ(locale.english_language, &UTLocale::_language_info[0]);

    EXPECT_EQ(locale.us_ascii_charset->id, 0);
    EXPECT_EQ(locale.utf16be_charset->id, CHARSET_ID_UTF16_OTHER);
    EXPECT_EQ(locale.utf16le_charset->id, CHARSET_ID_UTF16_NATIVE);
    EXPECT_EQ(locale.utf8_charset->id, CHARSET_ID_UTF8);
    EXPECT_EQ(locale.cesu8_charset->id, CHARSET_ID_CESU8);

    for (const ConversionTable* bucket : locale.conversion_tables)
        EXPECT_EQ(bucket, nullptr);
    EXPECT_EQ(locale.sbcs_to_utf16_maps, nullptr);
}

// The binding object exists even when no ICU library is found. Each query and generator then
// answers 0, the failure value.
TEST_F(LocaleObjectTest, WithoutTheIcuBuildTheBindingAnswersWithItsFallbacks) {
    UTLocale locale;
    ASSERT_NE(locale.icu, nullptr);
    EXPECT_EQ(locale.icu->library, nullptr);
    EXPECT_EQ(locale.ICUVersionMismatch(), 0u);
    EXPECT_EQ(locale.ICUIsSupported(), 0u);

    unsigned char table[UPPER_HALF_SIZE] = {};
    EXPECT_EQ(locale.icu_generate_upper128(table, row("windows-1252"), row("ISO-8859-1")), 0u);
    unsigned short map[UPPER_HALF_SIZE] = {};
    EXPECT_EQ(locale.icu_generate_unicode_map_upper128(map, row("windows-1252")), 0u);
}

// After opt_in_to_icu the binding loads the library, reports no version mismatch and reports ICU
// as supported.
TEST_F(LocaleObjectTest, TheIcuBuildIsLoadedAndSupportedWhenTheInstallationHoldsIt) {
    opt_in_to_icu();
    UTLocale locale;
    ASSERT_NE(locale.icu, nullptr);
    EXPECT_NE(locale.icu->library, nullptr);
    EXPECT_EQ(locale.ICUVersionMismatch(), 0u);
    EXPECT_EQ(locale.ICUIsSupported(), 1u);
}

// The first request fails with ICU not allowed, yet it leaves one negative entry in the cache.
// After init, detection follows the new LANG and the cache is emptied. The SBCS map array
// survives, so the same pointer comes back for KOI8-R.
TEST_F(LocaleObjectTest, InitDetectsAgainDropsTheConversionTablesAndKeepsTheMaps) {
    env_.set("LANG", "ru_RU.KOI8-R");
    UTLocale locale;
    EXPECT_EQ(locale.os_charset, row("KOI8-R"));
    EXPECT_STREQ(locale.os_language->label, "russian");

    EXPECT_EQ(locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 0), nullptr);
    EXPECT_EQ(cached_entry_count(locale), 1u);
    const unsigned short* map = locale.FindOrLoadSBCSToUTF16(row("KOI8-R"));
    ASSERT_NE(map, nullptr);

    env_.set("LANG", "de_DE.ISO8859-15");
    locale.init();
    EXPECT_EQ(locale.os_charset, row("ISO-8859-15"));
    EXPECT_EQ(locale.os_charset_no_env, row("ISO-8859-15"));
    EXPECT_STREQ(locale.os_language->label, "german");
    EXPECT_NE(locale.icu, nullptr);
    EXPECT_EQ(cached_entry_count(locale), 0u);
    EXPECT_EQ(locale.FindOrLoadSBCSToUTF16(row("KOI8-R")), map);
}

// The first binding found no library. The ICU result changes only because init builds a new
// binding that searches the updated environment again.
TEST_F(LocaleObjectTest, InitBuildsANewBindingThatFindsTheIcuBuildInstalledSince) {
    UTLocale locale;
    EXPECT_EQ(locale.ICUIsSupported(), 0u);
    opt_in_to_icu();
    locale.init();
    EXPECT_EQ(locale.ICUIsSupported(), 1u);
}

// fini drops the binding, the maps and the cache. A second fini is harmless, and init then
// rebuilds everything.
TEST_F(LocaleObjectTest, FiniReleasesEverythingAndInitRebuildsIt) {
    UTLocale locale;
    locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 0);
    ASSERT_NE(locale.FindOrLoadSBCSToUTF16(row("KOI8-R")), nullptr);

    locale.fini();
    EXPECT_EQ(locale.icu, nullptr);
    EXPECT_EQ(locale.sbcs_to_utf16_maps, nullptr);
    EXPECT_EQ(cached_entry_count(locale), 0u);
    EXPECT_EQ(locale.ICUIsSupported(), 0u);
    locale.fini();  // a second release finds nothing to free

    locale.init();
    EXPECT_NE(locale.icu, nullptr);
    // With no locale variables set, detection falls to the row labelled ISO_8859-1:1987.
    EXPECT_EQ(locale.os_charset, row("ISO_8859-1:1987"));
    EXPECT_NE(locale.FindOrLoadSBCSToUTF16(row("KOI8-R")), nullptr);
}

// ---- The conversion-table cache ----------------------------------------

TEST_F(LocaleObjectTest, NoTableIsAskedForAPairThatCannotHaveOne) {
    // Every case below is refused before the cache is touched, so unlike a pair that simply has no
    // table, it leaves no negative entry.
    UTLocale locale;
    const CharsetInfo* latin1 = row("ISO-8859-1");
    struct Case {
        const char* what;
        const CharsetInfo* target;
        const CharsetInfo* source;
    } cases[] = {
        {"the same row", latin1, latin1},
        {"no source", latin1, nullptr},
        {"no target", nullptr, latin1},
        {"a multibyte source", latin1, row("UTF-8")},
        {"a multibyte target", row("Shift_JIS"), latin1},
        {"a UTF-16 target", row("UTF-16LE"), latin1},
    };
    // Both flags are set, so each refusal comes from the pair itself and not from a disallowed
    // source.
    for (const Case& c : cases) {
        EXPECT_EQ(locale.GetConversionTable(c.target, c.source, 1, 1), nullptr) << c.what;
    }
    EXPECT_EQ(cached_entry_count(locale), 0u);
}

// With nothing able to build a KOI8-R to ISO-8859-5 table, the first request stores an entry with
// a null table. The second request is answered from that entry, so the count stays at 1.
TEST_F(LocaleObjectTest, APairWithoutATableIsRememberedAsANegativeEntry) {
    UTLocale locale;  // neither a conversion-table file nor ICU
    const CharsetInfo* source = row("KOI8-R");
    const CharsetInfo* target = row("ISO-8859-5");
    EXPECT_EQ(locale.GetConversionTable(target, source, 1, 1), nullptr);

    // The hash uses only the source id's low five bits: for example id 33 & 31 gives bucket 1.
    const unsigned bucket = UTLocale::conversion_table_hash(target, source);
    EXPECT_EQ(bucket, source->id & 31u);
    std::vector<const ConversionTable*> entries = circle_of(locale, bucket);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->source, source);
    EXPECT_EQ(entries[0]->target, target);
    EXPECT_EQ(entries[0]->table, nullptr);

    EXPECT_EQ(locale.GetConversionTable(target, source, 1, 1), nullptr);
    EXPECT_EQ(cached_entry_count(locale), 1u);
}

// The lower 128 bytes map to themselves. The second request returns the very same pointer from the
// cache instead of building a new table.
TEST_F(LocaleObjectTest, IcuGivesTheTableOfAPairAndTheCacheKeepsIt) {
    opt_in_to_icu();
    UTLocale locale;
    // KOI8-R to ISO-8859-5 (checked with iconv and uconv): 0xC1 'а' -> 0xD0,
    // 0xE1 'А' -> 0xB0, 0xA3 'ё' -> 0xF1; 0x80 (a box-drawing line) has no
    // place in ISO-8859-5 and becomes its substitution byte 0x1A.
    const unsigned char* table = locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 1);
    ASSERT_NE(table, nullptr);
    for (unsigned byte = 0; byte < 0x80; ++byte)
        ASSERT_EQ(table[byte], byte) << byte;
    EXPECT_EQ(table[0xC1], 0xD0);
    EXPECT_EQ(table[0xE1], 0xB0);
    EXPECT_EQ(table[0xA3], 0xF1);
    EXPECT_EQ(table[0x80], 0x1A);

    EXPECT_EQ(locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 1), table);
    EXPECT_EQ(cached_entry_count(locale), 1u);
}

// The fourth argument is 0 here, so ICU is not asked and a negative entry is cached. The later
// request with ICU allowed finds that entry first and gets null.
TEST_F(LocaleObjectTest, WithoutUseIcuTheBindingIsNotAsked) {
    opt_in_to_icu();
    UTLocale locale;
    EXPECT_EQ(locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 0), nullptr);
    // The negative answer is cached: asking again with ICU allowed does not change it.
    EXPECT_EQ(locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 1), nullptr);
}

// ISO-8859-1 has id 1 and IBM861 has id 33, and 33 & 31 is 1, so all three pairs land in bucket 1.
// Each new entry goes to the front of the circle, so the walk sees them in reverse order of
// creation.
TEST_F(LocaleObjectTest, PairsWhoseSourceIdsShareABucketFormOneCircleNewestFirst) {
    opt_in_to_icu();
    UTLocale locale;
    const CharsetInfo* latin1 = row("ISO-8859-1");
    const CharsetInfo* ibm861 = row("IBM861");
    const CharsetInfo* windows1252 = row("windows-1252");
    ASSERT_EQ(latin1->id, 1);
    ASSERT_EQ(ibm861->id, 33);

    // The order of these three requests sets the expected order of the circle below: latest first.
    const unsigned char* from_latin1 = locale.GetConversionTable(windows1252, latin1, 0, 1);
    const unsigned char* from_ibm861 = locale.GetConversionTable(windows1252, ibm861, 0, 1);
    const unsigned char* latin1_from_ibm861 = locale.GetConversionTable(latin1, ibm861, 0, 1);
    ASSERT_NE(from_latin1, nullptr);
    ASSERT_NE(from_ibm861, nullptr);
    ASSERT_NE(latin1_from_ibm861, nullptr);

    // Bucket 1 holds all three entries, newest first.
    std::vector<const ConversionTable*> entries = circle_of(locale, 1);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->table, latin1_from_ibm861);
    EXPECT_EQ(entries[1]->table, from_ibm861);
    EXPECT_EQ(entries[2]->table, from_latin1);
    EXPECT_EQ(cached_entry_count(locale), 3u);

    // Each pair has its own table (iconv: CP861 0x82 'é' -> CP1252 0xE9; Latin-1 0xE9 stays 0xE9).
    EXPECT_EQ(from_ibm861[0x82], 0xE9);
    EXPECT_EQ(from_latin1[0xE9], 0xE9);
    EXPECT_EQ(from_latin1[0xA4], 0xA4);
    EXPECT_EQ(from_latin1[0x80], 0x1A);  // U+0080 has no place in windows-1252
    // Sharing a bucket does not mix pairs up: a lookup matches both target and source.
    EXPECT_EQ(locale.GetConversionTable(windows1252, latin1, 0, 1), from_latin1);
}

// Every allocation beneath the ut_alloc family fails while it lives.
class NoMemory {
public:
    // Installs failing allocators for the scope of this object and puts the previous backend back
    // when it is destroyed, so an ASSERT leaving early still restores it.
    NoMemory() : previous_(ut_set_memory_backend(&BACKEND)) {}
    ~NoMemory() { ut_set_memory_backend(previous_); }

private:
    static void* fail_malloc(std::size_t) { return nullptr; }
    static void* fail_realloc(void*, std::size_t) { return nullptr; }
    static unsigned give_up() { return 0; }
    static constexpr a_utmem_backend BACKEND = {fail_malloc, fail_realloc, give_up};
    const a_utmem_backend* previous_;
};

// If allocation fails, the request answers null without leaving a half-built entry. Once memory is
// back, the same request stores its negative entry normally.
TEST_F(LocaleObjectTest, AnEntryThatCannotBeAllocatedCachesNothing) {
    UTLocale locale;
    {
        NoMemory no_memory;
        EXPECT_EQ(locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 0), nullptr);
    }
    EXPECT_EQ(cached_entry_count(locale), 0u);
    EXPECT_EQ(locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 0), nullptr);
    EXPECT_EQ(cached_entry_count(locale), 1u);
}

// ---- Single-byte maps into UTF-16 ---------------------------------------

TEST_F(LocaleObjectTest, ASingleByteRowGetsItsMapOnceFromItsOwnTable) {
    // The map has 256 units: bytes below 0x80 are themselves and the upper half comes from the
    // row's own table. The pointer is stored in the slot of the row's id and handed back on later
    // calls.
    UTLocale locale;
    const unsigned short* map = locale.FindOrLoadSBCSToUTF16(row("windows-1252"));
    ASSERT_NE(map, nullptr);
    for (unsigned byte = 0; byte < 0x80; ++byte)
        ASSERT_EQ(map[byte], byte) << byte;
    // iconv -f CP1252 -t UTF-16LE: 0x80 U+20AC, 0x9F U+0178, 0xE9 U+00E9.
    EXPECT_EQ(map[0x80], 0x20AC);
    EXPECT_EQ(map[0x9F], 0x0178);
    EXPECT_EQ(map[0xE9], 0x00E9);
    EXPECT_EQ(locale.FindOrLoadSBCSToUTF16(row("windows-1252")), map);
    EXPECT_EQ(locale.sbcs_to_utf16_maps[row("windows-1252")->id], map);
}

// A row with no map is marked with the sbcs_map_unavailable sentinel in its id's slot, so later
// calls answer null without trying again.
TEST_F(LocaleObjectTest, RowsWithoutAMapAreRememberedAndAnswerNull) {
    UTLocale locale;
    const CharsetInfo* utf8 = row("UTF-8");
    EXPECT_EQ(locale.FindOrLoadSBCSToUTF16(utf8), nullptr);
    ASSERT_NE(locale.sbcs_to_utf16_maps, nullptr);
    EXPECT_EQ(locale.sbcs_to_utf16_maps[utf8->id], UTLocale::sbcs_map_unavailable());
    EXPECT_EQ(locale.FindOrLoadSBCSToUTF16(utf8), nullptr);

    // A single-byte row without its own map and without ICU has none either.
    const CharsetInfo bare = without_own_map(row("windows-1252"));
    // The bare copy shares windows-1252's id, so its failure marks that id's slot.
    EXPECT_EQ(locale.FindOrLoadSBCSToUTF16(&bare), nullptr);
    EXPECT_EQ(locale.sbcs_to_utf16_maps[bare.id], UTLocale::sbcs_map_unavailable());

    // A null row and an id equal to CHARSET_ID_LIMIT are both refused with null.
    EXPECT_EQ(locale.FindOrLoadSBCSToUTF16(nullptr), nullptr);
    CharsetInfo beyond_ids = *row("windows-1252");
    beyond_ids.id = CHARSET_ID_LIMIT;
    EXPECT_EQ(locale.FindOrLoadSBCSToUTF16(&beyond_ids), nullptr);
}

// With the row's own table removed, the 256-unit map is built from ICU. For byte b, the upper-half
// units must equal the original row's upper128_map[b - 0x80].
TEST_F(LocaleObjectTest, IcuGivesTheMapOfARowWithoutItsOwn) {
    opt_in_to_icu();
    UTLocale locale;
    const CharsetInfo bare = without_own_map(row("windows-1252"));
    const unsigned short* map = locale.FindOrLoadSBCSToUTF16(&bare);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[0x41], 0x41);
    EXPECT_EQ(map[0x80], 0x20AC);
    EXPECT_EQ(map[0x9F], 0x0178);
    // ICU's table agrees with the row's own, which was derived from it.
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        EXPECT_EQ(map[byte], row("windows-1252")->upper128_map[byte - 0x80]) << byte;
    }
}

// The output holds the 128 units for bytes 0x80 to 0xFF, so byte 0xC1 is at index 0x41. Each
// failure answers 0 and leaves the output untouched, which the 0x5555 fill checks.
TEST_F(LocaleObjectTest, GetUnicodeUpper128TakesTheRowsMapElseIcu) {
    UTLocale locale;
    unsigned short out[UPPER_HALF_SIZE] = {};
    ASSERT_EQ(locale.GetUnicodeUpper128(out, row("KOI8-R")), 1u);
    EXPECT_EQ(out[0xC1 - 0x80], 0x0430);  // iconv: KOI8-R 0xC1 is U+0430
    EXPECT_EQ(out[0xA3 - 0x80], 0x0451);

    unsigned short untouched[UPPER_HALF_SIZE];
    std::fill(std::begin(untouched), std::end(untouched), 0x5555);
    const CharsetInfo bare = without_own_map(row("KOI8-R"));
    EXPECT_EQ(locale.GetUnicodeUpper128(untouched, &bare), 0u);  // no ICU here
    EXPECT_EQ(locale.GetUnicodeUpper128(untouched, row("Shift_JIS")), 0u);
    EXPECT_EQ(locale.GetUnicodeUpper128(untouched, nullptr), 0u);
    for (unsigned short unit : untouched)
        ASSERT_EQ(unit, 0x5555);
}

// The label list holds only its terminating entry, so the row has no ICU name. Generation fails
// whichever side lacks a name, and GetUnicodeUpper128 fails too because the row's own map was
// removed.
TEST_F(LocaleObjectTest, IcuGenerationNeedsAnIcuNameForEveryRow) {
    opt_in_to_icu();
    UTLocale locale;
    const a_charset_label no_labels[] = {{nullptr, 0}};
    CharsetInfo nameless = *row("KOI8-R");
    nameless.icu_label = no_labels;
    nameless.upper128_map = nullptr;

    unsigned char table[UPPER_HALF_SIZE];
    unsigned short map[UPPER_HALF_SIZE];
    EXPECT_EQ(locale.icu_generate_upper128(table, row("ISO-8859-5"), &nameless), 0u);
    EXPECT_EQ(locale.icu_generate_upper128(table, &nameless, row("ISO-8859-5")), 0u);
    EXPECT_EQ(locale.icu_generate_unicode_map_upper128(map, &nameless), 0u);
    EXPECT_EQ(locale.GetUnicodeUpper128(map, &nameless), 0u);

    // Tables here are indexed by byte - 0x80, so 0xC1 - 0x80 gives the same 0xD0 as the full table
    // in the earlier ICU test.
    EXPECT_EQ(locale.icu_generate_upper128(table, row("ISO-8859-5"), row("KOI8-R")), 1u);
    EXPECT_EQ(table[0xC1 - 0x80], 0xD0);
}

// ICU generation accepts only rows with one byte per character, on either side of a pair.
TEST_F(LocaleObjectTest, IcuGenerationRefusesRowsThatAreNotOneBytePerCharacter) {
    opt_in_to_icu();
    UTLocale locale;
    unsigned char table[UPPER_HALF_SIZE];
    unsigned short map[UPPER_HALF_SIZE];
    // Shift_JIS lead bytes 0x81-0x9F and 0xE0-0xFC do not stand alone: 128
    // bytes do not give 128 units.
    EXPECT_EQ(locale.icu_generate_unicode_map_upper128(map, row("Shift_JIS")), 0u);
    EXPECT_EQ(locale.icu_generate_upper128(table, row("UTF-16LE"), row("ISO-8859-1")), 0u);
}

// Both static platform generators answer 0, so in these tests a table or map comes from a row's
// own data or from ICU.
TEST_F(LocaleObjectTest, ThePlatformHasNoTablesOfItsOwn) {
    unsigned char table[UPPER_HALF_SIZE];
    unsigned short map[UPPER_HALF_SIZE];
    EXPECT_EQ(UTLocale::os_generate_upper128(table, row("windows-1252"), row("ISO-8859-1")), 0u);
    EXPECT_EQ(UTLocale::os_generate_unicode_map_upper128(map, row("windows-1252")), 0u);
}

}  // namespace
