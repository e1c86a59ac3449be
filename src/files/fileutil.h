// Path names taken apart, joined, tested and cleaned. Path text is in the OS
// character set and may hold multibyte characters: the functions that take a
// UTCollation step through it one character at a time (lengths from the
// collation's class table) and compare only one-byte characters with '/', '.',
// '\\' or ':', so a trail byte is never taken for a separator or a dot.
// A result that does not fit its buffer is a failure (NULL or 0, errno
// ENAMETOOLONG), never a cut path.
#pragma once

class UTCollation;

// Separator modes of FindFilename, FindLastPathSeparator and FindNextPathSeparator.
constexpr int PATH_SEPARATORS_SLASH = 0;  // '/' only (1 means the same)
constexpr int PATH_SEPARATORS_ALL = 2;    // '/', '\\' and ':'
// Any other mode value: no character is a separator.

// ---- Scanners: each returns a pointer into path, or NULL (also for a NULL path).

// The character after the last separator of the mode; path itself when it holds
// none or is empty.
char* FindFilename(const UTCollation& collation, const char* path, int mode);

// The last separator of the mode in path, or NULL when it holds none.
char* FindLastPathSeparator(const UTCollation& collation, const char* path, int mode);

// The first separator of the mode in path, or NULL when it holds none.
char* FindNextPathSeparator(const UTCollation& collation, const char* path, int mode);

// The first '/' in path, or NULL.
char* FindNextUNCSeparator(const UTCollation& collation, const char* path);

// The last '.' after the last '/' (anywhere when path holds no '/'), or NULL.
char* FindExtensionSeparator(const UTCollation& collation, const char* path);

// ---- Editors. The name part is the text after the last '/' (the whole path when
// it holds none); its extension starts at the name part's last '.'.

// Ensures path (a buffer of size bytes) ends with '/'; "" becomes "/". Returns the
// position of the final NUL and stores the bytes from there to the buffer's end in
// *room (room may be NULL). When the '/' does not fit: NULL, path unchanged,
// *room 0, errno ENAMETOOLONG.
char* AppendPathSeparator(const UTCollation& collation, char* path, unsigned size, unsigned* room);

// Copies the name part of path into (out, size), NUL-terminated. Returns out; when
// it does not fit: NULL, out "" (size non-zero), errno ENAMETOOLONG.
char* GetFilename(const UTCollation& collation, const char* path, char* out, unsigned size);

// Copies the name part without its extension into (out, size) («.profile» gives "").
// Returns out; when it does not fit: NULL, out "" (size non-zero), errno ENAMETOOLONG.
char* GetFilenameNoExtension(const UTCollation& collation, const char* path, char* out, unsigned size);

// Ends path right after its last '/' (a path without '/' becomes ""). Returns path.
char* RemoveFilename(const UTCollation& collation, char* path);

// Appends "." (unless ext begins with '.') and ext to path when ext is not NULL and
// the name part holds no '.'; an empty ext appends a lone ".". Returns path; when
// the result does not fit in size bytes: NULL, path unchanged, errno ENAMETOOLONG.
char* AppendExtension(const UTCollation& collation, char* path, unsigned size, const char* ext);

// Cuts path at the name part's last '.', then (ext not NULL) appends "." unless ext
// begins with '.', and ext. Returns path; when the result does not fit in size
// bytes: NULL, path unchanged, errno ENAMETOOLONG.
char* ReplaceExtension(const UTCollation& collation, char* path, unsigned size, const char* ext);

// Removes one final '/' unless it is the path's first '/' ("/" and "a/" stay).
void RemoveTrailingSlash(const UTCollation& collation, char* path);

// Removes one final '\\' unless it is the path's first separator ('\\', '/' or ':')
// or directly follows it (C:\ and a lone backslash stay).
void RemoveTrailingBackslash(const UTCollation& collation, char* path);

// Deletes every '"' byte of s in place.
void RemoveQuotes(char* s);

// ---- Whole paths.

// Replaces path (a buffer of size bytes) by its canonical absolute form (realpath).
// Returns path; on failure NULL with path unchanged and errno from the system,
// or ENAMETOOLONG when the result is longer than 1024 bytes or does not fit size.
char* CanonicalizePath(char* path, unsigned size);

// Writes into (out, size) the absolute form of path with "." and ".." steps and
// empty components removed, working on bytes without touching the file system
// (a relative path is taken from the working directory). Returns out; NULL with
// errno when the working directory cannot be read, and NULL with out "" and errno
// ENAMETOOLONG when the result does not fit.
char* SanitizePath(char* out, unsigned size, const char* path);

// 1 when path never leaves the directory it starts from: with allow_parent 0 any
// ".." step gives 0; otherwise a ".." is allowed while it does not climb above the
// start. An empty path gives 1.
unsigned IsRelativeToParent(const UTCollation& collation, const char* path, unsigned allow_parent);

// 1 when path begins with '/' and is at least two bytes long ("/" alone gives 0).
unsigned IsFullyQualifiedPathname(const char* path);

// 1 when the caller may read path (access R_OK), else 0 (also for a NULL path).
unsigned FileExists(const char* path);
