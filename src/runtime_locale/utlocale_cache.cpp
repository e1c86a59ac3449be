// The locale object's caches: byte-to-byte tables between single-byte
// character sets (buckets of circles, under the mutex) and the maps of
// single-byte character sets into UTF-16 (an array indexed by id, whose
// elements are published once and then read without the lock).
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/utmem.h"
#include "runtime_locale/utlocale.h"

namespace {

// One output byte for each of the 256 possible input bytes; the lower 128 are the identity and the
// upper 128 come from a source table.
constexpr unsigned BYTE_TABLE_SIZE = 256;
constexpr unsigned SBCS_MAP_UNITS = 256;

// A max_bytes_per_char of 0 also counts as single-byte here.
bool is_single_byte(const CharsetInfo* charset) { return charset->max_bytes_per_char <= 1; }

// Turns a link back into its entry with a plain cast, so the entry's link must be its first member
// for the pointer to be right.
ConversionTable* entry_of(a_queue_link* link) { return reinterpret_cast<ConversionTable*>(link); }

// Element id of the map array, read or written while others may read it.
std::atomic_ref<const unsigned short*> map_slot(const unsigned short** array, unsigned id) {
    // Lets a plain array element be loaded and stored atomically, so readers need not take the
    // mutex.
    return std::atomic_ref<const unsigned short*>(array[id]);
}

// Frees one cache entry and its table.
void free_entry(ConversionTable* entry) {
    ut_free(entry->table);
    ut_free(entry);
}

// A new 256-byte table: bytes 0 to 127 map to themselves, the rest from upper.
unsigned char* new_byte_table(const unsigned char* upper) {
    auto* table = static_cast<unsigned char*>(ut_alloc(BYTE_TABLE_SIZE));
    if (table == nullptr) return nullptr;
    // The ASCII half is copied as the identity, so byte 0x41 maps to 0x41.
    for (unsigned byte = 0; byte < UPPER_HALF_SIZE; ++byte)
        table[byte] = static_cast<unsigned char>(byte);
    // upper[0] becomes the answer for byte 128 and upper[127] the answer for byte 255.
    std::memcpy(table + UPPER_HALF_SIZE, upper, UPPER_HALF_SIZE);
    return table;
}

}  // namespace

// Only the source's id picks the bucket, so every pair with the same source shares one circle. The
// mask keeps the low bits of the id; with 16 buckets, id 37 lands in bucket 37 & 15 = 5.
unsigned UTLocale::conversion_table_hash(const CharsetInfo*, const CharsetInfo* source) {
    return source != nullptr ? source->id & (CONVERSION_TABLE_BUCKETS - 1) : 0;
}

void UTLocale::free_conversion_tables() {
    for (ConversionTable*& first : conversion_tables) {
        if (first == nullptr) continue;
        // Takes the other entries off the circle while Q_element still yields a link, and frees
        // the head last.
        while (void* link = Q_element(&first->link))
            free_entry(entry_of(static_cast<a_queue_link*>(link)));
        free_entry(first);
        // An empty bucket is what find_conversion_table and insert_conversion_table test for, so
        // the slot is reset.
        first = nullptr;
    }
}

ConversionTable* UTLocale::find_conversion_table(const CharsetInfo* target, const CharsetInfo* source) const {
    ConversionTable* first = conversion_tables[conversion_table_hash(target, source)];
    if (first == nullptr) return nullptr;
    ConversionTable* entry = first;
    // A do-while loop, because a non-empty bucket holds at least its head; the walk stops when it
    // comes back round to the head.
    do {
        // Pairs match by pointer identity of the two charset rows, not by id.
        if (entry->source == source && entry->target == target) return entry;
        entry = entry_of(entry->link.next);
    } while (entry != first);
    return nullptr;
}

void UTLocale::insert_conversion_table(ConversionTable* entry) {
    ConversionTable*& first = conversion_tables[conversion_table_hash(entry->target, entry->source)];
    if (first == nullptr) {
        // A lone entry forms a circle of one that points to itself both ways.
        entry->link.next = &entry->link;
        entry->link.prev = &entry->link;
    } else {
        Q_insert(first->link.prev, &entry->link);  // at the end of the circle, just before the first
    }
    // The new entry becomes the head, so the next lookup in this bucket meets it first.
    first = entry;
}

