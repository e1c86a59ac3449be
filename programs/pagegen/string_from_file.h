// Reads the start of a small text file, and the value that follows a prefix
// near that start (a "version=" line, a parameter inside a page).
#pragma once

// How many bytes from the start of the file are searched.
inline constexpr unsigned STRING_FROM_FILE_SCAN_SIZE = 2048;

// Reads up to size bytes from the start of the file at path (one read) into
// bytes, which holds size + 1, and NUL-terminates them. Returns the count read;
// 0 when the file is not a regular one (a FIFO or a device is never opened:
// see core/posix/open_regular.h), cannot be opened or read, or is empty.
unsigned read_file_prefix(const char* path, char* bytes, unsigned size);

// What find_string_in_file found.
enum class FileString {
    NOT_FOUND,  // no such file, not fully qualified, unreadable, empty, or no prefix
    COPIED,     // the value was copied into the caller's buffer
    TOO_LONG,   // the value was found but does not fit; the buffer is unchanged
};

// Searches the first STRING_FROM_FILE_SCAN_SIZE bytes of the file at path (it
// must be fully qualified) for the first occurrence of prefix (case
// sensitive). The value runs from after the prefix to the first byte that is
// in stops, a NUL, or the end of the bytes read. When the value and its NUL fit
// in out_size it is copied into out; otherwise out is left unchanged.
FileString find_string_in_file(const char* path, char* out, unsigned out_size, const char* prefix, const char* stops);

// As find_string_in_file for the open file fd, read from where it stands.
FileString find_string_in_descriptor(int fd, char* out, unsigned out_size, const char* prefix, const char* stops);

// 1 when find_string_in_file finds the prefix (whether or not the value fits),
// else 0.
unsigned getStringFromFile(const char* path, char* out, unsigned out_size, const char* prefix, const char* stops);
