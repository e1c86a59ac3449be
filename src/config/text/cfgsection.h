// INI sections: a named list of entries in insertion order. Duplicate keys are
// kept; every lookup ignores ASCII case and answers the first match; an entry
// whose key is NULL never matches.
#pragma once

#include <cstdint>

#include "config/text/cfgentry.h"
#include "core/utlist.h"

class c_cfg_section_base : public c_utils_list_base {
public:
    // An empty section holding a heap copy of name (NULL stays NULL). A copy
    // that cannot be made leaves the name NULL; make_section checks for that.
    explicit c_cfg_section_base(const char* name);

    // Deletes every entry, then frees the name.
    ~c_cfg_section_base() override;

    c_cfg_section_base(const c_cfg_section_base&) = delete;
    c_cfg_section_base& operator=(const c_cfg_section_base&) = delete;

    // The first entry whose key equals key ignoring case; NULL when key is
    // NULL or no key matches.
    c_cfg_entry* find(const char* key) const;

    // The name (not a copy); may be NULL.
    const char* get_name() const { return name_; }

    // Replaces the name with a copy of name. Returns 1, or 0 when the copy
    // cannot be allocated (the old name is then kept).
    unsigned set_name(const char* name);

    // The number of bytes the INI writer emits for this section: the name's
    // length + 3, the key's and value's lengths + 2 for every entry, plus 1.
    // A NULL name, key or value counts 0 bytes, as the writer emits none.
    long get_size_in_file() const;

    // Walks the entries in order: the first one, or the one after entry; NULL
    // at the end.
    c_cfg_entry* first_entry() const;
    c_cfg_entry* next_entry(const c_cfg_entry* entry) const;

    // Links entry, which must be in no list, at the end of the section, which owns it from then on.
    void append_entry(c_cfg_entry* entry) { append(entry); }

private:
    char* name_;
};

class c_cfg_section : public c_cfg_section_base {
public:
    explicit c_cfg_section(const char* name) : c_cfg_section_base(name) {}

    // The value of the first entry whose key equals key ignoring case (not a
    // copy); NULL when key is NULL or no key matches.
    const char* get_value(const char* key) const;

    // A new ut_alloc block holding every non-NULL key in order, each followed
    // by a NUL, and one more NUL at the end ("\0" for a section without keys).
    // NULL when the block cannot be allocated or would reach 4 GiB. The caller
    // frees it with ut_free.
    const char* get_options() const;

    // Replaces the value of the first entry whose key equals key ignoring case
    // with a copy of value, or else appends a new entry with copies of both (a
    // NULL key always appends). Returns 1, or 0 when a copy or the entry cannot
    // be allocated; the section is then unchanged.
    unsigned set_value(const char* key, const char* value);

    // As set_value with the value written as unsigned decimal text.
    unsigned set_value(const char* key, uint32_t value);

    // Deletes the first entry whose key equals key ignoring case; nothing
    // happens when key is NULL or no key matches.
    void delete_entry(const char* key);

    // A new section holding a copy of the name and of every entry in order.
    // NULL when the section or any copy cannot be allocated (nothing is kept then).
    c_cfg_section* clone() const;
};

// A new empty section named by a copy of name, or NULL when the section or the
// copy of a non-NULL name cannot be allocated.
c_cfg_section* make_section(const char* name);
