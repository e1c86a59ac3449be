// The line rules of the INI text format, applied in place to one
// NUL-terminated line. Space characters are blank and 0x09..0x0D; bytes from
// 0x80 up never are. Nothing is read before the line's first byte or past its NUL.
#pragma once

// For a section header line (optional space, '[', the name, ']', optional
// space) cuts the name out in place, writing a NUL over the closing ']', and
// returns it; the name is every byte between the first '[' and the last ']',
// not trimmed. Returns NULL, with the line untouched, for any other line.
char* section_name(char* line);

// For an entry line (a non-empty trimmed key before the first '=', the trimmed
// rest as the value) cuts the line in place at that '=' and at the ends of key
// and value, stores pointers to them in *key and *value and returns 1. Returns
// 0 when the line has no '=' or the trimmed key is empty; the line may then be
// cut and *key and *value point into it.
unsigned char find_value(char* line, char** key, char** value);

// Cuts trailing space characters in place and returns a pointer to the first
// character that is not a space. A text of spaces only is left as it is and
// the result points at its NUL.
char* trim_space(char* text);
