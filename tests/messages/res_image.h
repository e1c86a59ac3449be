// A resource file the message-string tests hold in memory: the writer's bytes
// and a UTKVResFile open over them for as long as the object lives.
#pragma once

#include <string>

#include "messages/kvresfile.h"
#include "support/res_fixture.h"

class ResImage {
    std::string bytes_;  // before file: it outlives the file's use of it

public:
    UTKVResFile file;

    explicit ResImage(const ResFixture& writer) : bytes_(writer.bytes()) {
        KVResFileImage image{reinterpret_cast<const unsigned char*>(bytes_.data())};
        opened_ = file.Open(&image, static_cast<unsigned>(bytes_.size()));
    }
    ResImage(const ResImage&) = delete;
    ResImage& operator=(const ResImage&) = delete;

    bool opened() const { return opened_ != 0; }

private:
    unsigned opened_ = 0;
};
