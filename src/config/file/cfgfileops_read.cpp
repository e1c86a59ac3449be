// Reading an INI file's whole text, decrypted when it is in the envelope.
#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "config/file/cfgfileops.h"
#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"

namespace {

// Reads of a file that keeps changing size under them give up after this many.
constexpr int READ_ATTEMPTS = 5;

// COMPLETE means every byte asked for was read. FILE_SHORTER means end of file came first (a read
// gave 0), which callers treat as the file changing size under them and answer by reading again.
// FAILED means a read error, which ends the read with that call's errno.
enum class ReadOutcome { COMPLETE, FILE_SHORTER, FAILED };

// Reads count bytes from fd into bytes, in calls that _posix_read accepts.
ReadOutcome read_exactly(int fd, char* bytes, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const int64_t missing = count - done;
        // Each call asks for at most INT_MAX bytes, because the count is unsigned and the answer
        // an int; a larger remainder takes several calls.
        const unsigned asked = static_cast<unsigned>(missing < INT_MAX ? missing : INT_MAX);
        const int got = _posix_read(fd, bytes + done, asked);
        if (got < 0) return ReadOutcome::FAILED;
        if (got == 0) return ReadOutcome::FILE_SHORTER;
        done += got;
    }
    return ReadOutcome::COMPLETE;
}

}  // namespace

char* c_cfg_fileops::read_file(unsigned long* length) {
    // The length is zeroed first, so a NULL answer leaves it 0; terminate_text sets it only when
    // text comes back.
    if (length != nullptr) *length = 0;
    return terminate_text(read_decoded_text(), length);
}

char* c_cfg_fileops::decode_file_bytes(char* bytes, int64_t count, unsigned long* length) {
    if (length != nullptr) *length = 0;
    // size_ is set before decoding because decrypt_text and massage_inbound_data take their length
    // from it; a NULL or empty buffer is freed here and gives NULL.
    size_ = count;
    if (bytes == nullptr || count == 0) {
        ut_free(bytes);
        return nullptr;
    }
    return terminate_text(decode_raw_bytes(bytes), length);
}

char* c_cfg_fileops::terminate_text(char* text, unsigned long* length) {
    if (text == nullptr) return nullptr;
    // By now size_ is the decoded length, so the terminator follows the last decoded byte.
    text[size_] = '\0';
    if (length != nullptr) *length = static_cast<unsigned long>(size_);
    return text;
}

an_ini_file_encrypted_flag c_cfg_fileops::isFileEncrypted() {
    // Only INI_NOT_DECRYPTABLE causes a read: decrypt_text sets the flag as it decodes, so the
    // text is read and thrown away just to learn it.
    if (encrypted_flag_ != INI_NOT_DECRYPTABLE) return encrypted_flag_;
    ut_free(read_decoded_text());
    return encrypted_flag_;
}

char* c_cfg_fileops::read_decoded_text() {
    char* bytes = nullptr;
    int64_t count = 0;
    return read_file_bytes(&bytes, &count) ? decode_raw_bytes(bytes) : nullptr;
}

char* c_cfg_fileops::decode_raw_bytes(char* text) {
    if (text == nullptr) return nullptr;
    text = decrypt_text(text);
    if (text == nullptr) return nullptr;
    // An answer of 0 from massage_inbound_data is a refusal: the text is freed and NULL returned.
    if (massage_inbound_data(text, static_cast<unsigned>(size_)) == 0) {
        ut_free(text);
        return nullptr;
    }
    return text;
}

bool c_cfg_fileops::read_file_bytes(char** bytes, int64_t* count) {
    *bytes = nullptr;
    *count = 0;
    // Each attempt measures the size again and sizes the buffer to it, so a file that changes size
    // between measuring and reading is tried again; after READ_ATTEMPTS tries the answer is
    // EAGAIN.
    for (int attempt = 0; attempt < READ_ATTEMPTS; ++attempt) {
        if (!measure_size()) return false;
        if (size_ == 0) return true;
        if (size_ > CFG_LARGEST_TEXT) {
            errno = EOVERFLOW;
            return false;
        }
        // The extra byte holds the terminator that terminate_text writes.
        char* text = static_cast<char*>(ut_alloc(static_cast<unsigned>(size_ + 1)));
        if (text == nullptr) {
            errno = ENOMEM;
            return false;
        }
        const ReadOutcome outcome = read_exactly(fd_, text, size_);
        if (outcome == ReadOutcome::COMPLETE) {
            // A file that grew while it was read is read again, as one that shrank is.
            a_posix_statbuf status;
            if (_posix_fstat(fd_, &status) != 0) {
                // keeping_errno keeps the status call's errno across the free.
                keeping_errno([&] { ut_free(text); });
                return false;
            }
            if (status.size == size_) {
                *bytes = text;
                *count = size_;
                return true;
            }
        }
        keeping_errno([&] { ut_free(text); });
        // A shorter file goes round again; only a read error stops the tries.
        if (outcome == ReadOutcome::FAILED) return false;
    }
    errno = EAGAIN;
    return false;
}

