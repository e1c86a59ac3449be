// An INI file object whose state a test can read, whose hooks count and check
// that they are taken and given in turn, and whose outbound hook a test can steer.
#pragma once

#include <string>
#include <vector>

#include "config/file/inifile.h"

class IniFileProbe : public c_cfg_inifile {
public:
    // An object on path as it stands (no resolution).
    explicit IniFileProbe(const std::string& path, unsigned long max_sections = 0, unsigned encrypt = 0,
                          char comment = '\0')
        : c_cfg_inifile(path.c_str(), 0, max_sections, 0, CFG_DS_DIR_INI, 0, encrypt, comment) {}

    void mutexGet() override {
        if (held) hook_misuse = true;
        held = true;
        ++gets;
    }
    void mutexGive() override {
        if (!held) hook_misuse = true;
        held = false;
        ++gives;
    }

    unsigned massage_outbound_data(void* data, unsigned length) override {
        outbound_seen.assign(static_cast<const char*>(data), length);
        return outbound_answer;
    }

    int descriptor() const { return fd_; }
    unsigned section_count() const { return section_count_; }
    bool cache_valid() const { return cache_valid_; }
    int64_t size() const { return size_; }
    void set_fallback_to_user_data() { fallback_to_user_data_ = 1; }

    // The names of the cached sections in cache order, read without hook or refresh.
    std::vector<std::string> cached_names() const {
        std::vector<std::string> names;
        if (ring_ == nullptr) return names;
        for (const a_cfg_section_node* node = ring_->next; node != ring_; node = node->next) {
            const char* name = node->section->get_name();
            names.push_back(name == nullptr ? "(null)" : name);
        }
        return names;
    }

    bool held = false;
    bool hook_misuse = false;
    int gets = 0;
    int gives = 0;
    unsigned outbound_answer = 1;
    std::string outbound_seen;
};
