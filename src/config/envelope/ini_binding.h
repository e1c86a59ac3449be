// The header that binds an encrypted INI file to a host and a user, and the
// opening of an envelope whose payload may end with the bound ids. Shared by
// the file functions and the block functions of inicrypt.
#pragma once

#include <cstdint>

inline constexpr unsigned char INI_FLAG_ENCRYPT = 0x1;
inline constexpr unsigned char INI_FLAG_BIND_HOST = 0x2;
inline constexpr unsigned char INI_FLAG_BIND_USER = 0x4;
inline constexpr unsigned INI_HEADER_SIZE = 8;

// True when bytes 1 to 7 of the 8 header bytes at data equal CryptSig's bytes 1 to 7.
bool has_crypt_signature(const unsigned char* data);

// True when flags ask for a header: host or user binding.
constexpr bool is_bound(unsigned char flags) { return (flags & (INI_FLAG_BIND_HOST | INI_FLAG_BIND_USER)) != 0; }

// Bytes of ids the payload carries before its trailing byte: the host id when
// either binding is asked for, then the effective user id with user binding.
constexpr unsigned bound_id_size(unsigned char flags) {
    return (flags & INI_FLAG_BIND_USER) != 0 ? 8 : (flags & INI_FLAG_BIND_HOST) != 0 ? 4 : 0;
}

// The header test of the recognisers: data has more than 8 bytes, the
// signature, and byte 0 read as a signed char has bit 1 or bit 2 set and is
// below 8.
bool has_recognised_header(const unsigned char* data, unsigned n);

enum class EnvelopeOpening { OPENED, ID_MISMATCH, FAILED };

// Undoes the envelope of size bytes at envelope into out (at least size bytes)
// and checks the ids that flags bind. OPENED or ID_MISMATCH: *text_length is the
// text's length and out holds the text and a NUL after it, the text zero-filled
// on ID_MISMATCH. FAILED: no valid envelope, or a payload too short for its ids;
// out may hold decrypted bytes.
EnvelopeOpening open_envelope(const unsigned char* envelope, unsigned size, unsigned char flags, unsigned char* out,
                              unsigned* text_length);
