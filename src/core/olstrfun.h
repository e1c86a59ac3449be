// Byte-string helpers with the BSD strlcpy/strlcat convention: the result is
// the length the whole text needs, so a result >= size means it was cut.
#pragma once

#include <cstdarg>

// Formats into (buf, size); when the text is cut, buf[size - 1] is NUL. Returns the length the
// whole text needs. For size 0 (nothing written) or a formatting error the text is measured again
// on its own; when that fails too, returns 1000.
int ol_vsnprintf(char* buf, unsigned size, const char* fmt, va_list args);

// Variadic form of ol_vsnprintf, same result.
int ol_snprintf(char* buf, unsigned size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Copies at most size - 1 bytes of src and a NUL into dest (nothing for size 0).
// Returns strlen(src).
unsigned ol_strlcpy(char* dest, const char* src, unsigned size);

// Appends src to dest's text (its length found within size), cut so that dest stays within size
// and NUL-terminated; nothing is written when dest holds no NUL within size.
// Returns that length plus strlen(src).
unsigned ol_strlcat(char* dest, const char* src, unsigned size);

// When s begins with prefix (byte for byte), returns the position just after it; s itself for an
// empty prefix; else NULL.
char* ol_strmatchprefix(const char* s, const char* prefix);

// Same as ol_strmatchprefix.
inline char* ol_strmatchprefix_inline(const char* s, const char* prefix) { return ol_strmatchprefix(s, prefix); }

// First occurrence of the needle's bytes within the haystack's `length` bytes, or NULL (also when
// the haystack is shorter than the needle). An empty needle is found at the haystack's start.
void* ol_memmem_impl(const void* haystack, unsigned length, const void* needle, unsigned needle_length);
