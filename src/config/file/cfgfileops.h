// The file layer under every INI file object: it owns the descriptor,
// remembers how the file was opened and how long its text is, reads the whole
// file into memory (decrypting the encrypted envelope transparently) and wraps
// the _posix_* calls that the file object and its rewrite perform. Sizes and
// offsets are 64-bit; a text that cannot be held in one 32-bit block is refused.
#pragma once

#include <cstdint>

#include "config/envelope/inicrypt.h"
#include "core/posix/open_regular.h"
#include "core/posix/posixstatbuf.h"

// The largest file read_file holds: its text and a NUL fit in one 32-bit block.
constexpr int64_t CFG_LARGEST_TEXT = int64_t{UINT32_MAX} - 1;

class c_cfg_fileops {
public:
    // A closed layer: no descriptor, names taken as paths, open flags 0,
    // size 0, encrypted flag 0; value is kept as given.
    explicit c_cfg_fileops(unsigned value);

    // Closes the descriptor when one is open, and the folder when one is held.
    virtual ~c_cfg_fileops();

    c_cfg_fileops(const c_cfg_fileops&) = delete;
    c_cfg_fileops& operator=(const c_cfg_fileops&) = delete;

    // Points where a derived class may transform the text after it is read
    // (inbound) or before it is written unencrypted (outbound), in place and
    // without changing its length. Return 1, or 0 to fail the read or write.
    // Here both change nothing and return 1.
    virtual unsigned massage_outbound_data(void* data, unsigned length);
    virtual unsigned massage_inbound_data(void* data, unsigned length);

    // Stores flags, closes any descriptor still held, opens name (in the
    // folder held, if any) only when a regular file passing open_checks_
    // stands there, held and checked before it is opened through that very
    // descriptor (_posix_open_regular_at, core/posix/open_regular.h: a new
    // file is made only at a name where nothing stands), and measures the
    // file, leaving the position at 0. Returns 1; 0 with no descriptor held
    // when the open fails (ELOOP, EISDIR, EINVAL, EMLINK, EPERM for what is
    // refused; EINVAL for O_TRUNC) or the file cannot be measured (errno
    // kept). A NULL name gives 0 with EINVAL before any system call, leaving a
    // held descriptor as it was.
    unsigned cfg_open(const char* name, int flags, int mode);

    // As cfg_open, with _posix_sopen's share-mode lock taken on the file
    // opened (_posix_sopen_descriptor: a conflicting lock fails at once with
    // EAGAIN; O_TRUNC empties the file once the lock is held).
    unsigned cfg_openex(const char* name, int flags, int share, int mode);

    // Pass-throughs to _posix_lseek, _posix_read, _posix_write, _posix_tell,
    // _posix_ftruncate and _posix_lockf on the held descriptor; each gives the
    // call's result unchanged (-1 with errno on failure, EBADF when closed).
    int64_t cfg_lseek(int64_t offset, int whence);
    int cfg_read(void* buffer, unsigned count);
    int cfg_write(const void* buffer, unsigned count);
    int64_t cfg_tell();
    int cfg_ftruncate(uint64_t length);
    int cfg_lockf(int command, int64_t length);

    // Zero-fills *status, then fills it with _posix_fstat. Returns 0, or -1
    // with errno (the record then stays zero).
    int cfg_fstat(a_posix_statbuf* status);

    // Closes the descriptor when one is held. Always returns 0.
    int cfg_close();

    // When the file was opened for writing, seeks to 0 and sets the file's
    // length to size; failures are ignored. Does nothing on a read-only open.
    void file_truncate(int64_t size);

    // The whole text of the file in a new ut_alloc block with a NUL after it
    // (free it with ut_free), decrypted when the file is in the encrypted
    // envelope and passed through massage_inbound_data; its length is stored
    // in *length and in the size field, and the encrypted flag is set by the
    // decryption. A file that changes size while it is read is read again,
    // five attempts in all. NULL with *length 0 for an empty file, a file too
    // large to hold (EOVERFLOW), a failed read or allocation, a file that would
    // not hold still (EAGAIN), data that cannot be decrypted or a refused text.
    char* read_file(unsigned long* length);

