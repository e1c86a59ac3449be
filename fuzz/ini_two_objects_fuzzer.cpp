// Two INI file objects on one file in one process, each opening plain or
// encrypting, interleaving section writes, deletions, reads and closes.
// Oracles: an open on a closed object and a write on an open one succeed; the
// file a rewrite leaves is the writer's sections as the format writes them
// ("[name]\n", "key=value\n" per entry, "\n"), plain or in the envelope, and
// those sections are the ones the file held before (whichever object wrote
// them) with the change: every section of the name gone, the written one at
// the end; a deletion answers 0 only when the file holds no such section; after
// every close the file still holds exactly what the last rewrite left: it
// decrypts (kind 1) when that rewrite encrypted, and a fresh object reads the
// same sections back.
//
// Input: a sequence of operations, one byte each (bit 0 picks the object,
// the rest the operation), followed for open by a byte whose bit 0 asks for
// encryption, for write by a name byte, an entry count and the entries' key
// and value bytes, for delete and read by a name byte.
#include <strings.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/envelope/inicrypt.h"
#include "config/file/inifile.h"
#include "config/section_collector.h"
#include "core/posix/posixio.h"
#include "fuzz_support.h"

namespace {

constexpr const char* TARGET_NAME = "ini_two_objects";
constexpr unsigned OPERATIONS_AT_MOST = 48;
constexpr unsigned ENTRIES_AT_MOST = 3;
constexpr unsigned TEXT_AT_MOST = 6;

// A few names, so that writes, deletions and reads meet; the case varies,
// names match ignoring it.
const char* const NAMES[] = {"alpha", "Beta", "GAMMA", "ALPHA", "beta", "delta"};
constexpr unsigned NAME_COUNT = sizeof NAMES / sizeof NAMES[0];

enum class Operation { OPEN, WRITE, DELETE, READ, LIST, CLOSE };
constexpr unsigned OPERATION_COUNT = 6;

// An INI file object that shows its cache as the section collector renders sections.
class RenderedIniFile : public c_cfg_inifile {
public:
    RenderedIniFile(const std::string& path, unsigned encrypt)
        : c_cfg_inifile(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, encrypt, '\0') {}

    // Each cached section in order, rendered.
    std::vector<std::string> cached_sections() const {
        std::vector<std::string> sections;
        if (ring_ == nullptr) return sections;
        for (const a_cfg_section_node* node = ring_->next; node != ring_; node = node->next)
            sections.push_back(render_section(*node->section));
        return sections;
    }