bool c_cfg_fileops::read_file_bytes_if_changed(const char* known, int64_t known_count, char** bytes, int64_t* count,
                                               bool* unchanged) {
    *bytes = nullptr;
    *count = known_count;
    *unchanged = false;
    if (!measure_size()) return false;
    // A different size alone proves a change, so the whole file is read without comparing.
    if (size_ != known_count) return read_file_bytes(bytes, count);
    char* piece = static_cast<char*>(ut_alloc(INI_JOURNAL_IO_WINDOW_SIZE));
    if (piece == nullptr) {
        errno = ENOMEM;
        return false;
    }
    int64_t same = 0;
    int64_t window = 0;
    ReadOutcome outcome = ReadOutcome::COMPLETE;
    // The file is compared with known one window at a time, the last window being the remainder
    // size_ - same, and the loop stops at the first window that differs or cannot be read whole.
    while (same < size_) {
        window = std::min<int64_t>(size_ - same, INI_JOURNAL_IO_WINDOW_SIZE);
        outcome = read_exactly(fd_, piece, window);
        if (outcome != ReadOutcome::COMPLETE || std::memcmp(piece, known + same, static_cast<size_t>(window)) != 0)
            break;
        same += window;
    }
    bool read = true;
    a_posix_statbuf status;
    if (outcome == ReadOutcome::FAILED) {
        read = false;
    } else if (outcome == ReadOutcome::FILE_SHORTER) {
        read = read_file_bytes(bytes, count);  // changed under the read: read again whole
    } else if (same < size_) {
        // same counts the bytes that matched, and piece still holds the window that differed, so
        // take_changed_bytes copies both instead of reading them again and reads only the rest.
        read = take_changed_bytes(known, same, piece, window, bytes, count);
    } else if (_posix_fstat(fd_, &status) != 0) {
        read = false;
    } else if (status.size == size_) {
        *unchanged = true;
    } else {
        read = read_file_bytes(bytes, count);  // grew while it was read, as read_file_bytes finds
    }
    keeping_errno([&] { ut_free(piece); });
    return read;
}

bool c_cfg_fileops::take_changed_bytes(const char* known, int64_t same, const char* window, int64_t window_length,
                                       char** bytes, int64_t* count) {
    char* text = static_cast<char*>(ut_alloc(static_cast<unsigned>(size_ + 1)));
    if (text == nullptr) {
        errno = ENOMEM;
        return false;
    }
    std::memcpy(text, known, static_cast<size_t>(same));
    std::memcpy(text + same, window, static_cast<size_t>(window_length));
    const int64_t done = same + window_length;
    const ReadOutcome outcome = read_exactly(fd_, text + done, size_ - done);
    a_posix_statbuf status;
    if (outcome == ReadOutcome::COMPLETE && _posix_fstat(fd_, &status) == 0 && status.size == size_) {
        *bytes = text;
        *count = size_;
        return true;
    }
    keeping_errno([&] { ut_free(text); });
    if (outcome == ReadOutcome::FAILED) return false;
    // A size change after the comparison sends the read back to a fresh whole read.
    return read_file_bytes(bytes, count);  // changed size under the read: read again whole
}

char* c_cfg_fileops::decrypt_text(char* text) {
    const unsigned text_size = static_cast<unsigned>(size_);
    char* decrypted = static_cast<char*>(ut_alloc(text_size));
    unsigned decrypted_size = text_size;
    // The output buffer has the input's size; decrypted_size goes in as its capacity and comes
    // back as the decoded length. On failure both buffers are freed, so the caller's text is
    // always taken over.
    if (decrypted == nullptr || decryptIniFile(text, text_size, decrypted, &decrypted_size, &encrypted_flag_) == 0) {
        ut_free(decrypted);
        ut_free(text);
        return nullptr;
    }
    // Buffers are swapped only for an encrypted envelope, size_ then becoming the decrypted
    // length; plain text is returned as it came, size_ unchanged.
    if (encrypted_flag_ == INI_ENCRYPTED) {
        ut_free(text);
        size_ = decrypted_size;
        return decrypted;
    }
    ut_free(decrypted);
    return text;
}
