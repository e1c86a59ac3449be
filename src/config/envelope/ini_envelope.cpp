// Building, recognising and undoing the INI envelope.
#include "config/envelope/ini_envelope.h"

#include <cstring>

#include "platform/endian.h"

namespace {

bool starts_with_magic(const unsigned char* frame, const char* magic) { return std::memcmp(frame, magic, 4) == 0; }

// Byte 0 is not compared, because the form's tag has replaced it in the ciphertext.
bool has_check_bytes(const unsigned char* data, const IniEnvelopeStart& start) {
    return data[1] == start.bytes[1] && data[2] == start.bytes[2] && data[3] == start.bytes[3];
}

}  // namespace

unsigned CCBBRT(unsigned n) {
    // Example: n = 100 takes the 6-byte head, giving 106. n = 65527 takes the 8-byte head, giving
    // 65535.
    const unsigned head = n < INI_LONG_FORM_MIN_PAYLOAD ? INI_SHORT_HEAD_SIZE : INI_LONG_HEAD_SIZE;
    // A sum that would wrap past 32 bits is reported as 0, which CCBERT then refuses.
    if (n > UINT32_MAX - head) return 0;
    return n + head;
}

unsigned CCBIRT(const unsigned char* data, unsigned size) {
    if (size < INI_ENVELOPE_MIN_SIZE) return 1;
    // Only bytes 0 to 3 are read, but anything under 7 bytes was already refused above.
    if (data[0] == INI_SHORT_TAG && has_check_bytes(data, INI_SHORT_START)) return 0;
    if (data[0] == INI_LONG_TAG && has_check_bytes(data, INI_LONG_START)) return 0;
    return 2;
}

unsigned CCBERT(unsigned char* buffer, unsigned size, unsigned n) {
    if (size == 0 || size != CCBBRT(n)) return 1;
    const bool short_form = n < INI_LONG_FORM_MIN_PAYLOAD;
    const unsigned head = short_form ? INI_SHORT_HEAD_SIZE : INI_LONG_HEAD_SIZE;
    // The payload and its new place overlap, so it is shifted right by the head with memmove.
    std::memmove(buffer + head, buffer, n);
    std::memcpy(buffer, short_form ? INI_SHORT_MAGIC : INI_LONG_MAGIC, 4);
    if (short_form)
        store_le16(buffer + 4, static_cast<uint16_t>(n));
    else
        store_le32(buffer + 4, n);
    IniCipherState state;
    TQBPRT10(&state);
    // The whole frame is encrypted from a fresh start state, so its first four ciphertext bytes
    // always equal the form's start bytes. Byte 0 is then replaced by the tag.
    TQBERT10(buffer, size, &state);
    buffer[0] = short_form ? INI_SHORT_TAG : INI_LONG_TAG;
    return 0;
}

unsigned CCBDRT(unsigned char* buffer, unsigned size, unsigned* n) {
    if (size < INI_ENVELOPE_MIN_SIZE) return 1;
    // The real ciphertext byte 0 must be restored before decryption: the plaintext it yields is
    // fed back into j and steers every later byte.
    if (buffer[0] == INI_SHORT_TAG)
        buffer[0] = INI_SHORT_START.bytes[0];
    else if (buffer[0] == INI_LONG_TAG)
        buffer[0] = INI_LONG_START.bytes[0];
    else
        return 2;
    IniCipherState state;
    TQBPRT10(&state);
    TQBDRT10(buffer, size, &state);
    unsigned head = 0;
    // The stored length must equal size minus the head exactly. The short form is tried first.
    if (starts_with_magic(buffer, INI_SHORT_MAGIC) && load_le16(buffer + 4) == size - INI_SHORT_HEAD_SIZE)
        head = INI_SHORT_HEAD_SIZE;
    else if (size >= INI_LONG_HEAD_SIZE && starts_with_magic(buffer, INI_LONG_MAGIC) &&
             load_le32(buffer + 4) == size - INI_LONG_HEAD_SIZE)
        head = INI_LONG_HEAD_SIZE;
    else
        return 2;
    std::memmove(buffer, buffer + head, size - head);
    if (n != nullptr) *n = size - head;
    return 0;
}
