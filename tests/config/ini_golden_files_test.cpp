// Golden encrypted files written with the default settings by
// tools/write_ini_envelope_fixtures.py, an implementation of its own: they pin
// the format, so a change of cipher, frame or settings shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "config/envelope/inicrypt.h"
#include "ini_test_identity.h"
#include "support/temp_dir.h"

namespace {

// Numbered lines "keyNNNNN=value", cut to 65536 bytes.
std::string long_text() {
    std::string text;
    char line[32];
    // Each line "keyNNNNN=value\n" is 15 bytes. The loop stops after 4370 lines, at 65550 bytes,
    // and the cut leaves 65536, which is above 65526 and so takes the long form.
    for (int k = 0; text.size() < 65536; ++k) {
        std::snprintf(line, sizeof line, "key%05d=value\n", k);
        text += line;
    }
    return text.substr(0, 65536);
}

struct Golden {
    const char* file;
    std::string text;
    unsigned char flags;
};

// Flags are 1 for the two files bound to nothing and 7 for the file bound to host and user. Only
// encryption takes flags; decryption reports the kind it found.
const Golden GOLDEN[] = {
    {"short_form.enc", "[Settings]\nName=Korva\nPath=/opt/korva\n", 1},
    {"long_form.enc", long_text(), 1},
    {"bound_host_user.enc", "[Bound]\nUser=1000\n", 7},
};

TEST(IniGoldenFiles, DecryptToTheirTexts) {
    // The identity object lives for the whole test, so every file is handled under the same host
    // and user ids.
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    for (const Golden& g : GOLDEN) {
        const std::string data = read_file(golden_file_path(g.file));
        // out is as large as the encrypted data, which is longer than its text. size goes in as
        // the room available and comes back as the text length, and the '*' fill exposes any byte
        // that was not written.
        std::string out(data.size(), '*');
        unsigned size = static_cast<unsigned>(out.size());
        an_ini_file_encrypted_flag kind = INI_PLAIN;
        EXPECT_EQ(decryptIniFile(data.data(), static_cast<unsigned>(data.size()), out.data(), &size, &kind), 1u)
            << g.file;
        EXPECT_EQ(kind, INI_ENCRYPTED) << g.file;
        ASSERT_EQ(size, g.text.size()) << g.file;
        EXPECT_EQ(out.substr(0, size), g.text) << g.file;
        EXPECT_EQ(IsIniFileEncrypted(golden_file_path(g.file).c_str()), INI_ENCRYPTED) << g.file;
    }
}

TEST(IniGoldenFiles, EncryptingTheirTextsGivesTheSameBytes) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    for (const Golden& g : GOLDEN) {
        const std::string data = read_file(golden_file_path(g.file));
        std::string out(data.size(), '\0');
        unsigned size = static_cast<unsigned>(out.size());
        // Encryption is deterministic for the same text, flags and identity, so the output must
        // match the stored file byte for byte, and size must come back as the file's length.
        ASSERT_EQ(encryptIniFile(g.text.data(), static_cast<unsigned>(g.text.size()), out.data(), &size, g.flags), 1u)
            << g.file;
        EXPECT_EQ(size, data.size()) << g.file;
        EXPECT_TRUE(out == data) << g.file;
    }
}

TEST(IniGoldenFiles, BoundFileOnAnotherHostGivesNoText) {
    // TEST_HOST_ID ^ 1 differs from the test host in its lowest bit, so the bound file must refuse
    // to open.
    PresentedIdentity identity(TEST_HOST_ID ^ 1, TEST_USER_ID);
    const std::string data = read_file(golden_file_path("bound_host_user.enc"));
    std::string out(data.size(), '*');
    unsigned size = static_cast<unsigned>(out.size());
    an_ini_file_encrypted_flag kind = INI_PLAIN;
    EXPECT_EQ(decryptIniFile(data.data(), static_cast<unsigned>(data.size()), out.data(), &size, &kind), 0u);
    EXPECT_EQ(kind, INI_NOT_DECRYPTABLE);
    // The '*' fill shows what the failed decryption wrote: the first size bytes must all be NUL
    // rather than text.
    EXPECT_EQ(out.substr(0, size), std::string(size, '\0'));
}

}  // namespace
