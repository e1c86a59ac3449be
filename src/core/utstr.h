// Bounded byte-string copies, appends and formatting. Every destination is
// passed with its size in bytes and nothing is ever written past that size.
// Copies and appends answer 1 when the whole source fitted and 0 when it was
// cut or the source was NULL; the chaining forms also report where the text
// ends and how much room is left, so calls can be strung together.
#pragma once

#include <cstdarg>

// Copies src into (dest, size), cut to size - 1 bytes, always NUL-terminated when size is non-zero.
// Returns 1 when strlen(src) <= size - 1. A NULL src empties dest and returns 0.
// At size 0 nothing is written and the result is 1 only for an empty src.
unsigned ut_strcpy(char* dest, unsigned size, const char* src);

// Chaining copy: as above, but size 0 always returns 0 (end = dest, room 0).
// On a copy, *end and *room tell where the next call may continue: normally the NUL just
// written and the bytes from it to the buffer's end; when the buffer is full, one past its
// last byte and 0. A NULL src empties dest, returns 0 and leaves *end and *room alone.
unsigned ut_strcpy(char* dest, unsigned size, const char* src, char** end, unsigned* room);

// Chaining copy of at most n bytes of src (stopping at a NUL within them); end and room as
// for the chaining ut_strcpy. Returns 1 when the bytes taken are fewer than size.
// A NULL src leaves dest untouched, sets *end = dest and *room = size, and returns 1 only for n 0.
unsigned ut_strncpy(char* dest, unsigned size, const char* src, unsigned n, char** end, unsigned* room);

// Appends src after dest's text, cut to the room left, NUL-terminated. Returns 1 when all of
// src fitted. A NULL src empties dest and returns 0; at size 0 nothing is written and the
// result is 1 only for an empty src. A dest without a NUL within size is cut to size - 1 bytes
// and the result is 0.
unsigned ut_strcat(char* dest, unsigned size, const char* src);

// Chaining append: as above; *end is the NUL just written and *room the bytes from it to the
// buffer's end, or 0 when the buffer is full. At size 0 *end = dest and *room = 0.
// A NULL src empties dest, returns 0 and leaves *end and *room alone.
unsigned ut_strcat(char* dest, unsigned size, const char* src, char** end, unsigned* room);

// Chaining append of at most n bytes of src (stopping at a NUL) after dest's text; end and room
// as for the chaining ut_strcpy, counted from the end of dest's text. Returns 1 when the bytes
// taken fitted; size 0 returns 0 with *end = dest, *room = 0. A NULL src empties dest and returns 0.
unsigned ut_strncat(char* dest, unsigned size, const char* src, unsigned n, char** end, unsigned* room);

// Formats into (buf, size) with the C library's vsnprintf; buf[size - 1] is always NUL when size is
// non-zero. Returns the formatted length when it is less than size, else -1 (cut text, formatting
// error, and always for size 0).
long ut_vsnprintf(char* buf, unsigned size, const char* fmt, va_list args);

// Variadic form of ut_vsnprintf, same result.
long ut_snprintf(char* buf, unsigned size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Copies min(size, n) bytes of src into dest. Stores dest + copied in *end and size - copied in
// *room when those pointers are non-NULL. Returns true when all n bytes were copied.
bool ut_memcpy(void* dest, unsigned size, const void* src, unsigned n, void** end, unsigned* room);

// Appends src to the text of known length `length` in (buf, size), cut to size - 1, NUL-terminated.
// Returns the new length; returns length unchanged (nothing written) for a NULL src or when
// length + 1 >= size.
unsigned AddCharsToBuffer(char* buf, unsigned size, unsigned length, const char* src);

// Heap copy of s with its NUL, in ut_alloc memory (release with ut_free).
// Returns NULL for a NULL s or when the allocation fails (ut_alloc reports that).
char* ut_strdup(const char* s);

// Heap copy of the first ut_strnlen(s, n) bytes of s plus a NUL, in ut_alloc memory.
// Returns NULL for a NULL s or when the allocation fails.
char* ut_strndup(const char* s, unsigned n);

// Offset of the first NUL within the first n bytes of s, else n.
unsigned ut_strnlen(const char* s, unsigned n);

// Number of 16-bit units before the first 0 unit.
unsigned ut_wcslen(const unsigned short* s);

// 1 when s is NULL, n is 0, or none of exactly n bytes of s has its top bit set (a NUL is
// examined like any other byte); else 0.
unsigned isAscii7(const char* s, unsigned n);