    // The file text the format writes for the cache.
    std::string written_text() const {
        std::string text;
        if (ring_ == nullptr) return text;
        for (const a_cfg_section_node* node = ring_->next; node != ring_; node = node->next) {
            const c_cfg_section& section = *node->section;
            text += "[" + std::string(section.get_name()) + "]\n";
            for (const c_cfg_entry* entry = section.first_entry(); entry != nullptr; entry = section.next_entry(entry))
                text += std::string(entry->key) + "=" + entry->value + "\n";
            text += "\n";
        }
        return text;
    }
};

// One of the two objects and what the harness knows of it.
struct Slot {
    std::unique_ptr<RenderedIniFile> file;
    bool open = false;
    unsigned encrypt = 0;
};

// What the last rewrite left in the file.
struct LastRewrite {
    bool happened = false;
    bool encrypted = false;
    std::string text;                   // the file's text, as the format writes it
    std::vector<std::string> sections;  // the same sections, rendered
};

std::string file_bytes(const std::string& path) {
    std::string bytes;
    const int fd = _posix_open(path.c_str(), 0, 0);
    if (fd == -1) fuzz_fail(TARGET_NAME, "cannot open the file again");
    char piece[4096];
    int got;
    while ((got = _posix_read(fd, piece, sizeof piece)) > 0)
        bytes.append(piece, static_cast<size_t>(got));
    _posix_close(fd);
    if (got < 0) fuzz_fail(TARGET_NAME, "cannot read the file again");
    return bytes;
}

// The text of bytes as the envelope gives it back; fails unless it decrypts.
std::string decrypted_text(const std::string& bytes, const char* when) {
    std::vector<char> out(bytes.size() + 1);
    unsigned size = static_cast<unsigned>(out.size());
    an_ini_file_encrypted_flag kind = INI_NOT_DECRYPTABLE;
    if (decryptIniFile(bytes.data(), static_cast<unsigned>(bytes.size()), out.data(), &size, &kind) != 1 ||
        kind != INI_ENCRYPTED) {
        fuzz_fail(TARGET_NAME, std::string(when) + ": the last rewrite, encrypted, does not decrypt (" +
                                   std::to_string(bytes.size()) + " bytes)");
    }
    return std::string(out.data(), size);
}

// The file holds what the last rewrite left, and a fresh object reads its sections back.
void check_file(const std::string& path, const LastRewrite& last, const char* when) {
    const std::string bytes = file_bytes(path);
    if (!last.happened) {
        if (!bytes.empty()) fuzz_fail(TARGET_NAME, std::string(when) + ": the file changed without a rewrite");
        return;
    }
    const std::string text = last.encrypted ? decrypted_text(bytes, when) : bytes;
    if (text != last.text) {
        fuzz_fail(TARGET_NAME, std::string(when) + ": the file does not hold the last rewrite (" +
                                   std::to_string(bytes.size()) + " bytes, " + std::to_string(text.size()) +
                                   " bytes of text, " + std::to_string(last.text.size()) + " expected)");
    }
    RenderedIniFile reader(path, 0);
    if (!reader.open_read_only()) fuzz_fail(TARGET_NAME, "a fresh object cannot open the file");
    if (reader.cached_sections() != last.sections)
        fuzz_fail(TARGET_NAME, std::string(when) + ": a fresh object reads other sections");
    reader.close();
}

// Up to TEXT_AT_MOST characters of an alphabet of letters and digits, from the input.
std::string short_text(FuzzInput& input, bool may_be_empty) {
    static constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const unsigned length = input.byte() % (TEXT_AT_MOST + 1);
    std::string text;
    for (unsigned i = 0; i < length; ++i)
        text += ALPHABET[input.byte() % (sizeof ALPHABET - 1)];
    if (text.empty() && !may_be_empty) text = "k";
    return text;
}

// True when the rendered section is named name, ignoring case.
bool named(const std::string& section, const std::string& name) {
    return strcasecmp(section.substr(0, section.find(']') + 1).c_str(), ("[" + name + "]").c_str()) == 0;
}

// The sections before with every one named name removed and written, when
// given, appended.
std::vector<std::string> with_change(const std::vector<std::string>& before, const std::string& name,
                                     const std::string* written) {
    std::vector<std::string> after;
    for (const std::string& section : before)
        if (!named(section, name)) after.push_back(section);
    if (written != nullptr) after.push_back(*written);
    return after;
}

// After a rewrite by slot: the file is its cache as the format writes it, the
// sections the file held before with the change, and the cache holds the
// section it just wrote (or no section of the name it deleted).
LastRewrite take_rewrite(const std::string& path, const Slot& slot, const std::string& name, const std::string* written,
                         const LastRewrite& before) {
    LastRewrite last{true, slot.encrypt != 0, slot.file->written_text(), slot.file->cached_sections()};
    if (last.sections != with_change(before.sections, name, written))
        fuzz_fail(TARGET_NAME, "a rewrite is not the file's sections with the change");
    bool seen = false;
    for (const std::string& section : last.sections) {
        if (written == nullptr) {
            if (named(section, name)) fuzz_fail(TARGET_NAME, "a deleted section is still cached");
        } else if (named(section, name)) {
            if (seen || section != *written) fuzz_fail(TARGET_NAME, "the written section is not cached as written");
            seen = true;
        }
    }
    if (written != nullptr && !seen) fuzz_fail(TARGET_NAME, "the written section is not cached");
    check_file(path, last, "after a rewrite");
    return last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const std::string& path = write_scratch_file({});
    Slot slots[2];
    LastRewrite last;

    for (unsigned step = 0; step < OPERATIONS_AT_MOST && !input.exhausted(); ++step) {
        const uint8_t code = input.byte();
        Slot& slot = slots[code & 1];
        switch (static_cast<Operation>((code >> 1) % OPERATION_COUNT)) {
            case Operation::OPEN: {
                const unsigned encrypt = input.byte() & 1;
                if (slot.open) break;
                slot.file = std::make_unique<RenderedIniFile>(path, encrypt);
                slot.encrypt = encrypt;
                if (!slot.file->open()) fuzz_fail(TARGET_NAME, "open failed");
                slot.open = true;
                break;
            }
            case Operation::WRITE: {
                const std::string name = NAMES[input.byte() % NAME_COUNT];
                const unsigned entries = input.byte() % (ENTRIES_AT_MOST + 1);
                std::unique_ptr<c_cfg_section> section(make_section(name.c_str()));
                if (section == nullptr) fuzz_fail(TARGET_NAME, "cannot build a section");
                for (unsigned i = 0; i < entries; ++i) {
                    const std::string key = short_text(input, false);
                    const std::string value = short_text(input, true);
                    if (!section->set_value(key.c_str(), value.c_str()))
                        fuzz_fail(TARGET_NAME, "cannot build an entry");
                }
                if (!slot.open) break;
                if (!slot.file->write_section(section.get())) fuzz_fail(TARGET_NAME, "write_section failed");
                const std::string written = render_section(*section);
                last = take_rewrite(path, slot, name, &written, last);
                break;
            }
            case Operation::DELETE: {
                const std::string name = NAMES[input.byte() % NAME_COUNT];
                if (!slot.open) break;
                if (slot.file->delete_section(name.c_str())) {
                    last = take_rewrite(path, slot, name, nullptr, last);
                    break;
                }
                for (const std::string& section : last.sections)
                    if (named(section, name))
                        fuzz_fail(TARGET_NAME, "a deletion of a section the file holds answered 0");
                break;
            }
            case Operation::READ: {
                const std::string name = NAMES[input.byte() % NAME_COUNT];
                if (!slot.open) break;
                slot.file->delete_section_object(slot.file->read_section(name.c_str()));
                break;
            }
            case Operation::LIST: {
                if (!slot.open) break;
                c_cfg_name_list* names = slot.file->list_sections();
                if (names == nullptr) fuzz_fail(TARGET_NAME, "list_sections failed");
                delete names;
                break;
            }
            case Operation::CLOSE:
                if (!slot.open) break;
                slot.file->close();
                slot.open = false;
                check_file(path, last, "after a close");
                break;
        }
    }
    for (Slot& slot : slots) {
        if (!slot.open) continue;
        slot.file->close();
        slot.open = false;
        check_file(path, last, "after the final close");
    }
    return 0;
}
