// The hexadecimal text-block API.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/envelope/inicrypt.h"
#include "core/utmem.h"
#include "ini_test_identity.h"

namespace {

// The block's text, freed; "<NULL>" for NULL.
std::string taken(char* block) {
    if (block == nullptr) return "<NULL>";
    std::string text(block);
    // taken frees every non-NULL block it is given, so a caller must not free that block again.
    ut_free(block);
    return text;
}

TEST(IniEncryptBlock, FlagsZeroScramblesWithTheLegacyKey) {
    // Flags 0 gives one byte (two hex digits) more than the text: "" gives one byte and "ab" gives
    // three.
    EXPECT_EQ(taken(IniEncryptBlock("", 0)), "3c");
    EXPECT_EQ(taken(IniEncryptBlock("ab", 0)), "5d51a2");
}

TEST(IniEncryptBlock, OtherFlagsGiveTheEnvelopeInHex) {
    // Other flags give the envelope. For "ab" it is ten bytes, and its first bytes match the empty
    // envelope in inicrypt_test.cpp.
    EXPECT_EQ(taken(IniEncryptBlock("ab", 1)), "f8557ed9fa78ea76b3bd");
}

TEST(IniEncryptBlock, RefusesNullAndFlagsWithoutBitZero) {
    EXPECT_EQ(IniEncryptBlock(nullptr, 1), nullptr);
    EXPECT_EQ(IniEncryptBlock(nullptr, 0), nullptr);
    // Only flags 0 and flags with bit 0 set are accepted, so 2 and 6 give NULL rather than some
    // other form.
    EXPECT_EQ(IniEncryptBlock("text", 2), nullptr);
    EXPECT_EQ(IniEncryptBlock("text", 6), nullptr);
}

TEST(IniDecryptBlock, ReadsLegacyAndEnvelopeBlocks) {
    const struct {
        const char* hex;
        const char* text;
    } cases[] = {
        {"3c", ""}, {"5d51a2", "ab"}, {"5D51A2", "ab"}, {"f8557ed9fa78ea76b3bd", "ab"},
        {"", ""},   {"zz", "<"},      {"3z", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(taken(IniDecryptBlock(c.hex)), c.text) << c.hex;
}

TEST(IniDecryptBlock, RoundTripsEveryFormOnTheSameHostAndUser) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    // Flags 3, 5, 7 and 0x83 bind ids, so the same presented identity must be in force while
    // encrypting and decrypting.
    for (unsigned char flags : {0, 1, 3, 5, 7, 0x83}) {
        char* hex = IniEncryptBlock("[s]\nkey=value\n", flags);
        ASSERT_NE(hex, nullptr) << int(flags);
        EXPECT_EQ(taken(IniDecryptBlock(hex)), "[s]\nkey=value\n") << int(flags);
        // Only the decrypted text went through taken; the encrypted block is freed here.
        ut_free(hex);
    }
}

TEST(IniDecryptBlock, IdMismatchGivesAnEmptyText) {
    char* hex = nullptr;
    {
        PresentedIdentity writer(TEST_HOST_ID, TEST_USER_ID);
        // Flags 7 binds both the host and the user id; writer's scope ends before the reader is
        // presented.
        hex = IniEncryptBlock("secret", 7);
    }
    PresentedIdentity reader(TEST_HOST_ID, TEST_USER_ID + 1);
    // A user id one higher gives an empty text, not NULL, so a mismatch cannot be told apart from
    // an empty file by this API.
    EXPECT_EQ(taken(IniDecryptBlock(hex)), "");
    ut_free(hex);
}

TEST(IniDecryptBlock, RefusesBadBlocks) {
    // The header in hex: the flags byte 07 followed by the seven signature bytes, sixteen digits
    // in all.
    const std::string header7 = "078ffe01c0ff9a07";
    const struct {
        const char* name;
        std::string hex;
    } cases[] = {
        {"odd length", "abc"},
        {"header without bit 0", "068ffe01c0ff9a07f8557ed9fa78ea76b3bd"},
        {"header then no envelope", header7 + "00112233445566"},
        {"damaged envelope", "f8557ed9fa78ea76b3"},
        {"payload too short for the ids", header7 + "f8557ed9fa78ea76b3bd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(taken(IniDecryptBlock(c.hex.c_str())), "<NULL>") << c.name;
    // NULL input gives NULL without reaching taken.
    EXPECT_EQ(IniDecryptBlock(nullptr), nullptr);
}

}  // namespace
