// Byte strings for the converter tests: a sample text in three forms and
// builders of longer inputs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// "A€é😀B" in UTF-8, native UTF-16 and CESU-8. Expected bytes: iconv -f UTF-8
// -t UTF-16LE, uconv -f UTF-8 -t CESU-8.
extern const std::vector<unsigned char> MIXED_UTF8;
extern const std::vector<unsigned char> MIXED_UTF16;
extern const std::vector<unsigned char> MIXED_CESU8;

// The bytes of text, embedded NULs included.
std::vector<unsigned char> bytes_of(const std::string& text);

// `count` ASCII letters "abc...", and the same text in native UTF-16.
std::vector<unsigned char> letters(size_t count);
std::vector<unsigned char> letters_utf16(size_t count);

// front followed by back.
std::vector<unsigned char> joined(std::vector<unsigned char> front, const std::vector<unsigned char>& back);
