// MTRand: the MT19937 pseudo-random generator (Matsumoto and Nishimura),
// bit-exact with the published reference code mt19937ar.
#pragma once

#include <cstdint>
#include <ctime>

// The system's random device, read for random bytes and for seeds.
inline constexpr char RANDOM_DEVICE_PATH[] = "/dev/urandom";

class MTRand {
public:
    static constexpr int STATE_WORDS = 624;

    uint32_t state[STATE_WORDS];
    uint32_t* next;  // the next state word to be tempered
    int left;        // words that can be taken before the state must be regenerated

    // An unseeded generator: all state words 0, regeneration due. Callers seed
    // it with initialize, seed(key, length) or seed() before taking words.
    MTRand();

    // Regenerates the 624 state words by the MT19937 recurrence; the next word
    // taken is then the first.
    void reload();

    // Sets the state from one 32-bit seed (init_genrand). Does not regenerate
    // the state; a word taken before reload() regenerates it first.
    void initialize(uint32_t s);

    // Sets the state from `length` key words, taken cyclically (init_by_array),
    // then regenerates it. key may be NULL only when length is 0.
    void seed(const uint32_t* key, uint32_t length);

    // Seeds from the system: by array with 624 words read from "/dev/urandom";
    // when the device cannot be opened or read in full, from one word made by
    // hash(time(NULL), ut_clock()). Cannot fail.
    void seed();

    // Returns the next tempered 32-bit output, regenerating the state first
    // when all 624 words have been taken.
    uint32_t tempered_word();

    // Mixes the bytes of the low 32 bits of t and of c (least significant
    // first, h = h * 257 + byte each) into (h(t) + counter) xor h(c), then
    // advances the process-wide counter, so two calls in one tick differ.
    static uint32_t hash(time_t t, clock_t c);
};
