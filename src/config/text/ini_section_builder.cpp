// Building sections from the INI text parse.
#include "config/text/ini_section_builder.h"

#include <cerrno>

c_cfg_section_builder::~c_cfg_section_builder() { delete open_section_; }

// open_section_ is cleared before take_section, so the destructor cannot delete a section that was
// already handed on, whatever take_section answers.
bool c_cfg_section_builder::hand_on_open_section() {
    c_cfg_section* finished = open_section_;
    open_section_ = nullptr;
    return finished == nullptr || take_section(finished);
}

bool c_cfg_section_builder::section_start(const char* name) {
    if (!hand_on_open_section()) return false;
    open_section_ = make_section(name);
    if (open_section_ == nullptr) {
        errno = ENOMEM;
        return false;
    }
    return true;
}

bool c_cfg_section_builder::entry(const char* key, const char* value) {
    c_cfg_entry* copy = make_entry(key, value);
    if (copy == nullptr) {
        errno = ENOMEM;
        return false;
    }
    // open_section_ is non-NULL here: the parse reports entries only after a header, and a failed
    // section_start stops the parse.
    open_section_->append_entry(copy);
    return true;
}

bool c_cfg_section_builder::text_end() { return hand_on_open_section(); }
