/*
 * Collects the sections a parse hands over, renders sections as one compact string for comparing,
 * and builds sections from literal key-value lists.
 */
#include "section_collector.h"

namespace {

std::string shown(const char* text) { return text == nullptr ? "(null)" : text; }

}  // namespace

bool SectionCollector::take_section(c_cfg_section* section) {
    // The vector takes ownership of each section, and true is returned for every one.
    sections.emplace_back(section);
    return true;
}

std::string render_section(const c_cfg_section_base& section) {
    std::string text = "[" + shown(section.get_name()) + "]";
    for (const c_cfg_entry* entry = section.first_entry(); entry != nullptr; entry = section.next_entry(entry)) {
        // A section a holding x=1 and a key y with a null value renders as "[a]<x=1><y=(null)>".
        text += "<" + shown(entry->key) + "=" + shown(entry->value) + ">";
    }
    return text;
}

std::string render_sections(const std::vector<std::unique_ptr<c_cfg_section>>& sections) {
    std::string text;
    for (const auto& section : sections)
        text += render_section(*section);
    return text;
}

std::unique_ptr<c_cfg_section> section_with(const char* name,
                                            const std::vector<std::pair<const char*, const char*>>& entries) {
    std::unique_ptr<c_cfg_section> section(make_section(name));
    for (const auto& [key, value] : entries)
        section->append_entry(make_entry(key, value));
    return section;
}
