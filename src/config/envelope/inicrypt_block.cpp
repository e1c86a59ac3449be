// The text-block API: a C string encrypted (or scrambled with the legacy key)
// and carried as lowercase hexadecimal text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/envelope/ini_binding.h"
#include "config/envelope/ini_envelope.h"
#include "config/envelope/inicrypt.h"
#include "core/utmem.h"
#include "platform/secure_wipe.h"

namespace {

constexpr unsigned LEGACY_KEY_SIZE = 14;
static_assert(sizeof(INI_LEGACY_KEY) == LEGACY_KEY_SIZE, "the legacy key has 14 bytes");

// Bytes of encrypted data are overwritten with this value before they are freed.
constexpr unsigned char WIPE_BYTE = 0xDE;

// The legacy scramble in place: c[k] = p[k] ^ key[k mod 14] ^ c[k-1], c[-1] = 0.
void EncryptBlock(unsigned char* bytes, unsigned n) {
    unsigned char previous = 0;
    for (unsigned k = 0; k < n; ++k) {
        bytes[k] = static_cast<unsigned char>(bytes[k] ^ INI_LEGACY_KEY[k % LEGACY_KEY_SIZE] ^ previous);
        previous = bytes[k];
    }
}

// Undoes EncryptBlock in place.
void DecryptBlock(char* text, unsigned n) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(text);
    unsigned char previous = 0;
    for (unsigned k = 0; k < n; ++k) {
        const unsigned char cipher = bytes[k];
        bytes[k] = static_cast<unsigned char>(cipher ^ INI_LEGACY_KEY[k % LEGACY_KEY_SIZE] ^ previous);
        previous = cipher;
    }
}

// Two lowercase hex digits per byte, high nibble first, NUL-terminated, in a
// new block of 2n + 3 bytes; NULL when that size reaches 4 GiB or allocation fails.
char* HexizeBlock(const unsigned char* bytes, unsigned n) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    if (n > (UINT32_MAX - 3) / 2) return nullptr;
    char* text = static_cast<char*>(ut_alloc(2 * n + 3));
    if (text == nullptr) return nullptr;
    for (unsigned k = 0; k < n; ++k) {
        text[2 * k] = DIGITS[bytes[k] >> 4];
        text[2 * k + 1] = DIGITS[bytes[k] & 0xF];
    }
    text[2 * n] = '\0';
    return text;
}

// One byte per pair of characters, each pair read by strtoul in base 16, then
// a NUL, in a new zeroed block of m/2 + 1 bytes; the byte count goes to *count.
// NULL for an odd length, a text of 4 GiB or more, or a failed allocation.
unsigned char* UnhexizeBlock(const char* hex, unsigned* count) {
    const size_t length = std::strlen(hex);
    if (length % 2 != 0 || length >= UINT32_MAX) return nullptr;
    const unsigned n = static_cast<unsigned>(length / 2);
    unsigned char* bytes = static_cast<unsigned char*>(ut_alloc(n + 1));
    if (bytes == nullptr) return nullptr;
    std::memset(bytes, 0, n + 1);
    for (unsigned k = 0; k < n; ++k) {
        const char pair[3] = {hex[2 * k], hex[2 * k + 1], '\0'};
        bytes[k] = static_cast<unsigned char>(std::strtoul(pair, nullptr, 16));
    }
    *count = n;
    return bytes;
}

void wipe_and_release(unsigned char* bytes, unsigned n) {
    secure_wipe(bytes, n, WIPE_BYTE);
    ut_free(bytes);
}

// The decryption of an envelope, after an optional header, into a new block
// of n + 1 bytes; NULL when the envelope cannot be opened.
char* decrypt_envelope(const unsigned char* envelope, unsigned size, unsigned char flags, unsigned n) {
    if ((flags & INI_FLAG_ENCRYPT) == 0) return nullptr;
    unsigned char* text = static_cast<unsigned char*>(ut_alloc(n + 1));
    if (text == nullptr) return nullptr;
    unsigned length = 0;
    if (open_envelope(envelope, size, flags, text, &length) == EnvelopeOpening::FAILED) {
        wipe_and_release(text, n + 1);
        return nullptr;
    }
    return reinterpret_cast<char*>(text);
}

}  // namespace

char* IniEncryptBlock(const char* text, unsigned char flags) {
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    if (length >= UINT32_MAX) return nullptr;
    unsigned size = static_cast<unsigned>(length) + 1;
    unsigned char* encrypted = nullptr;
    if (flags == 0) {
        encrypted = static_cast<unsigned char*>(ut_alloc(size));
        if (encrypted == nullptr) return nullptr;
        std::memcpy(encrypted, text, size);
        EncryptBlock(encrypted, size);
    } else {
        const unsigned block_length = size;
        size = 0;
        encryptIniFile(text, block_length, nullptr, &size, flags);
        if (size == 0) return nullptr;
        encrypted = static_cast<unsigned char*>(ut_alloc(size));
        if (encrypted == nullptr) return nullptr;
        if (encryptIniFile(text, block_length, reinterpret_cast<char*>(encrypted), &size, flags) != 1) {
            wipe_and_release(encrypted, size);
            return nullptr;
        }
    }
    char* hex = HexizeBlock(encrypted, size);
    wipe_and_release(encrypted, size);
    return hex;
}

char* IniDecryptBlock(const char* hex) {
    if (hex == nullptr) return nullptr;
    unsigned n = 0;
    unsigned char* bytes = UnhexizeBlock(hex, &n);
    if (bytes == nullptr) return nullptr;
    const bool headered = has_recognised_header(bytes, n);
    const unsigned skip = headered ? INI_HEADER_SIZE : 0;
    if (CCBIRT(bytes + skip, n - skip) == 0) {
        char* text = decrypt_envelope(bytes + skip, n - skip, headered ? bytes[0] : INI_FLAG_ENCRYPT, n);
        wipe_and_release(bytes, n);
        return text;
    }
    if (headered) {
        wipe_and_release(bytes, n);
        return nullptr;
    }
    DecryptBlock(reinterpret_cast<char*>(bytes), n);
    return reinterpret_cast<char*>(bytes);
}
