// Lists of section names, as the section listing of an INI file hands them out.
#pragma once

#include "core/utlist.h"

class c_cfg_name : public c_utils_link {
public:
    // An unlinked node holding a heap copy of name. A copy that cannot be made
    // leaves the name NULL; make_name checks for that.
    explicit c_cfg_name(const char* name);

    // Frees the name and unlinks the node.
    ~c_cfg_name() override;

    c_cfg_name(const c_cfg_name&) = delete;
    c_cfg_name& operator=(const c_cfg_name&) = delete;

    char* name;  // heap copy, may be NULL
};

class c_cfg_name_list : public c_utils_list_base {
public:
    c_cfg_name_list() = default;

    // Deletes the names still in the list, so an owner that deleted them
    // already and one that did not both leave nothing allocated.
    ~c_cfg_name_list() override;

    c_cfg_name_list(const c_cfg_name_list&) = delete;
    c_cfg_name_list& operator=(const c_cfg_name_list&) = delete;
};

// A new unlinked node holding a copy of name, or NULL when the node or the
// copy of a non-NULL name cannot be allocated.
c_cfg_name* make_name(const char* name);
