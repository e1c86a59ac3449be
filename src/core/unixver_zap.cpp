// Blanking an entry and wiping extensions of a version record inside its file.
#include "core/unixver.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/posix/posixio.h"
#include "core/utstr.h"

namespace {

// The offset of p inside info's text, or -1 when p lies outside the bytes read.
long text_offset(const tc* info, const char* p) {
    if (p == nullptr) return -1;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = reinterpret_cast<uintptr_t>(info->text);
    if (address < start || address - start >= info->bytes_read) return -1;
    return static_cast<long>(address - start);
}

// Sets the bytes of the entry named key (key, '=' and value) to the blank byte
// in the record bytes. Returns true when something was changed.
bool blank_entry(const tc* info, const char* key, char* record) {
    const int index = __Find_arg_index(info, key);
    if (index < 0) return false;
    const a_dbversion_entry& entry = info->entries[index];
    const long start = text_offset(info, entry.key);
    const long value = text_offset(info, entry.value);
    if (start < 0 || value < start) return false;
    const unsigned end =
        static_cast<unsigned>(value) + ut_strnlen(entry.value, info->bytes_read - static_cast<unsigned>(value));
    std::memset(record + start, VERSION_RECORD_BLANK_BYTE, end - static_cast<unsigned>(start));
    return end > static_cast<unsigned>(start);
}

// Turns the letter of each named extension into '?' and zeroes its data in the
// record bytes. Returns true when something was changed.
bool wipe_extensions(const tc* info, const char* letters, char* record) {
    bool changed = false;
    for (const char* letter = letters; *letter != '\0'; ++letter) {
        const int index = __Find_ext_index(info, letter);
        if (index < 0) continue;
        const a_dbversion_extension& extension = info->extensions[index];
        const long letter_at = text_offset(info, extension.letter);
        if (letter_at >= 0) {
            record[letter_at] = '?';
            changed = true;
        }
        const long data_at = text_offset(info, extension.data);
        if (data_at >= 0 && extension.length > 0) {
            const unsigned room = info->bytes_read - static_cast<unsigned>(data_at);
            std::memset(record + data_at, 0, extension.length < room ? extension.length : room);
            changed = true;
        }
    }
    return changed;
}

// Writes the record bytes back at the record's offset. Returns true when all went out.
bool write_back(int fd, const tc* info, const char* record, unsigned length) {
    if (_posix_lseek(fd, info->file_offset, SEEK_SET) != info->file_offset) return false;
    return _posix_write(fd, record, length) == static_cast<int>(length);
}

}  // namespace

unsigned __Zap_dbversion_info(const char* path, const tc* info, char* key, char* letters) {
    if (path == nullptr || info == nullptr || info->bytes_read > VERSION_RECORD_TEXT_SIZE) return 0;
    const int fd = _posix_open(path, O_RDWR, 0600);
    if (fd < 0) return 0;

    char record[VERSION_RECORD_TEXT_SIZE];
    int got = -1;
    if (_posix_lseek(fd, info->file_offset, SEEK_SET) == info->file_offset) {
        got = _posix_read(fd, record, sizeof record);
    }
    if (got < 0 || static_cast<unsigned>(got) < info->bytes_read) {
        _posix_close(fd);
        return 0;
    }

    bool changed = false;
    if (key != nullptr) changed = blank_entry(info, key, record);
    if (letters != nullptr) changed = wipe_extensions(info, letters, record) || changed;

    const bool written = !changed || write_back(fd, info, record, static_cast<unsigned>(got));
    _posix_close(fd);
    return written ? 1 : 0;
}
