// Version records: the block of text inside every program and shared library
// of the product that names the module and its version numbers. The record is
// the marker "@@==Version==@1@", then NUL-terminated "KEY=value" entries
// (the first is "MODULE=name"), an empty string, the extension data named by
// the EXTENSIONS entry, and a final NUL. Records read from files are outside
// input: every length and count is bounded by the bytes actually read.
//
// A key may stand more than once in a record: the lookups by key
// (__Find_arg_index, __Find_arg, __Find_arg_safe) give its first entry, while
// GetZORUnixVer and GetZORUnixVerOfDescriptor take the last of each version key.
#pragma once

#include <cstdint>

inline constexpr char VERSION_RECORD_MARKER[] = "@@==Version==@1@";
inline constexpr unsigned VERSION_RECORD_MARKER_LENGTH = 16;
inline constexpr unsigned VERSION_RECORD_MAX_ENTRIES = 100;
inline constexpr unsigned VERSION_RECORD_MAX_EXTENSIONS = 32;
inline constexpr unsigned VERSION_RECORD_TEXT_SIZE = 4096;

// How far a file is searched for its record: no byte at or past this many
// from where the search starts is read. A quarter of a GiB is several times
// the largest library the product ships, and is read in well under a second;
// a file larger than that (or a sparse one, whose holes are skipped unread
// where the file system tells them) cannot hold the search up.
// A record must begin before the bound with its marker and "MODULE" whole;
// one that runs past the bound is parsed from the bytes before it, as a
// record cut by the end of its file would be: it is found when the bound
// falls after the NUL of one of its entries (the empty string that ends
// them, the extension data and the final NUL may all lie past it), or one
// byte past such a NUL (that lone byte is left out, as the last byte of any
// record's text is); a bound that cuts an entry further in makes the record
// malformed, and it reads as none.
inline constexpr int64_t VERSION_RECORD_SCAN_LIMIT = int64_t{256} << 20;

// The byte a blanked entry is made of: key, '=' and value all become this byte.
inline constexpr char VERSION_RECORD_BLANK_BYTE = '\x01';

// One "KEY=value" entry. equals is where the '=' was (now a NUL), or NULL for a
// blanked entry, whose key is its run of 0x01 bytes and whose value is empty.
struct a_dbversion_entry {
    char* key;
    char* equals;
    char* value;
};

// One extension named in the EXTENSIONS entry: its letter inside that value and
// its data bytes. length counts only the bytes the record text actually holds.
struct a_dbversion_extension {
    char* letter;
    uint32_t length;
    char* data;
};

// The parsed form of one record. Every pointer points into text, so a copy must
// go through __Clone_dbversion_info.
struct tc {
    uint32_t entry_count;
    a_dbversion_entry entries[VERSION_RECORD_MAX_ENTRIES];
    uint32_t extension_count;
    a_dbversion_extension extensions[VERSION_RECORD_MAX_EXTENSIONS];
    int64_t file_offset;                  // of the text right after the marker
    uint32_t bytes_read;                  // of text
    uint32_t bytes_used;                  // by the entries and the extension data
    char* extension_data;                 // right after the empty string that ends the entries
    char text[VERSION_RECORD_TEXT_SIZE];  // the record from "MODULE" on
};

enum an_info_found : unsigned {
    INFO_NOT_FOUND = 0,
    INFO_FOUND = 1,
};

// Finds the first marker followed directly by "MODULE" in the first
// VERSION_RECORD_SCAN_LIMIT bytes of the file at path (a record running past
// them: see there) and parses the record into info (zero-filled first).
// Unless follow_links is set, a symbolic link is refused; anything but a
// regular file (a folder, a FIFO, a device) is refused without being opened.
// Returns INFO_FOUND, or INFO_NOT_FOUND for a missing, unreadable or refused
// file, a file without a record, or a malformed record.
an_info_found __Get_dbversion_info(const char* path, tc* info, unsigned follow_links);

// Parses again the first bytes_read bytes of info's text. The first argument is
// ignored. Returns 1 when the record is well formed, else 0 (info's tables are
// then partly filled and must not be used).
unsigned __Parse_dbversion_args(const char* unused, tc* info);

// The index of the entry whose key equals key, ASCII case ignored (of a
// repeated key: see the top of this file); -1 when there is none or info or
// key is NULL.
int __Find_arg_index(const tc* info, const char* key);

// The value of that entry (__Find_arg_index), or NULL.
char* __Find_arg(const tc* info, const char* key);

// The value of that entry when it exists; otherwise fallback, or key itself when
// fallback is NULL. A NULL info gives fallback.
const char* __Find_arg_safe(const tc* info, const char* key, const char* fallback);

// The index of the first extension whose letter is letter[0], or -1 (also for a
// NULL info or letter).
int __Find_ext_index(const tc* info, const char* letter);

// Copies the whole record from one tc to another and moves every pointer that
// points into from's text to the same place in to's text. NULL pointers stay NULL.
void __Clone_dbversion_info(const tc* from, tc* to);

// Moves *slot from old_base to the same distance from new_base, unless it is NULL
// or lies below old_base.
void __Adjust_dbversion_pointer(char** slot, unsigned char* new_base, const unsigned char* old_base);

// Blanks the entry named key (every byte of key, '=' and value becomes 0x01) and,
// for each letter in letters, turns that extension's letter into '?' and zeroes
// its data, in the file itself. info must come from __Get_dbversion_info on the
// same file; key and letters may be NULL. Returns 1 when nothing needed changing
// or the change was written whole, 0 on failure (the file is then unchanged
// unless the final write itself failed part way).
unsigned __Zap_dbversion_info(const char* path, const tc* info, char* key, char* letters);

// Reads the version record of the file at path (links followed) and stores atoi
// of VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH and BUILD_NUMBER (of a
// repeated key: see the top of this file). Returns 1, or 0 with the outputs
// untouched when the record is missing or lacks one of the four.
unsigned GetZORUnixVer(const char* path, int* major, int* minor, int* patch, int* build);

// As GetZORUnixVer for the open regular file fd, read from where it stands
// (the scan's limit counts from there; the file position moves; the
// descriptor stays the caller's).
unsigned GetZORUnixVerOfDescriptor(int fd, int* major, int* minor, int* patch, int* build);

// The static object of each program that prints the program's start-up line.
// The build generates one per program (korva_add_version_record ... PROGRAM),
// handing it the program's own record: the marker and the strings after it, size
// bytes in all. When VORNA_VERSION_INFO is set (even empty), the constructor
// prints the fifteenth string from the marker on (the UNAME entry) and a newline
// on standard output; otherwise, or for a record of fewer strings, nothing.
class dbversion_info {
public:
    dbversion_info(const char* record, unsigned size);
};
