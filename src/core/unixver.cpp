// Version records: finding the record in a file and parsing it.
#include "core/unixver.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/olstrfun.h"
#include "core/posix/open_regular.h"
#include "core/posix/posixio.h"
#include "core/stricmp.h"
#include "core/utstr.h"
#include "platform/ascii.h"

namespace {

constexpr char MODULE_KEY[] = "MODULE";
constexpr unsigned MODULE_KEY_LENGTH = 6;
// The marker and "MODULE": what a match must show in one piece.
constexpr unsigned MATCH_LENGTH = VERSION_RECORD_MARKER_LENGTH + MODULE_KEY_LENGTH;
// Bytes of one chunk kept in front of the next, so a match cut by a chunk boundary is found.
constexpr unsigned CHUNK_OVERLAP = MATCH_LENGTH - 1;
constexpr unsigned CHUNK_SIZE = 8192;

bool is_printable(unsigned char c) { return c >= 0x20 && c <= 0x7e; }

// The offset in bytes[0, length) of the first marker followed by "MODULE", or -1.
long find_record_start(const char* bytes, unsigned length) {
    if (length < MATCH_LENGTH) return -1;
    const unsigned searchable = length - MODULE_KEY_LENGTH;
    unsigned from = 0;
    while (from + VERSION_RECORD_MARKER_LENGTH <= searchable) {
        const void* hit =
            ol_memmem_impl(bytes + from, searchable - from, VERSION_RECORD_MARKER, VERSION_RECORD_MARKER_LENGTH);
        if (hit == nullptr) return -1;
        const unsigned at = static_cast<unsigned>(static_cast<const char*>(hit) - bytes);
        if (std::memcmp(bytes + at + VERSION_RECORD_MARKER_LENGTH, MODULE_KEY, MODULE_KEY_LENGTH) == 0) {
            return at;
        }
        from = at + 1;
    }
    return -1;
}

// Reads a file from where its descriptor stands up to a limit (a file
// offset), and skips the holes of a sparse file where the file system tells
// them (SEEK_DATA, SEEK_HOLE); where it tells none, every byte is read.
class DataReader {
public:
    DataReader(int fd, int64_t start, int64_t limit) : fd_(fd), offset_(start), limit_(limit), data_end_(start) {}

    // Moves the read position past a hole, when it stands in one. Returns 1
    // when bytes are left to read below the limit, with *after_hole set when a
    // hole was skipped; 0 when none are; -1 with errno when a call fails.
    int skip_hole(bool* after_hole) {
        *after_hole = false;
        if (offset_ >= limit_) return 0;
        if (offset_ < data_end_) return 1;
        const int64_t data = _posix_lseek(fd_, offset_, SEEK_DATA);
        if (data == -1 && errno == ENXIO) return 0;  // only a hole is left
        const int64_t hole = data == -1 ? -1 : _posix_lseek(fd_, data, SEEK_HOLE);
        if (hole == -1) {
            data_end_ = INT64_MAX;
            return _posix_lseek(fd_, offset_, SEEK_SET) == offset_ ? 1 : -1;
        }
        if (_posix_lseek(fd_, data, SEEK_SET) != data) return -1;
        *after_hole = data > offset_;
        offset_ = data;
        data_end_ = hole;
        return offset_ < limit_ ? 1 : 0;
    }

    // Reads up to size bytes from the read position, none at or past the
    // limit: read_run stops where the run of data ends, read goes on through
    // a hole (its bytes read as zeros). Return the count, 0 at the end; -1
    // with errno.
    int read_run(char* buffer, unsigned size) {
        return read_before(data_end_ < limit_ ? data_end_ : limit_, buffer, size);
    }
    int read(char* buffer, unsigned size) { return read_before(limit_, buffer, size); }

