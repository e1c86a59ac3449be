// Reads the value that follows a prefix near the start of a small text file
// (a "version=" line, a parameter inside a page).
#pragma once

// How many bytes from the start of the file are searched.
inline constexpr unsigned STRING_FROM_FILE_SCAN_SIZE = 2048;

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

// find_string_in_file answered 1 whenever the prefix was found (whether or not
// the value fitted), and 0 otherwise.
unsigned getStringFromFile(const char* path, char* out, unsigned out_size, const char* prefix, const char* stops);
