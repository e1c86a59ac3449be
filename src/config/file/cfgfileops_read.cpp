// Reading an INI file's whole text, decrypted when it is in the envelope.
#include <cerrno>
#include <climits>
#include <cstdint>

#include "config/file/cfgfileops.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"

namespace {

// Reads of a file that keeps changing size under them give up after this many.
constexpr int READ_ATTEMPTS = 5;

enum class ReadOutcome { COMPLETE, FILE_SHORTER, FAILED };

// Reads count bytes from fd into bytes, in calls that _posix_read accepts.
ReadOutcome read_exactly(int fd, char* bytes, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const int64_t missing = count - done;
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
    if (length != nullptr) *length = 0;
    return terminate_text(read_decoded_text(), length);
}

char* c_cfg_fileops::decode_file_bytes(char* bytes, int64_t count, unsigned long* length) {
    if (length != nullptr) *length = 0;
    size_ = count;
    if (bytes == nullptr || count == 0) {
        ut_free(bytes);
        return nullptr;
    }
    return terminate_text(decode_raw_bytes(bytes), length);
}

char* c_cfg_fileops::terminate_text(char* text, unsigned long* length) {
    if (text == nullptr) return nullptr;
    text[size_] = '\0';
    if (length != nullptr) *length = static_cast<unsigned long>(size_);
    return text;
}

an_ini_file_encrypted_flag c_cfg_fileops::isFileEncrypted() {
    if (encrypted_flag_ != INI_NOT_DECRYPTABLE) return encrypted_flag_;
    ut_free(read_decoded_text());
    return encrypted_flag_;
}

char* c_cfg_fileops::read_decoded_text() { return decode_raw_bytes(read_raw_bytes()); }

char* c_cfg_fileops::decode_raw_bytes(char* text) {
    if (text == nullptr) return nullptr;
    text = decrypt_text(text);
    if (text == nullptr) return nullptr;
    if (massage_inbound_data(text, static_cast<unsigned>(size_)) == 0) {
        ut_free(text);
        return nullptr;
    }
    return text;
}

char* c_cfg_fileops::read_raw_bytes() {
    for (int attempt = 0; attempt < READ_ATTEMPTS; ++attempt) {
        if (!measure_size() || size_ == 0) return nullptr;
        if (size_ > CFG_LARGEST_TEXT) {
            errno = EOVERFLOW;
            return nullptr;
        }
        char* text = static_cast<char*>(ut_alloc(static_cast<unsigned>(size_ + 1)));
        if (text == nullptr) return nullptr;
        const ReadOutcome outcome = read_exactly(fd_, text, size_);
        if (outcome == ReadOutcome::COMPLETE) {
            // A file that grew while it was read is read again, as one that shrank is.
            a_posix_statbuf status;
            if (_posix_fstat(fd_, &status) != 0) {
                ut_free(text);
                return nullptr;
            }
            if (status.size == size_) return text;
        }
        ut_free(text);
        if (outcome == ReadOutcome::FAILED) return nullptr;
    }
    errno = EAGAIN;
    return nullptr;
}

char* c_cfg_fileops::decrypt_text(char* text) {
    const unsigned text_size = static_cast<unsigned>(size_);
    char* decrypted = static_cast<char*>(ut_alloc(text_size));
    unsigned decrypted_size = text_size;
    if (decrypted == nullptr || decryptIniFile(text, text_size, decrypted, &decrypted_size, &encrypted_flag_) == 0) {
        ut_free(decrypted);
        ut_free(text);
        return nullptr;
    }
    if (encrypted_flag_ == INI_ENCRYPTED) {
        ut_free(text);
        size_ = decrypted_size;
        return decrypted;
    }
    ut_free(decrypted);
    return text;
}
