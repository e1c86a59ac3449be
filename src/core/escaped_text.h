// Names shown in a message of one line: the bytes a terminal would act on
// (line breaks, tabs, escape sequences) written as C escapes, so that a file
// name holding them can neither break the line nor forge another.
#pragma once

#include <cstddef>
#include <string>

// Writes text into (dest, size) with each byte that would not show as itself
// written as a C escape: a line feed as \n, a carriage return as \r, a tab as
// \t, a backslash as \\ (so an escape read back is never ambiguous), every
// other byte below 0x20 and 0x7F as \x and two lower-case hex digits. Bytes
// from 0x80 on are copied as they are, so that a name in UTF-8 or another
// character set stays readable. What is written is cut before the first
// escape or byte that does not fit whole, and NUL-terminated when size is not
// 0. Returns the length of the whole escaped text (NUL not counted): it was
// written whole when the result is below size. A NULL text counts as "".
size_t escape_control_bytes(char* dest, size_t size, const char* text);

// escape_control_bytes of text into a string of its own, for a program's
// message (its memory comes from the string, which throws std::bad_alloc when
// there is none, as any string of the program would).
inline std::string escaped_text(const char* text) {
    std::string shown(escape_control_bytes(nullptr, 0, text), '\0');
    escape_control_bytes(shown.data(), shown.size() + 1, text);
    return shown;
}
