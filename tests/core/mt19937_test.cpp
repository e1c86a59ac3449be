/*
 * Checks MTRand against fixed reference outputs and against std::mt19937. Array seeding goes
 * through seed(key, length), single-word seeding through initialize, and reload regenerates the
 * state block. tempered_word hands out the next output, regenerating by itself when needed, and
 * left counts the words still unread. The static hash mixes a time and a clock value with a
 * per-call counter.
 */
#include "core/mt19937.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Keeps the first three outputs and the output at index 999 after seeding with key.
struct ArraySeedCase {
    std::vector<uint32_t> key;
    uint32_t first[3];
    uint32_t thousandth;
};

// Key of 700 words: longer than the state, so the key words outnumber the
// mixing steps' default count.
std::vector<uint32_t> long_key() {
    std::vector<uint32_t> key;
    for (uint32_t i = 0; i < 700; ++i) {
        key.push_back(i * 0x01000193u + 7u);
    }
    return key;
}

// Outputs of the reference algorithm (CPython's random module, which seeds by
// init_by_array); the 4-word key is the published mt19937ar test vector.
TEST(MTRand, SeedingByArrayGivesTheReferenceOutputs) {
    const ArraySeedCase cases[] = {
        {{5489u}, {3382763572u, 956215839u, 417760592u}, 2180146995u},
        {{0x123u, 0x234u, 0x345u, 0x456u}, {1067595299u, 955945823u, 477289528u}, 3460025646u},
        {long_key(), {2909995921u, 83823019u, 4292656966u}, 2230899597u},
    };
    for (const ArraySeedCase& c : cases) {
        SCOPED_TRACE(c.key.size());
        MTRand generator;
        // seed takes a 32-bit length, hence the cast from size_t.
        generator.seed(c.key.data(), static_cast<uint32_t>(c.key.size()));
        std::vector<uint32_t> outputs;
        for (int i = 0; i < 1000; ++i) {
            outputs.push_back(generator.tempered_word());
        }
        EXPECT_EQ(outputs[0], c.first[0]);
        EXPECT_EQ(outputs[1], c.first[1]);
        EXPECT_EQ(outputs[2], c.first[2]);
        EXPECT_EQ(outputs[999], c.thousandth);
    }
}

TEST(MTRand, PublishedArrayVectorStartsWithItsFirstTenOutputs) {
    const uint32_t key[] = {0x123u, 0x234u, 0x345u, 0x456u};
    const uint32_t published[] = {1067595299u, 955945823u,  477289528u, 4107218783u, 4228976476u,
                                  3344332714u, 3355579695u, 227628506u, 810200273u,  2591290167u};
    MTRand generator;
    generator.seed(key, 4);
    for (uint32_t expected : published) {
        EXPECT_EQ(generator.tempered_word(), expected);
    }
}

// std::mt19937's default seed 5489 is init_genrand(5489).
TEST(MTRand, SingleSeedMatchesTheStandardLibraryEngineAcrossReloads) {
    MTRand generator;
    generator.initialize(5489u);
    generator.reload();
    // A default-constructed std::mt19937 is seeded with 5489, the same value given to initialize.
    std::mt19937 reference;
    // 3 * STATE_WORDS + 5 outputs run past three more regenerations after the explicit reload, so
    // the regeneration path is compared too.
    for (int i = 0; i < 3 * MTRand::STATE_WORDS + 5; ++i) {
        ASSERT_EQ(generator.tempered_word(), reference()) << "output " << i;
    }
}

TEST(MTRand, TenThousandthOutputOfDefaultSeedIsTheStandardsValue) {
    MTRand generator;
    generator.initialize(5489u);
    generator.reload();
    uint32_t word = 0;
    for (int i = 0; i < 10000; ++i) {
        word = generator.tempered_word();
    }
    EXPECT_EQ(word, 4123659995u);
}

TEST(MTRand, WordTakenRightAfterInitializeRegeneratesTheStateFirst) {
    MTRand generator;
    generator.initialize(5489u);
    std::mt19937 reference;
    // No reload was called, so tempered_word must regenerate the state itself before its first
    // output.
    EXPECT_EQ(generator.tempered_word(), reference());
    EXPECT_EQ(generator.tempered_word(), reference());
}

TEST(MTRand, EmptyKeyIsSeededWithoutReadingTheKey) {
    MTRand first;
    MTRand second;
    first.seed(nullptr, 0);
    second.seed(nullptr, 0);
    // Two fresh generators agree, so seeding without a key gives a fixed state.
    EXPECT_EQ(first.tempered_word(), second.tempered_word());
    // After the one draw, left stands at STATE_WORDS - 1.
    EXPECT_EQ(first.left, MTRand::STATE_WORDS - 1);
}

// The bytes of 0x01020304, least significant first: ((4 * 257 + 3) * 257 + 2) * 257 + 1.
constexpr uint32_t HASH_OF_01020304 = 68097034u;

TEST(MTRand, HashMixesTheBytesAndDiffersOnEveryCall) {
    uint32_t first = MTRand::hash(0x01020304, 0);
    // The per-call counter starts from however many earlier calls were made; subtracting the known
    // mix of the time bytes recovers it, and it must be small.
    uint32_t counter = first - HASH_OF_01020304;
    EXPECT_LT(counter, 1000u);
    EXPECT_EQ(MTRand::hash(0x01020304, 0), HASH_OF_01020304 + counter + 1);
    // With the clock equal to the time, the result is the counter-advanced time mix XORed with the
    // clock's own mix; a zero clock mixes to 0, which is why the first two calls add nothing.
    EXPECT_EQ(MTRand::hash(0x01020304, 0x01020304), (HASH_OF_01020304 + counter + 2) ^ HASH_OF_01020304);
}

TEST(MTRand, HashUsesTheLow32BitsOfTimeAndClock) {
    uint32_t narrow = MTRand::hash(0x01020304, 0);
    uint32_t wide = MTRand::hash(static_cast<time_t>(0x7700000001020304LL), static_cast<clock_t>(0x5500000000LL));
    // 0x7700000001020304 keeps 0x01020304 in its low 32 bits, and the clock's low 32 bits are
    // zero, so only the counter's step of one remains.
    EXPECT_EQ(wide, narrow + 1);
}

}  // namespace
