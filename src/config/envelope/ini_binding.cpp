// Header recognition and the opening of bound envelopes.
#include "config/envelope/ini_binding.h"

#include <cstring>

#include "config/envelope/ini_envelope.h"
#include "platform/endian.h"
#include "platform/host_identity.h"

// The header is this signature with byte 0 overwritten by the flags (encryptIniFile writes flags
// over it), so only bytes 1 to 7 are ever compared.
static_assert(sizeof(INI_CRYPT_SIG) == INI_HEADER_SIZE, "CryptSig has 8 bytes");

namespace {

// Byte 0 is skipped because it carries the flags. Bytes 1 to 7 lying outside printable ASCII keep
// a plain INI text from passing has_crypt_signature.
constexpr bool signature_is_not_text() {
    for (unsigned k = 1; k < INI_HEADER_SIZE; ++k)
        if (is_printable_ascii(INI_CRYPT_SIG[k])) return false;
    return true;
}

}  // namespace

static_assert(signature_is_not_text(), "CryptSig bytes 1 to 7 lie outside printable ASCII");

// Compares exactly bytes 1 to 7, so the caller must have at least 8 readable bytes at data.
bool has_crypt_signature(const unsigned char* data) { return std::memcmp(data + 1, INI_CRYPT_SIG + 1, 7) == 0; }

bool has_recognised_header(const unsigned char* data, unsigned n) {
    // Exactly 8 bytes is a header with nothing after it, so it is refused. The short-circuit keeps
    // the signature from being read on shorter data.
    if (n <= INI_HEADER_SIZE || !has_crypt_signature(data)) return false;
    const signed char flags = static_cast<signed char>(data[0]);
    return (flags & (INI_FLAG_BIND_HOST | INI_FLAG_BIND_USER)) != 0 && flags < 8;
}

EnvelopeOpening open_envelope(const unsigned char* envelope, unsigned size, unsigned char flags, unsigned char* out,
                              unsigned* text_length) {
    std::memcpy(out, envelope, size);
    unsigned payload_length = 0;
    // CCBDRT works in place, so the envelope is first copied into out, which is why out needs size
    // bytes.
    if (CCBDRT(out, size, &payload_length) != 0) return EnvelopeOpening::FAILED;
    const unsigned ids = bound_id_size(flags);
    if (payload_length < ids + 1) return EnvelopeOpening::FAILED;
    // Example: flags 0x7 give 8 id bytes. A 20-byte payload then gives length 11: the host id at
    // 11, the user id at 15, and the trailing byte at 19.
    const unsigned length = payload_length - 1 - ids;
    bool matches = true;
    if ((flags & INI_FLAG_BIND_HOST) != 0 && load_le32(out + length) != current_host_id()) matches = false;
    if ((flags & INI_FLAG_BIND_USER) != 0 && load_le32(out + length + 4) != current_effective_user_id())
        matches = false;
    // Only the payload's bytes are cleared, ids included. The NUL below then overwrites the first
    // id byte in either case.
    if (!matches) std::memset(out, 0, payload_length);
    out[length] = '\0';
    *text_length = length;
    return matches ? EnvelopeOpening::OPENED : EnvelopeOpening::ID_MISMATCH;
}
