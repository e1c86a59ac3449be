// The library's file and descriptor layer: thin wrappers over the system calls
// that retry a call interrupted by a signal (errno is cleared before each
// attempt), open descriptors close-on-exec (all but _posix_creat's), move
// whole buffers, emulate share modes with record locks, and fill the
// library's own stat record.
// A failure is reported the system's way: -1 (or NULL) with errno. Where the
// process's record of its locks answers for the system (a close put off, a
// lock the process holds already, a descriptor handed out again: see
// posixlocks.h), the wrapper answers without a system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <utime.h>

#include "core/posix/dynio64.h"
#include "core/posix/posixstatbuf.h"

// Share values of _posix_sopen for a read-only open: 0x30 tests that nobody
// holds a conflicting lock and takes none; 0x40 takes no lock at all. Any other
// value takes a shared read lock. An open for writing always takes a write lock.
constexpr int POSIX_SHARE_TEST_ONLY = 0x30;
constexpr int POSIX_SHARE_NO_LOCK = 0x40;

// access(path, mode), retried while interrupted. Returns 0, or -1 with errno.
int _posix_access(const char* path, int mode);

// chmod(path, mode), retried while interrupted. Returns 0, or -1 with errno.
int _posix_chmod(const char* path, mode_t mode);

// fchmod(fd, mode): the mode of the file open on fd, retried while interrupted.
// Returns 0, or -1 with errno.
int _posix_fchmod(int fd, mode_t mode);

// fchown(fd, owner, group): the owner and group of the file open on fd (-1
// leaves one as it is), retried while interrupted. Returns 0, or -1 with errno.
int _posix_fchown(int fd, uid_t owner, gid_t group);

// chdir(path), retried while interrupted. Returns 0, or -1 with errno.
int _posix_chdir(const char* path);

// Closes fd with one close call: the descriptor is released even when close
// reports EINTR, so it is never closed twice. While another descriptor of the
// process holds a record lock on the same file (taken by _posix_lockf or
// _posix_sopen) or asks for one, the close is put off, so that it drops no
// lock: the call returns 0 at once, and fd is closed later, with the last
// holder's close, whose caller does not see that result (see posixlocks.h).
// Returns 0, or -1 with errno (ENOMEM, fd left open, when the record of the
// closes put off cannot grow).
int _posix_close(int fd);

// creat(path, mode) with the plain call, retried while interrupted; the
// descriptor is not close-on-exec (creat takes no flags). Returns the
// descriptor, or -1 with errno.
int _posix_creat(const char* path, mode_t mode);

// fdatasync(fd), retried while interrupted. Returns 0, or -1 with errno.
int _posix_fdatasync(int fd);

// Reserves the file's blocks from offset for length bytes, growing the file to
// offset + length when it is shorter (the new bytes read as zeros), so that
// later writes within the range cannot fail for want of space. Retried while
// interrupted. Returns 0, or -1 with errno (ENOSPC, EFBIG, ...).
int _posix_fallocate(int fd, int64_t offset, int64_t length);

// fsync(fd), one attempt. Returns 0, or -1 with errno.
int _posix_fsync(int fd);

// Sets the file-creation mask. Returns the previous mask.
mode_t _posix_umask(mode_t mask);

// mkdir(path, mode), retried while interrupted. Returns 0, or -1 with errno.
int _posix_mkdir(const char* path, mode_t mode);

// rename(from, to), retried while interrupted. Returns 0, or -1 with errno.
int _posix_rename(const char* from, const char* to);

// unlink(path), retried while interrupted. Returns 0, or -1 with errno.
int _posix_unlink(const char* path);

// utime(path, times), retried while interrupted; NULL times means now. Returns 0, or -1 with errno.
int _posix_utime(const char* path, const struct utimbuf* times);

// Sets the length of the open file, retried while interrupted. Returns 0, or -1 with errno.
int _posix_ftruncate(int fd, int64_t length);

// Sets the length of the file at path, retried while interrupted. Returns 0, or -1 with errno.
int _posix_truncate(const char* path, int64_t length);

// lockf(fd, function, size) over size bytes from the current position (0: to
// the end of the whole-file lock range, short of the change lock, see
// core/posix/change_lock.h; EINVAL from a position past it), retried while
// interrupted. F_LOCK and F_TLOCK succeed without the system call when another
// descriptor of the process holds a write lock on the file (record locks
// belong to the process); F_LOCK first waits inside the process as
// posixlocks.h says (for another thread's request, or for the process's turn
// to end). Returns 0, or -1 with errno.
int _posix_lockf(int fd, int function, int64_t size);

// Moves the position, retried while interrupted. Returns the new position, or -1 with errno.
int64_t _posix_lseek(int fd, int64_t offset, int whence);

// The current position, retried while interrupted. Returns it, or -1 with errno.
int64_t _posix_tell(int fd);

// One pread of up to n bytes at offset, retried while interrupted (no loop over
// partial transfers). Returns the bytes read, 0 at end of file, or -1 with errno.
int _posix_pread(int fd, void* buf, unsigned n, int64_t offset);