    // The file offset of the next byte read.
    int64_t offset() const { return offset_; }

private:
    int read_before(int64_t end, char* buffer, unsigned size) {
        const int64_t room = end - offset_;
        const unsigned count = room < size ? static_cast<unsigned>(room) : size;
        if (count == 0) return 0;
        const int got = _posix_read(fd_, buffer, count);
        if (got > 0) offset_ += got;
        return got;
    }

    int fd_;
    int64_t offset_;
    int64_t limit_;
    int64_t data_end_;  // where the run of data being read ends
};

// Copies the record text that starts at bytes[0, available) into info's text and
// fills it up to its size from the file. Returns false when a read fails.
bool take_record_text(DataReader& file, tc* info, const char* bytes, unsigned available) {
    unsigned held = available < VERSION_RECORD_TEXT_SIZE ? available : VERSION_RECORD_TEXT_SIZE;
    std::memcpy(info->text, bytes, held);
    if (held < VERSION_RECORD_TEXT_SIZE) {
        const int more = file.read(info->text + held, VERSION_RECORD_TEXT_SIZE - held);
        if (more < 0) return false;
        held += static_cast<unsigned>(more);
    }
    info->bytes_read = held;
    return true;
}

// Scans the open file from where it stands for the record and takes its text
// into info. Returns false when there is none within VERSION_RECORD_SCAN_LIMIT
// bytes or a call fails.
bool read_record_text(int fd, tc* info) {
    const int64_t start = _posix_lseek(fd, 0, SEEK_CUR);
    if (start < 0) return false;
    DataReader file(fd, start, start + VERSION_RECORD_SCAN_LIMIT);
    char window[CHUNK_OVERLAP + CHUNK_SIZE];
    unsigned carried = 0;
    for (;;) {
        bool after_hole = false;
        if (file.skip_hole(&after_hole) != 1) return false;
        // Bytes on the two sides of a hole never form one match: the marker holds no NUL.
        if (after_hole) carried = 0;
        const int got = file.read_run(window + carried, CHUNK_SIZE);
        if (got <= 0) return false;
        const unsigned held = carried + static_cast<unsigned>(got);

        const long start_in_window = find_record_start(window, held);
        if (start_in_window >= 0) {
            const unsigned text_start = static_cast<unsigned>(start_in_window) + VERSION_RECORD_MARKER_LENGTH;
            info->file_offset = file.offset() - held + text_start;
            return take_record_text(file, info, window + text_start, held - text_start);
        }
        carried = held < CHUNK_OVERLAP ? held : CHUNK_OVERLAP;
        std::memmove(window, window + held - carried, carried);
    }
}

// Reads the EXTENSIONS value: items of a printable letter, optional decimal
// length and an optional ':' or ','. Each extension's data follows the previous
// one's from the extension-data start; a length is cut to the bytes the text
// holds. Items beyond the table's size are ignored.
void parse_extensions(tc* info, char* value) {
    const char* const text_end = info->text + info->bytes_read;
    char* data = info->extension_data;
    char* item = value;
    while (is_printable(static_cast<unsigned char>(*item)) && info->extension_count < VERSION_RECORD_MAX_EXTENSIONS) {
        char* letter = item;
        ++item;
        uint64_t length = 0;
        while (is_ascii_digit(static_cast<unsigned char>(*item))) {
            if (length <= UINT32_MAX) length = length * 10 + static_cast<unsigned>(*item - '0');
            ++item;
        }
        if (*item == ':' || *item == ',') ++item;

        const uint64_t room = static_cast<uint64_t>(text_end - data);
        const uint32_t held = static_cast<uint32_t>(length < room ? length : room);
        info->extensions[info->extension_count++] = {letter, held, data};
        data += held;
    }
    info->bytes_used = static_cast<uint32_t>(data - info->text);
}

// Turns the string s of length (NUL at s[length]) into the next entry.
// Returns false for a string that is no valid entry.
bool add_entry(tc* info, char* s, unsigned length) {
    if (info->entry_count == VERSION_RECORD_MAX_ENTRIES) return false;
    a_dbversion_entry& entry = info->entries[info->entry_count];
    char* equals = static_cast<char*>(std::memchr(s, '=', length));
    if (equals == nullptr) {
        if (s[0] != VERSION_RECORD_BLANK_BYTE) return false;
        entry = {s, nullptr, s + length};
    } else {
        const unsigned value_length = length - static_cast<unsigned>(equals - s) - 1;
        if (equals == s || std::memchr(equals + 1, '=', value_length) != nullptr) return false;
        *equals = '\0';
        entry = {s, equals, equals + 1};
    }
    ++info->entry_count;
    return true;
}

void clear_tables(tc* info) {
    info->entry_count = 0;
    std::memset(info->entries, 0, sizeof info->entries);
    info->extension_count = 0;
    std::memset(info->extensions, 0, sizeof info->extensions);
    info->bytes_used = 0;
    info->extension_data = nullptr;
}

// atoi of a decimal value, held to the range of int.
int decimal_value(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Stores atoi of the four version entries of the parsed record info into the
// outputs given. Returns 1, or 0 with the outputs untouched when one is missing.
unsigned take_version_numbers(const tc& info, int* major, int* minor, int* patch, int* build) {
    static constexpr const char* KEYS[4] = {"VERSION_MAJOR", "VERSION_MINOR", "VERSION_PATCH", "BUILD_NUMBER"};
    const char* values[4] = {nullptr, nullptr, nullptr, nullptr};
    for (unsigned i = 0; i < info.entry_count; ++i) {
        for (unsigned k = 0; k < 4; ++k) {
            if (stricmp(info.entries[i].key, KEYS[k]) == 0) values[k] = info.entries[i].value;
        }
    }
    for (const char* value : values) {
        if (value == nullptr) return 0;
    }
    int* outputs[4] = {major, minor, patch, build};
    for (unsigned k = 0; k < 4; ++k) {
        if (outputs[k] != nullptr) *outputs[k] = decimal_value(values[k]);
    }
    return 1;
}

// Takes the record of the open file fd, read from where it stands, and parses it.
an_info_found get_dbversion_info_of_descriptor(int fd, tc* info) {
    if (!read_record_text(fd, info)) return INFO_NOT_FOUND;
    return __Parse_dbversion_args(nullptr, info) ? INFO_FOUND : INFO_NOT_FOUND;
}

}  // namespace

an_info_found __Get_dbversion_info(const char* path, tc* info, unsigned follow_links) {
    if (info == nullptr) return INFO_NOT_FOUND;
    std::memset(info, 0, sizeof *info);
    if (path == nullptr) return INFO_NOT_FOUND;

    int flags = O_RDONLY;
    if (!follow_links) {
        a_posix_statbuf status;
        if (_posix_lstat(path, &status) != 0 || S_ISLNK(status.mode)) return INFO_NOT_FOUND;
        flags |= O_NOFOLLOW;
    }
    // A version record is read from regular files only: a FIFO or a device is never opened (open_regular.h).
    const int fd = _posix_open_regular(path, flags);
    if (fd < 0) return INFO_NOT_FOUND;
    const an_info_found found = get_dbversion_info_of_descriptor(fd, info);
    _posix_close(fd);
    return found;
}

unsigned __Parse_dbversion_args(const char*, tc* info) {
    if (info == nullptr) return 0;
    clear_tables(info);
    const unsigned length = info->bytes_read;
    if (length < 2 || length > VERSION_RECORD_TEXT_SIZE) return 0;

    char* const text = info->text;
    unsigned position = 0;
    unsigned data_start = length;
    // The list ends at an empty string, or where no byte but the last is left.
    while (position < length - 1) {
        if (text[position] == '\0') {
            if (position == 0) return 0;
            data_start = position + 1;
            break;
        }
        const unsigned string_length = ut_strnlen(text + position, length - position);
        if (string_length == length - position) return 0;
        if (!add_entry(info, text + position, string_length)) return 0;
        position += string_length + 1;
    }

    info->extension_data = text + data_start;
    info->bytes_used = data_start;
    const int extensions = __Find_arg_index(info, "EXTENSIONS");
    if (extensions >= 0) parse_extensions(info, info->entries[extensions].value);
    return 1;
}

int __Find_arg_index(const tc* info, const char* key) {
    if (info == nullptr || key == nullptr) return -1;
    const unsigned count =
        info->entry_count < VERSION_RECORD_MAX_ENTRIES ? info->entry_count : VERSION_RECORD_MAX_ENTRIES;
    for (unsigned i = 0; i < count; ++i) {
        const char* entry_key = info->entries[i].key;
        if (entry_key != nullptr && stricmp(entry_key, key) == 0) return static_cast<int>(i);
    }
    return -1;
}

char* __Find_arg(const tc* info, const char* key) {
    const int index = __Find_arg_index(info, key);
    return index < 0 ? nullptr : info->entries[index].value;
}

const char* __Find_arg_safe(const tc* info, const char* key, const char* fallback) {
    if (info == nullptr) return fallback;
    const char* value = __Find_arg(info, key);
    if (value != nullptr) return value;
    return fallback != nullptr ? fallback : key;
}

int __Find_ext_index(const tc* info, const char* letter) {
    if (info == nullptr || letter == nullptr) return -1;
    const unsigned count =
        info->extension_count < VERSION_RECORD_MAX_EXTENSIONS ? info->extension_count : VERSION_RECORD_MAX_EXTENSIONS;
    for (unsigned i = 0; i < count; ++i) {
        const char* extension_letter = info->extensions[i].letter;
        if (extension_letter != nullptr && *extension_letter == letter[0]) return static_cast<int>(i);
    }
    return -1;
}

void __Adjust_dbversion_pointer(char** slot, unsigned char* new_base, const unsigned char* old_base) {
    if (slot == nullptr || *slot == nullptr) return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(*slot);
    const uintptr_t old_start = reinterpret_cast<uintptr_t>(old_base);
    if (address < old_start) return;
    *slot = reinterpret_cast<char*>(new_base) + (address - old_start);
}

void __Clone_dbversion_info(const tc* from, tc* to) {
    if (from == nullptr || to == nullptr || from == to) return;
    std::memcpy(to, from, sizeof *to);
    unsigned char* new_base = reinterpret_cast<unsigned char*>(to->text);
    const unsigned char* old_base = reinterpret_cast<const unsigned char*>(from->text);
    for (a_dbversion_entry& entry : to->entries) {
        __Adjust_dbversion_pointer(&entry.key, new_base, old_base);
        __Adjust_dbversion_pointer(&entry.equals, new_base, old_base);
        __Adjust_dbversion_pointer(&entry.value, new_base, old_base);
    }
    for (a_dbversion_extension& extension : to->extensions) {
        __Adjust_dbversion_pointer(&extension.letter, new_base, old_base);
        __Adjust_dbversion_pointer(&extension.data, new_base, old_base);
    }
    __Adjust_dbversion_pointer(&to->extension_data, new_base, old_base);
}

unsigned GetZORUnixVer(const char* path, int* major, int* minor, int* patch, int* build) {
    tc info;
    if (__Get_dbversion_info(path, &info, 1) != INFO_FOUND) return 0;
    return take_version_numbers(info, major, minor, patch, build);
}

unsigned GetZORUnixVerOfDescriptor(int fd, int* major, int* minor, int* patch, int* build) {
    tc info;
    std::memset(&info, 0, sizeof info);
    if (get_dbversion_info_of_descriptor(fd, &info) != INFO_FOUND) return 0;
    return take_version_numbers(info, major, minor, patch, build);
}
