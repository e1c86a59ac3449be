// Version records and the four-number file version. Oracles: the record
// parser and the file reader never leave the bytes they were given; every
// entry and extension of a well-formed record points inside its text, finds
// itself by key and survives a clone; the version text parser accepts only
// what it reads back, and the file readers agree with each other.
//
// Input: the bytes of a file that may hold a record (the whole input is also
// parsed as record text after the marker and as version text).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/kvfilever.h"
#include "core/unixver.h"
#include "fuzz_support.h"

namespace {

constexpr const char* TARGET_NAME = "version_record";

bool inside(const tc& info, const char* pointer) {
    return pointer >= info.text && pointer < info.text + sizeof info.text;
}

void check_parsed(const tc& info) {
    if (info.entry_count > VERSION_RECORD_MAX_ENTRIES || info.extension_count > VERSION_RECORD_MAX_EXTENSIONS) {
        fuzz_fail(TARGET_NAME, "more entries or extensions than the tables hold");
    }
    for (uint32_t i = 0; i < info.entry_count; ++i) {
        const a_dbversion_entry& entry = info.entries[i];
        if (!inside(info, entry.key) || !inside(info, entry.value)) fuzz_fail(TARGET_NAME, "entry outside the text");
        if (entry.equals != nullptr && __Find_arg_index(&info, entry.key) < 0) {
            fuzz_fail(TARGET_NAME, "an entry's key does not find an entry");
        }
    }
    for (uint32_t i = 0; i < info.extension_count; ++i) {
        const a_dbversion_extension& extension = info.extensions[i];
        if (!inside(info, extension.letter)) fuzz_fail(TARGET_NAME, "extension letter outside the text");
        if (extension.length > 0 &&
            (!inside(info, extension.data) || extension.data + extension.length > info.text + sizeof info.text)) {
            fuzz_fail(TARGET_NAME, "extension data outside the text");
        }
    }
    auto copy = std::make_unique<tc>();
    __Clone_dbversion_info(&info, copy.get());
    for (uint32_t i = 0; i < info.entry_count; ++i) {
        if (std::strcmp(copy->entries[i].key, info.entries[i].key) != 0 || !inside(*copy, copy->entries[i].key)) {
            fuzz_fail(TARGET_NAME, "clone does not match");
        }
    }
    (void)__Find_arg_safe(&info, "VERSION_MAJOR", nullptr);
    (void)__Find_ext_index(&info, "A");
}

void check_record_text(const std::vector<unsigned char>& bytes) {
    auto info = std::make_unique<tc>();
    const size_t length = bytes.size() < VERSION_RECORD_TEXT_SIZE ? bytes.size() : VERSION_RECORD_TEXT_SIZE;
    if (length > 0) std::memcpy(info->text, bytes.data(), length);
    info->bytes_read = static_cast<uint32_t>(length);
    if (__Parse_dbversion_args(nullptr, info.get()) == 1) check_parsed(*info);
}

void check_file(const std::vector<unsigned char>& bytes) {
    const std::string& path = write_scratch_file(bytes);
    auto info = std::make_unique<tc>();
    if (__Get_dbversion_info(path.c_str(), info.get(), 0) == INFO_FOUND) check_parsed(*info);
    int major = -1, minor = -1, patch = -1, build = -1;
    const unsigned found = GetZORUnixVer(path.c_str(), &major, &minor, &patch, &build);
    KVFileVersion version;
    if (version.set_from_file(path.c_str()) != found) fuzz_fail(TARGET_NAME, "the two file readers disagree");
    if (found == 1 &&
        (version.major != major || version.minor != minor || version.patch != patch || version.build != build)) {
        fuzz_fail(TARGET_NAME, "the two file readers read different numbers");
    }
}

void check_version_text(const std::vector<unsigned char>& bytes) {
    std::vector<char> text(bytes.begin(), bytes.end());
    text.push_back('\0');
    KVFileVersion version;
    if (version.set(text.data()) != 1) return;
    KVFileVersion again;
    const std::string written = version.as_string();
    if (written.size() > 31) fuzz_fail(TARGET_NAME, "version text longer than 31 characters");
    if (written.size() == 31) return;  // may have been cut
    if (again.set(written.c_str()) != 1 || !(again == version)) {
        fuzz_fail(TARGET_NAME, "version text does not read back: " + written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    check_record_text(bytes);
    check_file(bytes);
    check_version_text(bytes);
    return 0;
}
