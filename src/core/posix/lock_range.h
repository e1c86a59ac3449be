// The range of the library's whole-file record locks, and the bytes just past
// it that the change lock and the rewrite lock take (core/posix/change_lock.h).
//
// Every record lock the library takes on a whole file (the share-mode lock of
// _posix_sopen, _posix_lockf over a size of 0, the read lock a write lock is
// weakened to on close) covers the bytes from its start (0, or the current
// position for lockf) up to FILE_LOCK_RANGE_END, far past any text, and leaves
// the bytes from FILE_LOCK_RANGE_END on to those two locks.
#pragma once

#include <cstdint>

// The end of every whole-file record lock, and the offset of the change lock.
constexpr int64_t FILE_LOCK_RANGE_END = int64_t{1} << 62;

// The offset of the rewrite lock, just past the change lock.
constexpr int64_t REWRITE_LOCK_AT = FILE_LOCK_RANGE_END + 1;
