// KVFileVersion: the four-number version (major, minor, patch, build) of an
// installed file, set from text or from the file's version record.
#pragma once

#include <compare>

class KVFileVersion {
public:
    // All four numbers 0 and an empty text.
    KVFileVersion();

    void set(int major, int minor, int patch, int build);

    // Reads "%i.%i.%i.%i" (each number decimal, hexadecimal after "0x" or octal
    // after a leading 0); text after the fourth number is ignored. Returns 1, or 0
    // with the object unchanged when fewer than four numbers are read.
    unsigned set(const char* text);

    // Takes the four numbers from the version record inside the file at path
    // (links followed). Returns 1, or 0 with the object unchanged when the file
    // has no readable record holding all four.
    unsigned set_from_file(const char* path);

    // As set_from_file for the open regular file fd, read from where it stands.
    unsigned set_from_descriptor(int fd);

    // Formats "%i.%i.%i.%i" into the object's text, cut to 31 characters and
    // always NUL-terminated, and returns the text.
    const char* as_string();

    // Versions order by major, then minor, patch and build; the text plays no part.
    friend std::strong_ordering operator<=>(const KVFileVersion& a, const KVFileVersion& b);
    friend bool operator==(const KVFileVersion& a, const KVFileVersion& b);

    int major;
    int minor;
    int patch;
    int build;
    char text[32];
};
