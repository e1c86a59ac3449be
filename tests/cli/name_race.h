// The race a local user runs against pagegen, forced through the seam: a name
// exchanged for another file right after pagegen examined the file at it and
// before it opens it; and a note of every FIFO or device opened for I/O.
#pragma once

#include <string>

#include "core/posix/posixsyscalls.h"

// Arms one exchange (renameat2 RENAME_EXCHANGE) of the paths examined and
// other, made when the file now at examined (its device and inode) is next
// examined through a NameRace's stand-ins. Fails the test when examined
// cannot be examined now.
void exchange_when_examined(const std::string& examined, const std::string& other);

// True once the exchange armed last was made.
bool exchanged_after_examination();

// True when a FIFO or a device (but the random source) was opened for I/O
// (not O_PATH) through a NameRace's stand-ins since it was made.
bool opened_a_special_file();

// For its life, the seam's fstatat and fstat make the armed exchange (by
// name, or on a descriptor that holds the file), and its open and openat
// note what they open.
class NameRace {
public:
    NameRace();

private:
    ScopedOverride<decltype(posix_syscalls.fstatat)> fstatat_;
    ScopedOverride<decltype(posix_syscalls.fstat)> fstat_;
    ScopedOverride<decltype(posix_syscalls.open)> open_;
    ScopedOverride<decltype(posix_syscalls.openat)> openat_;
};
