// Section name lists.
#include "config/text/cfgname.h"

#include "core/utmem.h"
#include "core/utstr.h"

c_cfg_name::c_cfg_name(const char* text) : name(ut_strdup(text)) {}

c_cfg_name::~c_cfg_name() { ut_free(name); }

c_cfg_name_list::~c_cfg_name_list() {
    // Each delete unlinks its node, so the loop keeps taking the new first node until the list is
    // empty.
    while (!empty())
        delete static_cast<c_cfg_name*>(sentinel.next);
}

c_cfg_name* make_name(const char* text) {
    c_cfg_name* node = new c_cfg_name(text);
    if (node == nullptr) return nullptr;
    // A NULL name only fails when text was non-NULL; a NULL text legitimately leaves it NULL.
    if (text != nullptr && node->name == nullptr) {
        delete node;
        return nullptr;
    }
    return node;
}
