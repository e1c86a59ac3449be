// Waits for a lock that another program may hold, for a bounded time: anyone
// who may read the root's folder or installed.ini can hold its lock for ever
// (a shared flock of the folder, a read lock of the file), and pagegen run as
// root must not wait on it for ever.
#pragma once

#include <cerrno>
#include <functional>

// How long pagegen waits for a lock held elsewhere: far longer than a run of
// pagegen holds one, so runs on one root still take turns.
inline constexpr unsigned LOCK_WAIT_SECONDS = 60;

// The error number pagegen reports a lock held elsewhere with: a wait_for_lock
// given up after LOCK_WAIT_SECONDS, or installed.ini's object kept out by
// another's lock (EAGAIN, see installed_ini_error in failure_report.h): its
// change lock is waited for about two seconds only (core/posix/change_lock.h),
// and a write lock over the whole file to its end and beyond holds that too.
// No file call answers it.
inline constexpr int LOCK_HELD_ELSEWHERE = ETIME;

// Calls try_lock, one attempt that does not wait (0, or -1 with errno), until
// it succeeds, fails otherwise than because the lock is held elsewhere
// (EAGAIN, EWOULDBLOCK or EACCES), or LOCK_WAIT_SECONDS have passed on the
// monotonic timer (gethrtime), pausing a few milliseconds between attempts.
// Returns 0; -1 with errno: LOCK_HELD_ELSEWHERE, or the failed attempt's.
int wait_for_lock(const std::function<int()>& try_lock);