    // As read_file, on bytes the caller read elsewhere: count raw bytes in a
    // ut_alloc block with room for one byte more, which this takes over (a
    // NULL block is taken as count 0). The size field becomes count first.
    char* decode_file_bytes(char* bytes, int64_t count, unsigned long* length);

    // The file's raw bytes (neither decrypted nor passed through
    // massage_inbound_data), read again while the file changes size under
    // the read: a new ut_alloc block with room for one byte more in *bytes
    // (NULL for an empty file; free it with ut_free), their count in *count
    // and in the size field. False with errno when the file cannot be
    // measured, held (ENOMEM) or read, is too large to hold (EOVERFLOW) or
    // would not hold still (EAGAIN).
    bool read_file_bytes(char** bytes, int64_t* count);

    // As read_file_bytes, for a file that may still hold the known_count bytes
    // of known: it is read in windows and compared with them as it is read,
    // and when it holds exactly them, *unchanged is set and no block is made
    // (*bytes NULL, *count known_count); else the block is made from the
    // bytes compared and the rest read, the file read once either way.
    bool read_file_bytes_if_changed(const char* known, int64_t known_count, char** bytes, int64_t* count,
                                    bool* unchanged);

    // The encrypted flag: when not yet set, the file is read and decrypted as
    // by read_file to set it. 0 when it cannot be read or decrypted.
    an_ini_file_encrypted_flag isFileEncrypted();

    // Copies count bytes of the file from offset from to offset to, in pieces
    // of INI_MOVE_PIECE_SIZE bytes (core/buffer_sizes.h), safely when the two ranges overlap. Refuses, changing
    // nothing, when an offset or count is negative or the source runs past the
    // end of the file; a failed read or write stops the copy.
    void file_memcpy(int64_t to, int64_t from, int count);

    // Moves the text from offset from up to its end (the size field) so that it
    // starts at offset to, and adds to - from to the size field. Bytes between
    // a shorter text's new end and the old end stay; the file is not cut.
    // Refuses, changing nothing, unless both offsets lie within the text and
    // the text within the file; a failed read or write stops the move and
    // leaves the size field as it was.
    void file_strcpy(int64_t to, int64_t from);

protected:
    int fd_;
    // The folder names are opened in, owned by the layer; AT_FDCWD when names
    // are paths, -1 when a folder was asked for but could not be held.
    int folder_fd_;
    int open_flags_;
    // What a file must be, besides a regular file, for the opens to open it;
    // nothing asked by default.
    a_posix_file_checks open_checks_;
    int64_t size_;
    unsigned construction_value_;
    an_ini_file_encrypted_flag encrypted_flag_;

private:
    // Stores the descriptor of a completed open and measures the file.
    unsigned adopt_descriptor(int fd);

    // Measures the file into the size field and seeks back to 0. False with errno on failure.
    bool measure_size();

    // Steps shared by read_file and isFileEncrypted: the whole file, decrypted
    // and passed through the inbound hook, size bytes long; or NULL.
    char* read_decoded_text();

    // Decrypts and passes through the inbound hook the raw bytes text (size
    // bytes, taken over); NULL when text is NULL or a step fails.
    char* decode_raw_bytes(char* text);

    // Puts the NUL after the text's size bytes and stores the size in *length
    // (when not NULL). Gives text back; NULL for NULL.
    char* terminate_text(char* text, unsigned long* length);

    // The rest of read_file_bytes_if_changed once a window differs: a new
    // block of the file's size_ bytes made of the same bytes of known that
    // compared equal, the window_length bytes of window read after them, and
    // the rest read from the file. True with the block in (*bytes, *count);
    // false with errno.
    bool take_changed_bytes(const char* known, int64_t same, const char* window, int64_t window_length, char** bytes,
                            int64_t* count);

    // Decrypts text (size bytes), giving the text to keep (the decrypted copy
    // or text itself); frees what is not kept; NULL when it cannot be decrypted.
    char* decrypt_text(char* text);

    // Copies count bytes from from to to (memmove order). False when a
    // range is refused or a read or write fails.
    bool move_bytes(int64_t to, int64_t from, int64_t count);
};
