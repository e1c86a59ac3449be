// One key/value pair of an INI section, a node of the section's entry list.
#pragma once

#include "core/utlist.h"

class c_cfg_entry : public c_utils_link {
public:
    // An unlinked entry holding heap copies of key and value (NULL stays
    // NULL). A copy that cannot be made leaves its field NULL; make_entry
    // checks for that.
    c_cfg_entry(const char* key, const char* value);

    // Frees both copies and unlinks the entry from its section.
    ~c_cfg_entry() override;

    c_cfg_entry(const c_cfg_entry&) = delete;
    c_cfg_entry& operator=(const c_cfg_entry&) = delete;

    // 1 when neither key nor this entry's key is NULL and they are equal
    // ignoring ASCII case, else 0.
    unsigned char equal(const char* key) const;

    char* key;    // heap copy, may be NULL
    char* value;  // heap copy, may be NULL
};

// A new unlinked entry holding copies of key and value, or NULL when the entry
// or a copy of a non-NULL text cannot be allocated (nothing is kept then).
c_cfg_entry* make_entry(const char* key, const char* value);
