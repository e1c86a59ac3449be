// Encrypting, decrypting and recognising INI data.
#include "config/envelope/inicrypt.h"

#include <fcntl.h>

#include <cstdint>
#include <cstring>

#include "config/envelope/ini_binding.h"
#include "config/envelope/ini_envelope.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"
#include "platform/endian.h"
#include "platform/host_identity.h"

namespace {

// The needed size for a text of len bytes, or 0 when it would reach 4 GiB.
unsigned needed_size(unsigned len, unsigned char flags, unsigned* envelope_size, unsigned* payload_length) {
    // The sum is done in 64 bits so a len near the 32-bit limit cannot wrap. The 1 is the trailing
    // zero byte. Example: len 10 with flags 0x3 gives payload 15, envelope 21, and needed 29 with
    // the header.
    const uint64_t payload = uint64_t{len} + bound_id_size(flags) + 1;
    if (payload > UINT32_MAX) return 0;
    const unsigned envelope = CCBBRT(static_cast<unsigned>(payload));
    const uint64_t needed = uint64_t{envelope} + (is_bound(flags) ? INI_HEADER_SIZE : 0);
    if (envelope == 0 || needed > UINT32_MAX) return 0;
    *envelope_size = envelope;
    *payload_length = static_cast<unsigned>(payload);
    return static_cast<unsigned>(needed);
}

// Reports data that cannot be decrypted.
unsigned refuse(an_ini_file_encrypted_flag* kind) {
    *kind = INI_NOT_DECRYPTABLE;
    return 0;
}

}  // namespace

unsigned encryptIniFile(const char* text, unsigned len, char* out, unsigned* size, unsigned char flags) {
    // Returns here with *size untouched.
    if (size == nullptr || (flags & INI_FLAG_ENCRYPT) == 0) return 0;
    const unsigned capacity = *size;
    unsigned envelope_size = 0;
    unsigned payload_length = 0;
    const unsigned needed = needed_size(len, flags, &envelope_size, &payload_length);
    if (needed == 0 || (text == nullptr && len != 0)) {
        *size = 0;
        return 0;
    }
    *size = needed;
    // A size query: *size now holds the needed size and 0 is returned. IniEncryptBlock calls it
    // this way before allocating.
    if (capacity == 0 || out == nullptr) return 0;
    if (capacity < needed) {
        *size = 0;
        return 0;
    }
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    if (len != 0) std::memcpy(bytes, text, len);
    unsigned end = len;
    // The host id is written for either binding, so a user-only payload still holds the host id
    // first, matching bound_id_size.
    if (is_bound(flags)) {
        store_le32(bytes + end, current_host_id());
        end += 4;
    }
    if ((flags & INI_FLAG_BIND_USER) != 0) {
        store_le32(bytes + end, current_effective_user_id());
        end += 4;
    }
    bytes[end] = 0;
    // CCBERT needs a buffer of envelope_size bytes, which capacity >= needed guarantees.
    if (CCBERT(bytes, envelope_size, payload_length) != 0) {
        *size = 0;
        return 0;
    }
    if (is_bound(flags)) {
        // The envelope is shifted right by the 8 header bytes; the two ranges overlap, hence
        // memmove.
        std::memmove(bytes + INI_HEADER_SIZE, bytes, envelope_size);
        std::memcpy(bytes, INI_CRYPT_SIG, INI_HEADER_SIZE);
        // Byte 0 of the signature is replaced by the flags, which is where decryptIniFile reads
        // them back.
        bytes[0] = flags;
    }
    return 1;
}

unsigned decryptIniFile(const char* data, unsigned n, char* out, unsigned* size, an_ini_file_encrypted_flag* kind) {
    an_ini_file_encrypted_flag ignored_kind = INI_NOT_DECRYPTABLE;
    if (kind == nullptr) kind = &ignored_kind;
    // Out must hold n bytes, because open_envelope copies the whole envelope into it before
    // decrypting.
    if (size == nullptr || *size < n || (n != 0 && (data == nullptr || out == nullptr))) return refuse(kind);
    *kind = INI_PLAIN;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    // Data without a header is opened with the encrypt bit alone, so no ids are expected or
    // checked.
    unsigned char flags = INI_FLAG_ENCRYPT;
    const bool headered = n > INI_HEADER_SIZE && is_bound(bytes[0]) && has_crypt_signature(bytes);
    if (headered) {
        flags = bytes[0];
        if ((flags & INI_FLAG_ENCRYPT) == 0) return refuse(kind);
        bytes += INI_HEADER_SIZE;
        n -= INI_HEADER_SIZE;
    }
    // Unheadered data that does not start like an envelope is plain: 1 with kind INI_PLAIN.
    // Headered data must be an envelope.
    if (CCBIRT(bytes, n) != 0) return headered ? refuse(kind) : 1;
    unsigned text_length = 0;
    switch (open_envelope(bytes, n, flags, reinterpret_cast<unsigned char*>(out), &text_length)) {
        case EnvelopeOpening::FAILED:
            // An unheadered envelope that fails to open is also reported as plain, though out may
            // already hold decrypted bytes.
            return headered ? refuse(kind) : 1;
        case EnvelopeOpening::ID_MISMATCH:
            *size = text_length;
            return refuse(kind);
        case EnvelopeOpening::OPENED:
            break;
    }
    *size = text_length;
    *kind = INI_ENCRYPTED;
    return 1;
}

an_ini_file_encrypted_flag IsIniDataEncrypted(const char* data, unsigned n) {
    if (data == nullptr) return INI_NOT_DECRYPTABLE;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    // The header test here also requires the flag byte, read signed, to be below 8, which
    // decryptIniFile's test does not.
    if (has_recognised_header(bytes, n)) {
        bytes += INI_HEADER_SIZE;
        n -= INI_HEADER_SIZE;
    }
    return CCBIRT(bytes, n) == 0 ? INI_ENCRYPTED : INI_PLAIN;
}

an_ini_file_encrypted_flag IsIniFileEncrypted(const char* path) {
    if (path == nullptr) return INI_NOT_DECRYPTABLE;
    const int fd = _posix_open(path, O_RDONLY, 0);
    if (fd < 0) return INI_NOT_DECRYPTABLE;
    an_ini_file_encrypted_flag kind = INI_NOT_DECRYPTABLE;
    const int32_t length = _posix_filelength(fd);
    // An empty file or a failed length (-1) gets no buffer, so kind stays INI_NOT_DECRYPTABLE. So
    // does a short read.
    char* buffer = length > 0 ? static_cast<char*>(ut_alloc(static_cast<unsigned>(length))) : nullptr;
    if (buffer != nullptr && _posix_read(fd, buffer, static_cast<unsigned>(length)) == length)
        kind = IsIniDataEncrypted(buffer, static_cast<unsigned>(length));
    ut_free(buffer);
    _posix_close(fd);
    return kind;
}
