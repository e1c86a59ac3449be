// Encrypting, decrypting and recognising whole INI data, with bound ids
// presented through the identity seam.
#include "config/envelope/inicrypt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/envelope/ini_envelope.h"
#include "ini_test_identity.h"
#include "support/temp_dir.h"

namespace {

// The seven bytes that follow the flags byte in a bound file's eight-byte header; header() puts
// them after the flags byte.
const unsigned char SIGNATURE[7] = {0x8F, 0xFE, 0x01, 0xC0, 0xFF, 0x9A, 0x07};

std::string encrypted(const std::string& text, unsigned char flags) {
    unsigned size = 0;
    // The first call, with out NULL, is only a size request: it sets size to the needed count and
    // returns 0.
    encryptIniFile(text.data(), static_cast<unsigned>(text.size()), nullptr, &size, flags);
    std::string out(size, '\0');
    EXPECT_EQ(encryptIniFile(text.data(), static_cast<unsigned>(text.size()), out.data(), &size, flags), 1u)
        << int(flags);
    // After writing, size holds the bytes written, which must equal the size the request reported.
    EXPECT_EQ(size, out.size());
    return out;
}

struct Decryption {
    unsigned result;
    an_ini_file_encrypted_flag kind;
    unsigned size;
    std::string out;
};

// Decrypts into a buffer of exactly the data's size, filled with '*'.
Decryption decrypted(const std::string& data) {
    // out is filled with '*' so that bytes the call leaves alone stay visible. size starts as
    // out's capacity, exactly the data's length.
    Decryption d{9, INI_PLAIN, static_cast<unsigned>(data.size()), std::string(data.size(), '*')};
    // decryptIniFile reads size as out's capacity and writes back the text length.
    d.result = decryptIniFile(data.data(), static_cast<unsigned>(data.size()), d.out.data(), &d.size, &d.kind);
    return d;
}

std::string header(unsigned char flags) {
    std::string bytes(1, static_cast<char>(flags));
    bytes.append(reinterpret_cast<const char*>(SIGNATURE), 7);
    return bytes;
}

// An envelope around payload, built by the envelope layer.
std::string sealed_text(const std::string& payload) {
    // CCBBRT gives the buffer size for a payload of this length. CCBERT seals the payload in place
    // at the buffer's front, and the test expects it to return 0.
    const unsigned size = CCBBRT(static_cast<unsigned>(payload.size()));
    std::string buffer(size, '\0');
    std::memcpy(buffer.data(), payload.data(), payload.size());
    EXPECT_EQ(CCBERT(reinterpret_cast<unsigned char*>(buffer.data()), size, static_cast<unsigned>(payload.size())), 0u);
    return buffer;
}

TEST(EncryptIniFile, FlagsWithoutBitZeroEncryptNothing) {
    for (unsigned char flags : {0x00, 0x02, 0x06, 0xFE}) {
        char out[64];
        unsigned size = sizeof out;
        EXPECT_EQ(encryptIniFile("a=b", 3, out, &size, flags), 0u) << int(flags);
        // A refused call leaves size as it was.
        EXPECT_EQ(size, sizeof out) << int(flags);
    }
}

TEST(EncryptIniFile, SizeRequestGivesTheNeededSizeForEachForm) {
    const struct {
        unsigned char flags;
        unsigned len;
        unsigned needed;
    } cases[] = {
        {1, 0, 7},   {1, 10, 17},       {3, 0, 19},        {3, 10, 29},           {5, 10, 33},
        {7, 10, 33}, {1, 65525, 65532}, {1, 65526, 65535}, {7, 65518, 65535 + 8},
    };
    const std::string text(70000, 'x');
    for (const auto& c : cases) {
        unsigned size = 0;
        EXPECT_EQ(encryptIniFile(text.data(), c.len, nullptr, &size, c.flags), 0u);
        EXPECT_EQ(size, c.needed) << int(c.flags) << " " << c.len;
        char one[1];
        size = 0;
        // A non-NULL out with capacity 0 is treated as a size request as well, and still returns
        // 0.
        EXPECT_EQ(encryptIniFile(text.data(), c.len, one, &size, c.flags), 0u);
        EXPECT_EQ(size, c.needed) << "capacity 0 is a size request too";
    }
}

TEST(EncryptIniFile, TooSmallCapacityGivesSizeZero) {
    char out[16];
    unsigned size = 16;
    EXPECT_EQ(encryptIniFile("0123456789", 10, out, &size, 1), 0u);
    // 16 is below the 17 needed for ten bytes under flags 1, so size is set to 0 instead of being
    // given the needed count.
    EXPECT_EQ(size, 0u);
}

TEST(EncryptIniFile, SizesOf4GiBOrMoreAreRefused) {
    unsigned size = 0;
    // Both lengths bring the needed total to 4 GiB or more, so even a size request is refused and
    // size stays 0.
    EXPECT_EQ(encryptIniFile("", UINT32_MAX - 8, nullptr, &size, 1), 0u);
    EXPECT_EQ(size, 0u);
    size = 0;
    EXPECT_EQ(encryptIniFile("", UINT32_MAX - 24, nullptr, &size, 7), 0u);
    EXPECT_EQ(size, 0u);
}

TEST(EncryptIniFile, EmptyTextGivesASevenByteEnvelopeOrANineteenByteBoundFile) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    unsigned size = 7;
    char out[19];
    // A NULL text with length 0 is accepted, and a capacity of exactly 7 is enough.
    ASSERT_EQ(encryptIniFile(nullptr, 0, out, &size, 1), 1u);
    EXPECT_EQ(size, 7u);
    // Encryption is deterministic, so the empty envelope always has these same bytes.
    const unsigned char expected[7] = {0xf8, 0x55, 0x7e, 0xd9, 0xff, 0x2d, 0x40};
    EXPECT_EQ(std::memcmp(out, expected, 7), 0);

