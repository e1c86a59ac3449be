// The POSIX locale name from the environment and its canonical form through
// the locale-alias table.
#pragma once

// Copies into (buffer, size) the value of the first of LC_ALL, LC_MESSAGES,
// LC_CTYPE and LANG that is set (an empty value counts as set), cut to
// size - 1 bytes and NUL-terminated. Returns buffer, or NULL (buffer
// untouched) when none is set.
const char* get_unix_locale(char* buffer, unsigned size);

// The canonical locale name for name: the first alias-table entry whose alias
// or canonical name equals name exactly, else the first that equals it when
// ASCII case is ignored; name itself when no entry matches; NULL for NULL.
const char* get_alias(const char* name);

// 1 when the aliased name is an English Latin-1 locale "en_XX.ISO8859-1"
// (15 characters, ASCII case ignored); 0 otherwise and for NULL.
unsigned is_locale_supported(const char* name);
