// INI sections and their key/value operations.
#include "config/text/cfgsection.h"

#include <cstring>

#include "core/native32.h"
#include "core/utmem.h"
#include "core/utstr.h"

// A failed copy leaves name_ NULL; make_section checks for that.
c_cfg_section_base::c_cfg_section_base(const char* name) : name_(ut_strdup(name)) {}

c_cfg_section_base::~c_cfg_section_base() {
    // Deleting an entry unlinks it, so the loop removes the first entry until none is left.
    while (!empty())
        delete static_cast<c_cfg_entry*>(sentinel.next);
    ut_free(name_);
}

c_cfg_entry* c_cfg_section_base::first_entry() const {
    return empty() ? nullptr : static_cast<c_cfg_entry*>(sentinel.next);
}

// The sentinel closes the list, so reaching it ends the walk with NULL.
c_cfg_entry* c_cfg_section_base::next_entry(const c_cfg_entry* entry) const {
    return entry->next == &sentinel ? nullptr : static_cast<c_cfg_entry*>(entry->next);
}

// Returns the first entry matching key ignoring case; a NULL key finds nothing, and an entry with
// a NULL key never matches.
c_cfg_entry* c_cfg_section_base::find(const char* key) const {
    if (key == nullptr) return nullptr;
    for (c_cfg_entry* entry = first_entry(); entry != nullptr; entry = next_entry(entry)) {
        if (entry->equal(key)) return entry;
    }
    return nullptr;
}

unsigned c_cfg_section_base::set_name(const char* name) {
    // The new name is copied before the old one is freed, so a failed copy (0) leaves the old name
    // in place; a NULL name sets NULL and returns 1.
    char* copy = ut_strdup(name);
    if (name != nullptr && copy == nullptr) return 0;
    ut_free(name_);
    name_ = copy;
    return 1;
}

namespace {

long length_of(const char* text) { return text == nullptr ? 0 : static_cast<long>(std::strlen(text)); }

}  // namespace

long c_cfg_section_base::get_size_in_file() const {
    // A NULL text counts as 0 bytes. The name takes 3 bytes more, each entry 2 more than its key
    // and value, and 1 is added at the end: name "a" with one entry "k", "v" gives 4 + 4 + 1 = 9.
    long size = length_of(name_) + 3;
    for (const c_cfg_entry* entry = first_entry(); entry != nullptr; entry = next_entry(entry)) {
        size += length_of(entry->key) + length_of(entry->value) + 2;
    }
    return size + 1;
}

const char* c_cfg_section::get_value(const char* key) const {
    const c_cfg_entry* entry = find(key);
    return entry == nullptr ? nullptr : entry->value;
}

const char* c_cfg_section::get_options() const {
    // Keys are laid out each with its NUL, followed by one more NUL that ends the list, which is
    // why size starts at 1. Keys "ab" and "c" give 1 + 3 + 2 = 6 bytes, and an empty section gives
    // one NUL. The caller gets the ut_alloc block.
    uint64_t size = 1;
    for (const c_cfg_entry* entry = first_entry(); entry != nullptr; entry = next_entry(entry)) {
        if (entry->key != nullptr) size += std::strlen(entry->key) + 1;
    }
    // ut_alloc takes an unsigned size, so a larger total is refused with NULL.
    if (size > UINT32_MAX) return nullptr;
    char* block = static_cast<char*>(ut_alloc(static_cast<unsigned>(size)));
    if (block == nullptr) return nullptr;
    char* next = block;
    for (const c_cfg_entry* entry = first_entry(); entry != nullptr; entry = next_entry(entry)) {
        // Entries with a NULL key are skipped here as in the sizing loop, so the two loops agree
        // on the total.
        if (entry->key == nullptr) continue;
        const size_t length = std::strlen(entry->key) + 1;
        std::memcpy(next, entry->key, length);
        next += length;
    }
    *next = '\0';
    return block;
}

unsigned c_cfg_section::set_value(const char* key, const char* value) {
    // An absent key (or a NULL one, which find never matches) appends a new entry. An existing
    // entry's value is copied first, so a failed copy returns 0 with the old value kept.
    c_cfg_entry* entry = find(key);
    if (entry == nullptr) {
        entry = make_entry(key, value);
        if (entry == nullptr) return 0;
        append_entry(entry);
        return 1;
    }
    char* copy = ut_strdup(value);
    if (value != nullptr && copy == nullptr) return 0;
    ut_free(entry->value);
    entry->value = copy;
    return 1;
}

unsigned c_cfg_section::set_value(const char* key, uint32_t value) {
    // Eleven bytes hold UINT32_MAX's 10 decimal digits and the NUL.
    char digits[11];
    return set_value(key, u32toa(value, digits, 10));
}

// Only the first matching entry is removed; when none matches, deleting NULL does nothing.
void c_cfg_section::delete_entry(const char* key) { delete find(key); }

c_cfg_section* c_cfg_section::clone() const {
    // Every entry is copied into a new section; if any copy fails, the partial section is deleted
    // with the entries already copied and NULL is returned.
    c_cfg_section* copy = make_section(get_name());
    if (copy == nullptr) return nullptr;
    for (const c_cfg_entry* entry = first_entry(); entry != nullptr; entry = next_entry(entry)) {
        c_cfg_entry* entry_copy = make_entry(entry->key, entry->value);
        if (entry_copy == nullptr) {
            delete copy;
            return nullptr;
        }
        copy->append_entry(entry_copy);
    }
    return copy;
}

c_cfg_section* make_section(const char* name) {
    c_cfg_section* section = new c_cfg_section(name);
    if (section == nullptr) return nullptr;
    // As with entries, a NULL copy is failure only when name was non-NULL.
    if (name != nullptr && section->get_name() == nullptr) {
        delete section;
        return nullptr;
    }
    return section;
}