// One pwrite of up to n bytes at offset, retried while interrupted. Returns the
// bytes written, or -1 with errno.
int _posix_pwrite(int fd, const void* buf, unsigned n, int64_t offset);

// Fill *st with the status of path (of the link itself for lstat) or of fd,
// retried while interrupted. Return 0, or -1 with errno; *st is written only on success.
int _posix_stat(const char* path, a_posix_statbuf* st);
int _posix_lstat(const char* path, a_posix_statbuf* st);
int _posix_fstat(int fd, a_posix_statbuf* st);

// Closes the stream with one fclose call (the stream is gone afterwards, even on
// failure). Returns 0, or EOF with errno.
int _posix_fclose(FILE* stream);

// fgets(buf, n, stream), retried while it gives NULL with EINTR. Returns buf,
// or NULL at end of input or on error; buf is NUL-terminated whenever buf is returned.
char* _posix_fgets(char* buf, int n, FILE* stream);

// fputs(text, stream), retried while it gives EOF with EINTR. Returns a
// non-negative number, or EOF with errno.
int _posix_fputs(const char* text, FILE* stream);

// fflush(stream): hands the stream's buffered bytes to the system, retried
// while it gives EOF with EINTR. Returns 0, or EOF with errno.
int _posix_fflush(FILE* stream);

// The operating system's handle of the descriptor: fd itself.
int _posix_os_handle(int fd);

// Opens path (large-file call when bound), retried while interrupted, with
// O_CLOEXEC added, so the descriptor is close-on-exec from its first moment.
// While the process holds a record lock on the file, a descriptor of it whose
// close was put off (see _posix_close) is handed out instead when its access
// mode and status flags are the ones asked for (process_lock_reuse in
// core/posix/posixlocks.h). Returns the descriptor, or -1 with errno.
int _posix_open(const char* path, int flags, int mode);

// Opens a stream (large-file call when bound), retried while it gives NULL with
// EINTR, its descriptor opened close-on-exec (mode gets the C library's 'e').
// Returns the stream, or NULL with errno (EINVAL for an empty mode or one of
// 63 characters or more).
FILE* _posix_fopen(const char* path, const char* mode);

// Reads until n bytes have arrived or the input ends, retrying interrupted
// reads. Returns the bytes read (less than n only at end of input; 0 when n is 0),
// or -1 with errno when a read fails, even after part of the count arrived.
// A count above INT_MAX fails with EINVAL before anything is read.
int _posix_read(int fd, void* buf, unsigned n);

// Writes until all n bytes are out or a write accepts nothing, retrying
// interrupted writes. Returns the bytes written, or -1 with errno when a write
// fails, even after part of the count went out. A count above INT_MAX fails
// with EINVAL before anything is written.
int _posix_write(int fd, const void* buf, unsigned n);

// As _posix_read and _posix_write, for callers that need the whole count:
// true when all n bytes moved; false with errno when a call fails, and with
// EIO when the input ends, or a write accepts nothing, before they all did.
bool _posix_read_all(int fd, void* buf, unsigned n);
bool _posix_write_all(int fd, const void* buf, unsigned n);

// The size of the open file; the position is left where it was. Returns the
// size, or -1 with the errno of the first seek that failed (EOVERFLOW when the
// size does not fit in 32 bits).
int32_t _posix_filelength(int fd);

// Opens path like open(2) and emulates a share mode with a record lock over the
// whole file (its range: core/posix/lock_range.h): a write lock for a write
// open; for a read-only open a shared read lock, a test only (share 0x30) or
// nothing (share 0x40). A conflicting lock fails at once with EAGAIN and
// nothing stays open. A lock the process holds through another descriptor is
// not asked for again: a read-only open never turns the process's write lock
// into a read lock. With O_TRUNC the file is emptied only after the lock is
// held, in its turn to change the file and under its change lock
// (core/posix/change_lock.h; EAGAIN when another change or readers keep them).
// The open is _posix_open's: retried when interrupted, close-on-exec. Returns
// the descriptor, or -1 with errno.
int _posix_sopen(const char* path, int flags, int share, int mode);

// As _posix_sopen, for path relative to the open folder dir_fd (AT_FDCWD:
// _posix_sopen itself), opened by _posix_openat.
int _posix_sopenat(int dir_fd, const char* path, int flags, int share, int mode);

// The share-mode step of _posix_sopen, on the file the caller opened on fd
// with flags' access mode (and without O_TRUNC): takes the lock, then with
// O_TRUNC in flags empties the file, as _posix_sopen does. Returns 0; -1 with
// errno, fd then closed.
int _posix_sopen_descriptor(int fd, int flags, int share);

// Waits the given number of seconds, sleeping again for what is left when a
// signal cuts a sleep short.
void _posix_sleep(unsigned seconds);

// Waits the given number of milliseconds (below 1000) through the seam's
// nanosleep, sleeping again for what is left when a signal cuts it short.
void _posix_pause_ms(unsigned milliseconds);

// mmap with the same arguments. Returns the mapped address, or NULL with errno.
void* unix_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset);

// munmap(addr, length). Returns 0, or -1 with errno.
int unix_munmap(void* addr, size_t length);
