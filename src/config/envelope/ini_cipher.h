// The keyless stream cipher of the INI envelope: the output generator of RC4
// over a table filled arithmetically from two settings instead of a key, with
// every plaintext byte fed back into the index j. Constexpr, so the envelope's
// fixed first ciphertext bytes are computed by the compiler.
#pragma once

#include <config/envelope/ini_envelope_settings.h>  // generated into the build tree

static_assert(INI_CIPHER_STEP % 2 == 1, "the cipher's step must be odd, so the start table is a permutation");

// The state of one encryption or decryption; fresh for every envelope.
struct IniCipherState {
    unsigned char table[256];
    unsigned char i;
    unsigned char j;
};

// Sets state to the start state: table[k] = low 8 bits of start + k * step, i = j = 0.
constexpr void TQBPRT10(IniCipherState* state) {
    for (uint32_t k = 0; k < 256; ++k)
        state->table[k] = static_cast<unsigned char>(INI_CIPHER_START + k * INI_CIPHER_STEP);
    state->i = 0;
    state->j = 0;
}

// One step of the generator: returns the key byte for the next position and
// swaps two table entries. The caller feeds the plaintext byte back with
// feed_plaintext.
constexpr unsigned char next_key_byte(IniCipherState* state) {
    state->i = static_cast<unsigned char>(state->i + 1);
    const unsigned char a = state->table[state->i];
    state->j = static_cast<unsigned char>(state->j + a);
    const unsigned char b = state->table[state->j];
    state->table[state->i] = b;
    state->table[state->j] = a;
    return state->table[static_cast<unsigned char>(a + b)];
}

// Feeds a plaintext byte back into the index j.
constexpr void feed_plaintext(IniCipherState* state, unsigned char plain) {
    state->j = static_cast<unsigned char>(state->j + plain);
}

// Encrypts count bytes in place, advancing state; encrypting in pieces equals
// encrypting the whole.
constexpr void TQBERT10(unsigned char* bytes, unsigned count, IniCipherState* state) {
    for (unsigned k = 0; k < count; ++k) {
        const unsigned char plain = bytes[k];
        bytes[k] = static_cast<unsigned char>(plain ^ next_key_byte(state));
        feed_plaintext(state, plain);
    }
}

// Decrypts count bytes in place, advancing state: the inverse of TQBERT10 from
// the same state.
constexpr void TQBDRT10(unsigned char* bytes, unsigned count, IniCipherState* state) {
    for (unsigned k = 0; k < count; ++k) {
        bytes[k] = static_cast<unsigned char>(bytes[k] ^ next_key_byte(state));
        feed_plaintext(state, bytes[k]);
    }
}
