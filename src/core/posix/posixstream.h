// File streams: abstract file input and output streams with an error record,
// and their implementations over the library's POSIX layer. A read or write
// failure records errno and ends the stream.
#pragma once

#include <cstdint>

#include "core/utstream.h"

// Abstract file input stream. After a failure kind is 0 (code is an errno
// value) and code the errno; both are 0 until then.
class UTFileIStream : public UTIStream {
public:
    uint32_t kind;
    uint32_t code;

    UTFileIStream() : kind(0), code(0) {}

    // Opens path (open(2) flags and mode) in place of any file held. Returns 1,
    // or 0 with the error record set.
    virtual unsigned open(const char* path, int flags, int mode) = 0;

    // As open, with the share-mode locking of _posix_sopen. Returns 1 or 0.
    virtual unsigned sopen(const char* path, int flags, int share, int mode) = 0;

    // Lets go of the file held, if any.
    virtual void close() = 0;
};

// Abstract file output stream, with the error record of UTFileIStream.
class UTFileOStream : public UTOStream {
public:
    uint32_t kind;
    uint32_t code;

    UTFileOStream() : kind(0), code(0) {}

    // Empties the file and moves to its start. Returns 1, or 0 (error record
    // set when a file was open).
    virtual unsigned truncate() = 0;

    // Opens path (open(2) flags and mode) in place of any file held. Returns 1,
    // or 0 with the error record set.
    virtual unsigned open(const char* path, int flags, int mode) = 0;

    // As open, with the share-mode locking of _posix_sopen. Returns 1 or 0.
    virtual unsigned sopen(const char* path, int flags, int share, int mode) = 0;

    // Lets go of the file held, if any.
    virtual void close() = 0;
};

// File input stream over a descriptor. fd is -1 when no file is open; close()
// closes the descriptor only while owns is set, else merely forgets it.
class PosixIStream : public UTFileIStream {
public:
    int fd;
    uint8_t owns;

    PosixIStream() : fd(-1), owns(1) {}

    // Closes the file held (see close).
    ~PosixIStream() override;

    // Closes any file held, then opens path with _posix_open. Returns 1, or 0
    // with fd -1 and the error record (0, errno). Does not clear eof.
    unsigned open(const char* path, int flags, int mode) override;

    // As open, through _posix_sopen (share-mode record locks). Returns 1 or 0.
    unsigned sopen(const char* path, int flags, int share, int mode) override;

    // Closes the descriptor when owns is set and one is open; fd becomes -1.
    // A failing close records (0, errno) in the error record.
    void close() override;

    // Reads up to n bytes (fewer only at the end of the file). Returns the
    // count; 0 at eof or for n 0. A read that delivers nothing ends the
    // stream, and a failing read also records errno.
    unsigned do_get(unsigned char* buf, unsigned n) override;
};

// File output stream over a descriptor, with fd and owns as in PosixIStream.
class PosixOStream : public UTFileOStream {
public:
    int fd;
    uint8_t owns;

    PosixOStream() : fd(-1), owns(1) {}

    // Closes the file held (see close).
    ~PosixOStream() override;

    // Syncs the file, then empties it and moves to its start. Returns 1, or 0:
    // without an open file (nothing recorded), or with the error record of the
    // step that failed (a failed truncation restores the position first).
    unsigned truncate() override;

    // Closes any file held, then opens path with _posix_open. Returns 1, or 0
    // with fd -1 and the error record (0, errno). Does not clear eof.
    unsigned open(const char* path, int flags, int mode) override;

    // As open, through _posix_sopen (share-mode record locks). Returns 1 or 0.
    unsigned sopen(const char* path, int flags, int share, int mode) override;

    // Closes the descriptor when owns is set and one is open; fd becomes -1.
    // A failing close (where the system may report a failed write) records
    // (0, errno) in the error record.
    void close() override;

    // Writes n bytes. Returns the count taken; 0 at eof or for n 0. A write
    // that takes nothing ends the stream, and a failing write also records
    // errno.
    unsigned do_put(const unsigned char* data, unsigned n) override;
};
