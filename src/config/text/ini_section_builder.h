// A parse sink that builds the model: each header of the text becomes a
// c_cfg_section holding the header's entries in order, handed on once the
// next header or the end of the text closes it. Duplicate sections stay apart.
#pragma once

#include "config/text/cfgsection.h"
#include "config/text/ini_parse.h"

class c_cfg_section_builder : public c_cfg_text_sink {
public:
    c_cfg_section_builder() = default;

    // Deletes a section still being built (after a parse that stopped).
    ~c_cfg_section_builder() override;

    c_cfg_section_builder(const c_cfg_section_builder&) = delete;
    c_cfg_section_builder& operator=(const c_cfg_section_builder&) = delete;

    // Hands on the open section and opens a new one named name. False, with
    // errno ENOMEM, when it cannot be allocated; false when take_section refuses.
    bool section_start(const char* name) override;

    // Appends a copy of the entry to the open section (the parse reports
    // entries only after a header). False, with errno ENOMEM, when it cannot
    // be allocated.
    bool entry(const char* key, const char* value) override;

    // Hands on the open section, if any.
    bool text_end() override;

protected:
    // Takes ownership of a finished section. Returns false to stop the parse
    // (the section is then still the receiver's to delete).
    virtual bool take_section(c_cfg_section* section) = 0;

private:
    bool hand_on_open_section();

    c_cfg_section* open_section_ = nullptr;
};