    const std::string bound = encrypted("", 3);
    ASSERT_EQ(bound.size(), 19u);
    // The first eight bytes are the flags byte 3 followed by SIGNATURE.
    EXPECT_EQ(bound.substr(0, 8), header(3));
}

TEST(EncryptIniFile, SameTextGivesTheSameBytes) { EXPECT_EQ(encrypted("[s]\nk=v\n", 1), encrypted("[s]\nk=v\n", 1)); }

TEST(EncryptIniFile, IdsAreStoredLittleEndianBeforeTheTrailingZero) {
    PresentedIdentity identity(0xA1B2C3D4, 0x01020304);
    std::string file = encrypted("t", 7);
    // The envelope starts after the eight-byte header.
    std::string envelope = file.substr(8);
    unsigned n = 0;
    // CCBDRT opens the envelope in place and reports the payload length in n; 0 means it
    // succeeded.
    ASSERT_EQ(CCBDRT(reinterpret_cast<unsigned char*>(envelope.data()), static_cast<unsigned>(envelope.size()), &n),
              0u);
    // The host id 0xA1B2C3D4 is stored as D4 C3 B2 A1 and the user id 0x01020304 as 04 03 02 01,
    // after the text and before a zero byte, ten bytes in all.
    EXPECT_EQ(envelope.substr(0, n), std::string("t\xD4\xC3\xB2\xA1\x04\x03\x02\x01\0", 10));
}

TEST(DecryptIniFile, EveryFlagsValueRoundTrips) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    const std::string text = "[Settings]\nName=Korva\n";
    // All 128 odd flags values are tried, from 1 to 255.
    for (unsigned flags = 1; flags < 256; flags += 2) {
        const Decryption d = decrypted(encrypted(text, static_cast<unsigned char>(flags)));
        EXPECT_EQ(d.result, 1u) << flags;
        EXPECT_EQ(d.kind, INI_ENCRYPTED) << flags;
        ASSERT_EQ(d.size, text.size()) << flags;
        // The byte after the text must be a terminating zero, which the data-sized out buffer has
        // room for.
        EXPECT_EQ(d.out.substr(0, d.size + 1), text + '\0') << flags;
    }
}

TEST(DecryptIniFile, PlainTextIsKindTwoAndLeavesOutAndSizeUntouched) {
    // The third case is a header with no envelope after it. The fourth is only the first four
    // bytes of an envelope. Neither is recognised as encrypted.
    for (const std::string plain : {"", "[a]\nk=v\n", "\x03\x8F\xFE\x01\xC0\xFF\x9A\x07", "\xF8\x55\x7E\xD9"}) {
        const Decryption d = decrypted(plain);
        EXPECT_EQ(d.result, 1u);
        EXPECT_EQ(d.kind, INI_PLAIN);
        EXPECT_EQ(d.size, plain.size());
        // Plain data is reported with result 1, and out is not touched.
        EXPECT_EQ(d.out, std::string(plain.size(), '*'));
    }
}

