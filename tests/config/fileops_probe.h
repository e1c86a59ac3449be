// An INI file layer whose state a test can read and whose inbound hook a test can steer.
#pragma once

#include <cstdint>
#include <string>

#include "config/file/cfgfileops.h"

class FileOpsProbe : public c_cfg_fileops {
public:
    FileOpsProbe() : c_cfg_fileops(0) {}

    int descriptor() const { return fd_; }
    int open_flags() const { return open_flags_; }
    int64_t size() const { return size_; }
    void set_size(int64_t size) { size_ = size; }
    an_ini_file_encrypted_flag encrypted_flag() const { return encrypted_flag_; }

    // The inbound hook records the text it is shown and gives inbound_answer.
    unsigned massage_inbound_data(void* data, unsigned length) override {
        inbound_seen.assign(static_cast<const char*>(data), length);
        return inbound_answer;
    }

    unsigned inbound_answer = 1;
    std::string inbound_seen;
};
