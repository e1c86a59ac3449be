// The MT19937 generator: recurrence, tempering and the reference seedings.
#include "core/mt19937.h"

#include <cstdio>

#include "core/clock.h"
#include "core/posix/posixio.h"

namespace {

// Each recurrence step mixes a word with the word this many places ahead, wrapping around the
// state.
constexpr int MIDDLE_OFFSET = 397;
constexpr uint32_t MATRIX_A = 0x9908b0dfu;
constexpr uint32_t UPPER_BIT = 0x80000000u;
constexpr uint32_t LOWER_BITS = 0x7fffffffu;
constexpr uint32_t ARRAY_SEED = 19650218u;

// Counts hash calls, so seeds made within one clock tick still differ.
uint32_t hash_differ = 0;

// One step of the recurrence: the upper bit of `upper`, the lower bits of
// `lower`, shifted and twisted into `far`.
uint32_t twist(uint32_t far, uint32_t upper, uint32_t lower) {
    // y joins the top bit of one word with the low 31 bits of the next; an odd y also XORs in
    // MATRIX_A after the shift.
    uint32_t y = (upper & UPPER_BIT) | (lower & LOWER_BITS);
    return far ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
}

// h = h * 257 + byte over the four bytes of value, least significant first.
uint32_t hash_bytes(uint32_t value) {
    // Example: for 0x102 the bytes 2, 1, 0, 0 give 2, then 515, 132355 and 34015235.
    uint32_t h = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        h = h * 257u + ((value >> shift) & 0xffu);
    }
    return h;
}

}  // namespace

MTRand::MTRand() : state{}, next(state), left(0) {}

// The three loops avoid a modulo: the first reads words ahead, the second wraps to k+M-N, and the
// last pairs the final word with state[0]; then next restarts and left is full.
void MTRand::reload() {
    constexpr int N = STATE_WORDS;
    constexpr int M = MIDDLE_OFFSET;
    int k = 0;
    for (; k < N - M; ++k) {
        state[k] = twist(state[k + M], state[k], state[k + 1]);
    }
    for (; k < N - 1; ++k) {
        state[k] = twist(state[k + M - N], state[k], state[k + 1]);
    }
    state[N - 1] = twist(state[M - 1], state[N - 1], state[0]);
    next = state;
    left = N;
}

void MTRand::initialize(uint32_t s) {
    state[0] = s;
    for (int i = 1; i < STATE_WORDS; ++i) {
        uint32_t previous = state[i - 1];
        state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    next = state;
    // Zero left forces tempered_word to reload before its first word.
    left = 0;
}

void MTRand::seed(const uint32_t* key, uint32_t length) {
    initialize(ARRAY_SEED);
    int i = 1;
    uint32_t j = 0;
    // At least STATE_WORDS steps, so every word gets mixed even for a short key; j cycles over the
    // key, and with length 0 no key word is read.
    uint32_t steps = length > STATE_WORDS ? length : STATE_WORDS;
    for (; steps > 0; --steps) {
        uint32_t previous = state[i - 1];
        uint32_t key_word = length != 0 ? key[j] : 0u;
        state[i] = (state[i] ^ ((previous ^ (previous >> 30)) * 1664525u)) + key_word + j;
        ++i;
        ++j;
        if (i >= STATE_WORDS) {
            state[0] = state[STATE_WORDS - 1];
            i = 1;
        }
        if (j >= length) {
            j = 0;
        }
    }
    for (steps = STATE_WORDS - 1; steps > 0; --steps) {
        uint32_t previous = state[i - 1];
        state[i] = (state[i] ^ ((previous ^ (previous >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= STATE_WORDS) {
            state[0] = state[STATE_WORDS - 1];
            i = 1;
        }
    }
    // Forces a nonzero top bit, so the state is never all zero.
    state[0] = UPPER_BIT;
    reload();
}

void MTRand::seed() {
    uint32_t key[STATE_WORDS];
    FILE* device = _posix_fopen(RANDOM_DEVICE_PATH, "rb");
    if (device != nullptr) {
        int words_read = 0;
        while (words_read < STATE_WORDS && fread(&key[words_read], sizeof key[0], 1, device) == 1) {
            ++words_read;
        }
        _posix_fclose(device);
        // Only a full read is used; a short or failed read falls back to hashing the time and
        // clock.
        if (words_read == STATE_WORDS) {
            seed(key, STATE_WORDS);
            return;
        }
    }
    initialize(hash(time(nullptr), ut_clock()));
    reload();
}

uint32_t MTRand::tempered_word() {
    if (left == 0) {
        reload();
    }
    --left;
    uint32_t y = *next++;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

uint32_t MTRand::hash(time_t t, clock_t c) {
    uint32_t h1 = hash_bytes(static_cast<uint32_t>(t));
    uint32_t h2 = hash_bytes(static_cast<uint32_t>(c));
    // hash_differ grows on every call, so two seeds from the same tick differ.
    return (h1 + hash_differ++) ^ h2;
}
