// The INI file object on a file of any bytes. Oracles: an object that does not
// encrypt opens the file read-write and closes it without writing, and the
// file is byte-identical; the cache holds what the text parse gives for the
// file's text; a rewrite of the cache (plain or encrypted) reads back as the
// same sections, less the entries the format loses for parsed text (keys that
// begin with the comment character), and a file whose text could not be read
// is never rewritten; a section written then reads back as written. A plain
// text whose first bytes happen to form the header of a bound file (a section
// name that starts with the signature) is read as one by the format's own
// rule, so it is not expected to read back.
//
// Input: the comment character (0: none), a byte whose bit 0 asks for the
// encrypted rewrite, then the file's bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "config/envelope/ini_binding.h"
#include "config/file/inifile.h"
#include "config/text/ini_parse.h"
#include "config/section_collector.h"
#include "core/posix/posixio.h"
#include "fuzz_support.h"

namespace {

constexpr const char* TARGET_NAME = "ini_file";

// An INI file object that renders its cache as the section collector renders sections.
class RenderedIniFile : public c_cfg_inifile {
public:
    RenderedIniFile(const std::string& path, unsigned encrypt, char comment)
        : c_cfg_inifile(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, encrypt, comment) {}

    std::string render_cache(char lost_key_start) const {
        std::string text;
        if (ring_ == nullptr) return text;
        for (const a_cfg_section_node* node = ring_->next; node != ring_; node = node->next) {
            const c_cfg_section& section = *node->section;
            text += "[" + std::string(section.get_name()) + "]";
            for (const c_cfg_entry* entry = section.first_entry(); entry != nullptr;
                 entry = section.next_entry(entry)) {
                if (lost_key_start != '\0' && entry->key[0] == lost_key_start) continue;
                text += "<" + std::string(entry->key) + "=" + entry->value + ">";
            }
        }
        return text;
    }

    bool text_was_read() const { return !cache_incomplete_; }

    // True when the last read took the file's bytes as its text, undecrypted.
    bool read_as_plain_text() const { return encrypted_flag_ == INI_PLAIN; }
};

std::string file_bytes(const std::string& path) {
    std::string bytes;
    const int fd = _posix_open(path.c_str(), 0, 0);
    if (fd == -1) fuzz_fail(TARGET_NAME, "cannot open the scratch file again");
    char piece[4096];
    int got;
    while ((got = _posix_read(fd, piece, sizeof piece)) > 0)
        bytes.append(piece, static_cast<size_t>(got));
    _posix_close(fd);
    if (got < 0) fuzz_fail(TARGET_NAME, "cannot read the scratch file again");
    return bytes;
}

// True when bytes begin as the header of a bound encrypted file does.
bool looks_bound(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return bytes.size() > INI_HEADER_SIZE && is_bound(data[0]) && has_crypt_signature(data);
}

// The sections a fresh object reads from path, rendered.
std::string read_back(const std::string& path, char comment_char) {
    RenderedIniFile reader(path, 0, comment_char);
    if (!reader.open_read_only()) fuzz_fail(TARGET_NAME, "cannot open the rewritten file");
    return reader.render_cache('\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const char comment_char = static_cast<char>(input.byte());
    const unsigned encrypt = input.byte() & 1;
    const std::vector<unsigned char> bytes = input.rest();
    const std::string& path = write_scratch_file(bytes);
    const std::string original(bytes.begin(), bytes.end());

    {
        RenderedIniFile untouched(path, 0, comment_char);
        if (!untouched.open()) fuzz_fail(TARGET_NAME, "open failed");
        untouched.close();
        if (file_bytes(path) != original) fuzz_fail(TARGET_NAME, "open and close changed the file");
    }

    RenderedIniFile file(path, encrypt, comment_char);
    if (!file.open()) fuzz_fail(TARGET_NAME, "open failed");
    const bool text_was_read = file.text_was_read();
    if (file.read_as_plain_text()) {
        SectionCollector parsed;
        if (parse_ini_block(original.data(), original.size(), comment_char, parsed) != 1 ||
            render_sections(parsed.sections) != file.render_cache('\0')) {
            fuzz_fail(TARGET_NAME, "the cache differs from the parse of the file");
        }
    }
    const unsigned char rewritten = file.write_cache();
    file.close();
    if (!text_was_read) {
        if (rewritten || file_bytes(path) != original) fuzz_fail(TARGET_NAME, "an unread file was rewritten");
        return 0;
    }
    if (!rewritten) fuzz_fail(TARGET_NAME, "the rewrite failed");
    if (!encrypt && looks_bound(file_bytes(path))) return 0;
    const char lost_key_start = comment_char == '[' ? '\0' : comment_char;
    const std::string expected = comment_char == '[' ? std::string() : file.render_cache(lost_key_start);
    if (read_back(path, comment_char) != expected) fuzz_fail(TARGET_NAME, "the rewrite did not read back the same");

    c_cfg_section* added = make_section("added by the fuzzer");
    if (added == nullptr || !added->set_value("key", "value")) fuzz_fail(TARGET_NAME, "cannot build a section");
    if (!file.open()) fuzz_fail(TARGET_NAME, "second open failed");
    if (!file.write_section(added)) fuzz_fail(TARGET_NAME, "write_section failed");
    delete added;
    c_cfg_section* found = file.read_section("ADDED BY THE FUZZER");
    if (found == nullptr || render_section(*found) != "[added by the fuzzer]<key=value>") {
        fuzz_fail(TARGET_NAME, "the written section did not read back");
    }
    file.delete_section_object(found);
    file.close();
    return 0;
}