const unsigned char* UTLocale::GetConversionTable(const CharsetInfo* target, const CharsetInfo* source,
                                                  unsigned use_file, unsigned use_icu) {
    // Identical, absent or multi-byte sets get no table. The caller sees the same nullptr as for
    // an unknown pair.
    if (target == nullptr || source == nullptr || target == source) return nullptr;
    if (!is_single_byte(target) || !is_single_byte(source)) return nullptr;

    // The lock is held across the lookup, the build and the insert, so two threads cannot both
    // miss and insert the same pair.
    LwpMutexLock hold(&mutex);
    // A cached entry can hold a null table, because an entry is kept for a pair no source could
    // produce. Such a pair keeps answering nullptr without trying the sources again.
    if (const ConversionTable* cached = find_conversion_table(target, source)) return cached->table;

    unsigned char upper[UPPER_HALF_SIZE];
    // The file is tried first. Only when it yields nothing, and use_icu allows it, are the
    // platform and then ICU tried.
    unsigned found = use_file ? read_cvf_conversion_table(upper, target, source) : 0;
    if (!found && use_icu) {
        found = os_generate_upper128(upper, target, source) || icu_generate_upper128(upper, target, source);
    }

    // Zeroed memory leaves table null when found is 0.
    auto* entry = static_cast<ConversionTable*>(ut_calloc(sizeof(ConversionTable)));
    if (entry == nullptr) return nullptr;
    entry->source = source;
    entry->target = target;
    if (found) {
        entry->table = new_byte_table(upper);
        if (entry->table == nullptr) {
            // When the allocation fails, nothing is cached, so a later call tries the whole build
            // again.
            ut_free(entry);
            return nullptr;
        }
    }
    // The entry is inserted even with no table, which remembers the failure.
    insert_conversion_table(entry);
    return entry->table;
}

const unsigned short** UTLocale::sbcs_map_array() {
    std::atomic_ref<const unsigned short**> array(sbcs_to_utf16_maps);
    // This acquire load pairs with the release store below, so a thread that sees the array also
    // sees its nulled slots.
    if (const unsigned short** existing = array.load(std::memory_order_acquire)) return existing;
    LwpMutexLock hold(&mutex);
    // Checked again under the lock, because another thread may have made the array between the
    // load and the lock.
    if (sbcs_to_utf16_maps == nullptr) {
        auto** fresh = static_cast<const unsigned short**>(std::malloc(CHARSET_ID_LIMIT * sizeof(unsigned short*)));
        // Nothing is published on failure, so the next call tries again.
        if (fresh == nullptr) return nullptr;
        for (unsigned id = 0; id < CHARSET_ID_LIMIT; ++id)
            fresh[id] = nullptr;
        array.store(fresh, std::memory_order_release);
    }
    return sbcs_to_utf16_maps;
}

const unsigned short* UTLocale::build_sbcs_map(const CharsetInfo* charset) {
    // Multi-byte sets and sets without an upper map get the unavailable marker. The marker is
    // stored like a map, so the failure is cached.
    if (!is_single_byte(charset)) return sbcs_map_unavailable();
    auto* map = static_cast<unsigned short*>(std::malloc(SBCS_MAP_UNITS * sizeof(unsigned short)));
    // A failed malloc returns nullptr, which FindOrLoadSBCSToUTF16 does not store, so a later call
    // retries.
    if (map == nullptr) return nullptr;
    if (!GetUnicodeUpper128(map + UPPER_HALF_SIZE, charset)) {
        std::free(map);
        return sbcs_map_unavailable();
    }
    for (unsigned byte = 0; byte < UPPER_HALF_SIZE; ++byte)
        map[byte] = static_cast<unsigned short>(byte);
    return map;
}

const unsigned short* UTLocale::FindOrLoadSBCSToUTF16(const CharsetInfo* charset) {
    // Ids at or above CHARSET_ID_LIMIT would index past the array.
    if (charset == nullptr || charset->id >= CHARSET_ID_LIMIT) return nullptr;
    const unsigned short** array = sbcs_map_array();
    if (array == nullptr) return nullptr;

    // This acquire load pairs with the release store below, so the 256 units of a published map
    // are visible without the lock.
    const unsigned short* map = map_slot(array, charset->id).load(std::memory_order_acquire);
    if (map == nullptr) {
        LwpMutexLock hold(&mutex);
        // A plain read is enough here, because every writer of a slot holds this mutex.
        map = array[charset->id];
        if (map == nullptr) {
            map = build_sbcs_map(charset);
            if (map != nullptr) map_slot(array, charset->id).store(map, std::memory_order_release);
        }
    }
    // The cached marker reaches callers as nullptr.
    return map == sbcs_map_unavailable() ? nullptr : map;
}

unsigned UTLocale::GetUnicodeUpper128(unsigned short* out, const CharsetInfo* charset) {
    if (out == nullptr || charset == nullptr || !is_single_byte(charset)) return 0;
    // A table carried by the charset row wins over generating one through the platform or ICU.
    if (charset->upper128_map != nullptr) {
        std::memcpy(out, charset->upper128_map, UPPER_HALF_SIZE * sizeof(unsigned short));
        return 1;
    }
    return os_generate_unicode_map_upper128(out, charset) || icu_generate_unicode_map_upper128(out, charset);
}