TEST(DecryptIniFile, DamagedEnvelopeWithoutHeaderCountsAsPlain) {
    std::string data = sealed_text(std::string("k=v\0", 4));
    // Dropping the last byte breaks the envelope. Without a header in front, the data then counts
    // as plain, not as undecryptable.
    data.pop_back();
    const Decryption d = decrypted(data);
    EXPECT_EQ(d.result, 1u);
    EXPECT_EQ(d.kind, INI_PLAIN);
    EXPECT_EQ(d.size, data.size());
}

TEST(DecryptIniFile, OutSmallerThanTheDataIsKindZero) {
    const std::string data = encrypted("k=v", 1);
    std::string out(data.size() - 1, '*');
    unsigned size = static_cast<unsigned>(out.size());
    an_ini_file_encrypted_flag kind = INI_PLAIN;
    // A buffer one byte smaller than the data is refused, with result 0 and kind
    // INI_NOT_DECRYPTABLE.
    EXPECT_EQ(decryptIniFile(data.data(), static_cast<unsigned>(data.size()), out.data(), &size, &kind), 0u);
    EXPECT_EQ(kind, INI_NOT_DECRYPTABLE);
}

TEST(DecryptIniFile, AnotherHostOrUserGetsKindZeroAndAZeroedText) {
    const struct {
        unsigned char flags;
        uint32_t host;
        uint32_t user;
        an_ini_file_encrypted_flag kind;
    } cases[] = {
        {3, TEST_HOST_ID + 1, TEST_USER_ID, INI_NOT_DECRYPTABLE},
        {3, TEST_HOST_ID, TEST_USER_ID + 1, INI_ENCRYPTED},
        {7, TEST_HOST_ID, TEST_USER_ID + 1, INI_NOT_DECRYPTABLE},
        {7, TEST_HOST_ID + 1, TEST_USER_ID, INI_NOT_DECRYPTABLE},
        {5, TEST_HOST_ID, TEST_USER_ID + 1, INI_NOT_DECRYPTABLE},
        {5, TEST_HOST_ID + 1, TEST_USER_ID, INI_ENCRYPTED},
    };
    const std::string text = "secret=1";
    for (const auto& c : cases) {
        std::string file;
        {
            PresentedIdentity writer(TEST_HOST_ID, TEST_USER_ID);
            file = encrypted(text, c.flags);
        }
        PresentedIdentity reader(c.host, c.user);
        const Decryption d = decrypted(file);
        EXPECT_EQ(d.kind, c.kind) << int(c.flags) << " " << c.host << " " << c.user;
        // Result is 1 only when the kind is INI_ENCRYPTED.
        EXPECT_EQ(d.result, c.kind == INI_ENCRYPTED ? 1u : 0u);
        EXPECT_EQ(d.size, text.size());
        const std::string shown = d.out.substr(0, text.size());
        // Even on a mismatch, size is set to the text length and that many bytes of out are
        // zeroed, so the text does not appear.
        EXPECT_EQ(shown, c.kind == INI_ENCRYPTED ? text : std::string(text.size(), '\0'));
    }
}

TEST(DecryptIniFile, HeaderWithoutBitZeroOrWithoutEnvelopeIsKindZero) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    // The envelope of a flags-7 file, with its eight-byte header cut off.
    const std::string envelope = encrypted("k=v", 7).substr(8);
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"flags without bit 0", header(6) + envelope},
        {"no envelope after the header", header(7) + "plain text here"},
        {"truncated envelope", header(7) + envelope.substr(0, envelope.size() - 1)},
        {"flags byte 0x83 and a damaged envelope", header(0x83) + envelope.substr(0, 7)},
    };
    for (const auto& c : cases) {
        const Decryption d = decrypted(c.data);
        EXPECT_EQ(d.result, 0u) << c.name;
        EXPECT_EQ(d.kind, INI_NOT_DECRYPTABLE) << c.name;
    }
}

