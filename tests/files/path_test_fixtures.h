// Fixtures of the path tests. Collations: the "C" collation (every byte one character)
// and the legacy Shift_JIS collation, whose class table makes 0x81-0x9F and
// 0xE0-0xFC lead bytes of two-byte characters. Under it the two bytes 0x95 0x5C
// are one character (U+8868) whose trail byte is '\\', and 0x95 followed by '/'
// or '.' is also one character, so those bytes must never act as a separator.
#pragma once

#include <string>

#include "collate/utcollation.h"

struct CCollation {
    UTCollation collation{nullptr};
};

struct ShiftJisCollation {
    ShiftJisCollation();
    UTCollation collation{nullptr};
};

// Makes dir the working directory for the guard's life, then returns to the
// directory the test started in.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& dir);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

    // The working directory as the system reports it (getcwd) after the change.
    const std::string& path() const { return current_; }

private:
    std::string saved_;
    std::string current_;
};
