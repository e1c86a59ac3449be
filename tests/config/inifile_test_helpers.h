// Small helpers for the INI file object's tests: sections from literals and
// the names of a name list.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/text/cfgname.h"
#include "config/text/cfgsection.h"

struct SectionDeleter {
    void operator()(c_cfg_section* section) const { delete section; }
};
using SectionPtr = std::unique_ptr<c_cfg_section, SectionDeleter>;

// A new section named name holding the entries in order.
SectionPtr make_test_section(const char* name, std::initializer_list<std::pair<const char*, const char*>> entries);

// The names of list in order; the list and its names are deleted.
std::vector<std::string> take_names(c_cfg_name_list* list);
