/*
 * Builds test sections from literal key/value pairs and turns a name list into strings, deleting
 * the list.
 */
#include "inifile_test_helpers.h"

SectionPtr make_test_section(const char* name, std::initializer_list<std::pair<const char*, const char*>> entries) {
    SectionPtr section(make_section(name));
    // Entries are set in the given order, which is the order they are later written out.
    for (const auto& [key, value] : entries)
        section->set_value(key, value);
    return section;
}

std::vector<std::string> take_names(c_cfg_name_list* list) {
    std::vector<std::string> names;
    if (list == nullptr) return names;
    // The list is circular, so the walk stops on returning to the sentinel. Each link is a
    // c_cfg_name.
    for (c_utils_link* node = list->sentinel.next; node != &list->sentinel; node = node->next) {
        names.push_back(static_cast<c_cfg_name*>(node)->name);
    }
    // The list is deleted once its names are copied, so callers must not touch it again.
    delete list;
    return names;
}
