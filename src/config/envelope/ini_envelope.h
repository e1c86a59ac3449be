// The envelope that frames a payload with a magic and its length and encrypts
// the frame: the short form (n < 65527) has a 16-bit length and a 6-byte frame
// head, the long form a 32-bit length and an 8-byte head. Lengths are stored
// little-endian. The first ciphertext byte is replaced by the form's tag.
#pragma once

#include <cstddef>

#include "config/envelope/ini_cipher.h"

inline constexpr unsigned INI_SHORT_HEAD_SIZE = 6;
inline constexpr unsigned INI_LONG_HEAD_SIZE = 8;
inline constexpr unsigned INI_LONG_FORM_MIN_PAYLOAD = 65527;
// The shortest data that CCBIRT and CCBDRT look at.
inline constexpr unsigned INI_ENVELOPE_MIN_SIZE = 7;

// The first four ciphertext bytes of a form; they depend on the magic alone.
struct IniEnvelopeStart {
    unsigned char bytes[4];
};

// The first four ciphertext bytes of an envelope whose frame starts with magic.
constexpr IniEnvelopeStart encrypted_magic(const char* magic) {
    IniEnvelopeStart start{};
    for (unsigned k = 0; k < 4; ++k)
        start.bytes[k] = static_cast<unsigned char>(magic[k]);
    IniCipherState state{};
    TQBPRT10(&state);
    TQBERT10(start.bytes, 4, &state);
    return start;
}

// Byte 0 of each form's ciphertext (put back before decryption) and bytes 1 to 3
// (the form's check bytes).
inline constexpr IniEnvelopeStart INI_SHORT_START = encrypted_magic(INI_SHORT_MAGIC);
inline constexpr IniEnvelopeStart INI_LONG_START = encrypted_magic(INI_LONG_MAGIC);

static_assert(sizeof(INI_SHORT_MAGIC) == 5 && sizeof(INI_LONG_MAGIC) == 5, "each magic has 4 characters");
static_assert(INI_SHORT_MAGIC[0] != INI_LONG_MAGIC[0] || INI_SHORT_MAGIC[1] != INI_LONG_MAGIC[1] ||
                  INI_SHORT_MAGIC[2] != INI_LONG_MAGIC[2] || INI_SHORT_MAGIC[3] != INI_LONG_MAGIC[3],
              "the two magics differ");
static_assert(INI_SHORT_TAG != INI_LONG_TAG, "the two form tags differ");

// True for the bytes of printable ASCII text, which a tag or a signature byte
// must not be, so that plain INI text never starts like an envelope or a header.
constexpr bool is_printable_ascii(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

static_assert(!is_printable_ascii(INI_SHORT_TAG) && !is_printable_ascii(INI_LONG_TAG),
              "the form tags lie outside printable ASCII");

// Envelope size for an n-byte payload: n + 6 when n < 65527, else n + 8; 0 when
// that size does not fit in 32 bits.
unsigned CCBBRT(unsigned n);

// 0 when data starts like an envelope (a form's tag and its three check bytes,
// with at least 7 bytes), 1 when size is below 7, 2 otherwise. Reads at most
// the first four bytes.
unsigned CCBIRT(const unsigned char* data, unsigned size);

// Builds the envelope in place around the n-byte payload at buffer's start;
// size must be CCBBRT(n) and buffer must hold size bytes. Returns 0, or 1
// (buffer untouched) when size is not CCBBRT(n).
unsigned CCBERT(unsigned char* buffer, unsigned size, unsigned n);

// Undoes the envelope of size bytes in place: the payload moves to buffer's
// start and its length goes to *n (when n is not NULL). Returns 0; 1 when size
// is below 7; 2 when it is no valid envelope (buffer then holds the decrypted
// bytes, or is untouched when byte 0 is neither tag).
unsigned CCBDRT(unsigned char* buffer, unsigned size, unsigned* n);
