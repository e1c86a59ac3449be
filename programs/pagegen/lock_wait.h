// Waits for a lock that another program may hold, for a bounded time: the
// root's owner can hold the root's lock or installed.ini's for ever, and
// pagegen run as root must not wait on it for ever.
#pragma once

#include <cerrno>
#include <functional>

// How long pagegen waits for a lock held elsewhere: far longer than a run of
// pagegen holds one, so runs on one root still take turns.
inline constexpr unsigned LOCK_WAIT_SECONDS = 60;

// The error number of a wait given up: the lock stayed held elsewhere for
// LOCK_WAIT_SECONDS. No file call answers it.
inline constexpr int LOCK_HELD_ELSEWHERE = ETIME;

// Calls try_lock, one attempt that does not wait (0, or -1 with errno), until
// it succeeds, fails otherwise than because the lock is held elsewhere
// (EAGAIN, EWOULDBLOCK or EACCES), or LOCK_WAIT_SECONDS have passed on the
// monotonic timer (gethrtime), pausing a few milliseconds between attempts.
// Returns 0; -1 with errno: LOCK_HELD_ELSEWHERE, or the failed attempt's.
int wait_for_lock(const std::function<int()>& try_lock);
