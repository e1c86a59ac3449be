/*
 * Reads at most one block from the start of a file and picks out the text that follows a prefix in
 * it. read_file_prefix and find_string_in_descriptor share read_descriptor_prefix for the single
 * read. find_string_in_file and find_string_in_descriptor then hand the NUL-terminated bytes to
 * find_string_in_bytes, which matches the prefix and copies the value.
 */
#include "string_from_file.h"

#include <fcntl.h>

#include <cstring>

#include "core/buffer_sizes.h"
#include "core/posix/open_regular.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"
#include "files/fileutil.h"

namespace {

// Reads up to size bytes from where the open file fd stands (one read) into
// bytes, which holds size + 1, and NUL-terminates them. Returns the count
// read; 0 when the read fails or finds nothing.
unsigned read_descriptor_prefix(int fd, char* bytes, unsigned size) {
    int count = _posix_read(fd, bytes, size);
    // A failed read (-1) and end of file (0) both give 0, so an empty file counts as not found.
    if (count <= 0) return 0;
    bytes[count] = '\0';
    return static_cast<unsigned>(count);
}

// find_string_in_file over the scanned bytes, NUL-terminated.
FileString find_string_in_bytes(const char* bytes, char* out, unsigned out_size, const char* prefix,
                                const char* stops) {
    // strstr stops at the first NUL, so a prefix that lies after a NUL byte in the file is never
    // found.
    const char* found = std::strstr(bytes, prefix);
    if (found == nullptr) return FileString::NOT_FOUND;
    const char* value = found + std::strlen(prefix);
    size_t length = std::strcspn(value, stops);
    // For example, the value "1.2" needs 4 bytes with its NUL, so an out_size of 3 gives TOO_LONG
    // and leaves out untouched.
    if (length + 1 > out_size) return FileString::TOO_LONG;
    std::memcpy(out, value, length);
    out[length] = '\0';
    return FileString::COPIED;
}

}  // namespace

unsigned read_file_prefix(const char* path, char* bytes, unsigned size) {
    int file = _posix_open_regular(path, O_RDONLY);
    if (file < 0) return 0;
    unsigned count = read_descriptor_prefix(file, bytes, size);
    _posix_close(file);
    return count;
}

FileString find_string_in_file(const char* path, char* out, unsigned out_size, const char* prefix, const char* stops) {
    if (!IsFullyQualifiedPathname(path)) return FileString::NOT_FOUND;
    char qualified[PATH_BUFFER_SIZE];
    // When ut_strcpy fails, the path counts as not found and no file is opened.
    if (!ut_strcpy(qualified, sizeof qualified, path)) return FileString::NOT_FOUND;
    char bytes[STRING_FROM_FILE_SCAN_SIZE + 1];
    if (read_file_prefix(qualified, bytes, STRING_FROM_FILE_SCAN_SIZE) == 0) return FileString::NOT_FOUND;
    return find_string_in_bytes(bytes, out, out_size, prefix, stops);
}

FileString find_string_in_descriptor(int fd, char* out, unsigned out_size, const char* prefix, const char* stops) {
    char bytes[STRING_FROM_FILE_SCAN_SIZE + 1];
    if (read_descriptor_prefix(fd, bytes, STRING_FROM_FILE_SCAN_SIZE) == 0) return FileString::NOT_FOUND;
    return find_string_in_bytes(bytes, out, out_size, prefix, stops);
}

unsigned getStringFromFile(const char* path, char* out, unsigned out_size, const char* prefix, const char* stops) {
    // TOO_LONG also gives 1, so a caller cannot tell from this result that out was left unchanged.
    return find_string_in_file(path, out, out_size, prefix, stops) == FileString::NOT_FOUND ? 0 : 1;
}