TEST(DecryptIniFile, PayloadTooShortForTheAnnouncedIdsIsKindZero) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    const struct {
        unsigned char flags;
        std::string payload;
    } cases[] = {
        {3, std::string("\0", 1)},
        {3, std::string("abc", 3)},
        {7, std::string("abcdefg", 7)},
        {5, std::string("\x78\x56\x34\x12\xE8\x03\0", 7)},
    };
    for (const auto& c : cases) {
        const std::string data = header(c.flags) + sealed_text(c.payload);
        // An exact-size heap copy, so a read past the data shows to the address sanitizer.
        std::vector<char> exact(data.begin(), data.end());
        std::vector<char> out(data.size(), '*');
        unsigned size = static_cast<unsigned>(out.size());
        an_ini_file_encrypted_flag kind = INI_PLAIN;
        // Reading the ids must stop at the payload's end, which gives result 0 rather than a read
        // past exact.
        EXPECT_EQ(decryptIniFile(exact.data(), static_cast<unsigned>(exact.size()), out.data(), &size, &kind), 0u)
            << int(c.flags) << " " << c.payload.size();
        EXPECT_EQ(kind, INI_NOT_DECRYPTABLE);
    }
}

TEST(DecryptIniFile, UserBindingWithoutHostBitStillRemovesBothIds) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    const Decryption d = decrypted(encrypted("k=v", 5));
    EXPECT_EQ(d.kind, INI_ENCRYPTED);
    EXPECT_EQ(d.size, 3u);
    // Flags 5 does not set the host bit, yet the file carries both ids as under flags 7. The text
    // comes back as "k=v" with a terminating zero and size 3.
    EXPECT_EQ(d.out.substr(0, 4), std::string("k=v\0", 4));
}

TEST(IsIniDataEncrypted, RecognisesEnvelopesAfterTheNarrowHeader) {
    const std::string envelope = encrypted("k=v", 1);
    const struct {
        const char* name;
        std::string data;
        an_ini_file_encrypted_flag kind;
    } cases[] = {
        {"envelope", envelope, INI_ENCRYPTED},
        {"plain text", "[a]\nk=v\n", INI_PLAIN},
        {"empty", "", INI_PLAIN},
        {"header 3", header(3) + envelope, INI_ENCRYPTED},
        {"header 7", header(7) + envelope, INI_ENCRYPTED},
        {"header 2 (no bit 0)", header(2) + envelope, INI_ENCRYPTED},
        {"header 1 (no binding bit)", header(1) + envelope, INI_PLAIN},
        {"header 0x0F (8 or more)", header(0x0F) + envelope, INI_PLAIN},
        {"header 0x86 (negative as signed char)", header(0x86) + envelope, INI_ENCRYPTED},
        {"header 0x88 (negative, no binding bit)", header(0x88) + envelope, INI_PLAIN},
        {"header then plain text", header(3) + "plain text", INI_PLAIN},
        {"wrong signature", std::string("\x03\x8F\xFE\x01\xC0\xFF\x9A\x08", 8) + envelope, INI_PLAIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIniDataEncrypted(c.data.data(), static_cast<unsigned>(c.data.size())), c.kind) << c.name;
    // NULL data is INI_NOT_DECRYPTABLE whatever length is given.
    EXPECT_EQ(IsIniDataEncrypted(nullptr, 10), INI_NOT_DECRYPTABLE);
}

TEST(DecryptIniFile, AcceptsAnyHeaderByteWithABindingBit) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    std::string file = encrypted("k=v", 0x0F);
    ASSERT_EQ(static_cast<unsigned char>(file[0]), 0x0F);
    // IsIniDataEncrypted and decryptIniFile apply different header checks: 0x0F is plain to the
    // first, yet the second opens the file.
    EXPECT_EQ(IsIniDataEncrypted(file.data(), static_cast<unsigned>(file.size())), INI_PLAIN);
    EXPECT_EQ(decrypted(file).kind, INI_ENCRYPTED);
}

TEST(IsIniFileEncrypted, ReadsTheWholeFile) {
    TempDir dir;
    const struct {
        const char* name;
        std::string path;
        an_ini_file_encrypted_flag kind;
    } cases[] = {
        {"encrypted", dir.write_file("enc.ini", encrypted("k=v", 1)), INI_ENCRYPTED},
        {"plain", dir.write_file("plain.ini", "[a]\nk=v\n"), INI_PLAIN},
        {"empty", dir.write_file("empty.ini", ""), INI_NOT_DECRYPTABLE},
        {"missing", dir.file("missing/none.ini"), INI_NOT_DECRYPTABLE},
        {"a folder", dir.make_dir("folder"), INI_NOT_DECRYPTABLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIniFileEncrypted(c.path.c_str()), c.kind) << c.name;
    EXPECT_EQ(IsIniFileEncrypted(nullptr), INI_NOT_DECRYPTABLE);
}

}  // namespace
