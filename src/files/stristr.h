// Case-insensitive substring search over multibyte text.
#pragma once

class UTLocaleBase;

// The first position, at a character boundary of the locale's OS collation (the
// "C" collation for a NULL locale), where the haystack's next needle_len bytes
// equal the needle's with ASCII letters folded. Returns that position, or NULL
// when there is none or either text is NULL. Never reads past haystack_len bytes
// of the haystack; an empty needle matches at the haystack's start.
char* stristr(const char* haystack, unsigned haystack_len, const char* needle, unsigned needle_len,
              UTLocaleBase* locale);
