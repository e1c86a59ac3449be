// Test and fuzz helpers for the INI model: a parse sink that keeps the sections
// it is handed, sections built from literals, and a compact text form of
// sections for comparing results.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/text/cfgsection.h"
#include "config/text/ini_section_builder.h"

// Keeps every section the parse hands on, in order.
class SectionCollector : public c_cfg_section_builder {
public:
    std::vector<std::unique_ptr<c_cfg_section>> sections;

protected:
    bool take_section(c_cfg_section* section) override;
};

// "[name]" for each section, followed by "<key=value>" for each of its
// entries; a NULL name, key or value shows as "(null)".
std::string render_section(const c_cfg_section_base& section);
std::string render_sections(const std::vector<std::unique_ptr<c_cfg_section>>& sections);

// A new section named name with the entries appended in order: a repeated key
// is kept twice, a NULL key or value stays NULL.
std::unique_ptr<c_cfg_section> section_with(const char* name,
                                            const std::vector<std::pair<const char*, const char*>>& entries);
