/*
 * Checks how the temporary directory is chosen from environment variables and how GetTempFilename
 * builds a new name inside it. Each case sets variables through EnvGuard after clearing the locale
 * and location variables, then checks both the returned length and the text. The name tests fix
 * the random bytes and the existence answers by replacing posix_syscalls.read and access through
 * ScopedOverride. The counters those replacements use are file-level and are reset by each test
 * before it installs its override. Each override is scoped in braces, so the real calls are back
 * before the assertions run.
 */
#include "files/tempfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

// Room for a 1024-character result and its NUL.
constexpr unsigned OUT_SIZE = 1025;

// The four variables in the order they are tried. with_default and without_default are the
// expected results of UTGetTempDirOrDefault and UTGetTempDir.
struct TempDirCase {
    const char* kvtmp;  // NULL: unset
    const char* tmp;
    const char* tmpdir;
    const char* temp;
    const char* with_default;
    const char* without_default;
};

void set_temp_variables(EnvGuard& env, const TempDirCase& c) {
    // Clearing comes first, so variables from the surrounding environment cannot win.
    env.clear_locale_and_locations();
    const char* names[] = {"KVTMP", "TMP", "TMPDIR", "TEMP"};
    const char* values[] = {c.kvtmp, c.tmp, c.tmpdir, c.temp};
    for (int i = 0; i < 4; ++i) {
        if (values[i] != nullptr) {
            env.set(names[i], values[i]);
        }
    }
}

TEST(TempDirectory, FirstVariableSetWinsEvenWhenEmpty) {
    // Lookup order is KVTMP, TMP, TMPDIR, TEMP, and the first variable present decides even when
    // it is empty: an empty KVTMP hides TMP, giving "/tmp" with the default and "" without. A
    // value is returned as it stands, trailing slash included.
    const TempDirCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "/tmp", ""},
        {"", "/var/tmp", nullptr, nullptr, "/tmp", ""},
        {nullptr, nullptr, "/scratch", nullptr, "/scratch", "/scratch"},
        {"/kv", "/tmp1", "/tmp2", "/temp", "/kv", "/kv"},
        {nullptr, "/tmp1", "/tmp2", "/temp", "/tmp1", "/tmp1"},
        {nullptr, nullptr, "", "/temp", "/tmp", ""},
        {nullptr, nullptr, nullptr, "/temp/", "/temp/", "/temp/"},
    };
    for (const TempDirCase& c : cases) {
        EnvGuard env;
        set_temp_variables(env, c);
        char out[OUT_SIZE] = "stale";
        // Both functions return the length of what they wrote.
        EXPECT_EQ(UTGetTempDirOrDefault(out, sizeof out), std::strlen(c.with_default)) << c.with_default;
        EXPECT_STREQ(out, c.with_default);
        std::strcpy(out, "stale");
        EXPECT_EQ(UTGetTempDir(out, sizeof out), std::strlen(c.without_default)) << c.without_default;
        EXPECT_STREQ(out, c.without_default);
    }
}

TEST(TempDirectory, ValueThatDoesNotFitItsBufferIsRefusedNotCut) {
    EnvGuard env;
    env.clear_locale_and_locations();
    char out[OUT_SIZE];

    const std::string longest = "/" + std::string(148, 'd');
    env.set("TMP", longest);
    // 149 characters is the longest value taken even though out has 1025 bytes. One more is
    // refused by both functions, which empty the buffer and set ENAMETOOLONG rather than cut the
    // value.
    EXPECT_EQ(UTGetTempDirOrDefault(out, sizeof out), 149u);
    EXPECT_EQ(std::string(out), longest);

    env.set("TMP", longest + "d");
    errno = 0;
    EXPECT_EQ(UTGetTempDirOrDefault(out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    EXPECT_EQ(UTGetTempDir(out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(TempDirectory, DirectoryThatDoesNotFitTheCallersBufferIsRefusedNotCut) {
    EnvGuard env;
    env.clear_locale_and_locations();
    char out[8] = "stale";

    // A zero size writes nothing, not even a NUL, so the old text stays.
    EXPECT_EQ(UTGetTempDirOrDefault(out, 0), 0u);
    EXPECT_STREQ(out, "stale");

    // "/tmp" and its NUL need exactly 5 bytes, so 4 bytes fail.
    EXPECT_EQ(UTGetTempDirOrDefault(out, 5), 4u);
    EXPECT_STREQ(out, "/tmp");

    errno = 0;
    EXPECT_EQ(UTGetTempDirOrDefault(out, 4), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);

    env.set("TEMP", "/scratch");
    errno = 0;
    // "/scratch" is 8 characters, so it needs 9 bytes and fails in 8.
    EXPECT_EQ(UTGetTempDir(out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(TempFilename, NamesAnAbsentFileAfterDirectoryAndPrefix) {
    TempDir dir;
    struct NameCase {
        std::string tmp;
        const char* prefix;
        std::string expected_start;
    };
    // The expected name is the directory, one '/' added only when missing, the prefix (null and
    // empty act alike), then 32 lowercase hexadecimal digits. access must fail because the
    // function only picks a name and creates nothing.
    const NameCase cases[] = {
        {dir.path() + "/", "ab", dir.path() + "/ab"},
        {dir.path(), "ab", dir.path() + "/ab"},
        {dir.path(), nullptr, dir.path() + "/"},
        {dir.path(), "", dir.path() + "/"},
    };
    for (const NameCase& c : cases) {
        EnvGuard env;
        env.clear_locale_and_locations();
        env.set("TMP", c.tmp);
        char out[OUT_SIZE];
        GetTempFilename(out, sizeof out, c.prefix);
        const std::string name = out;
        ASSERT_EQ(name.size(), c.expected_start.size() + 32) << name;
        EXPECT_EQ(name.substr(0, c.expected_start.size()), c.expected_start);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", c.expected_start.size()), std::string::npos) << name;
        EXPECT_NE(access(out, F_OK), 0) << "the name is not created";
    }
}

TEST(TempFilename, TwoCallsGiveDifferentNames) {
    TempDir dir;
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("KVTMP", dir.path());
    char first[OUT_SIZE];
    char second[OUT_SIZE];
    GetTempFilename(first, sizeof first, "x");
    GetTempFilename(second, sizeof second, "x");
    EXPECT_STRNE(first, "");
    // The two names must differ; the check before it rules out both being empty.
    EXPECT_STRNE(first, second);
}

TEST(TempFilename, RoomForFewerThan32DigitsGivesEmptyName) {
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("TMP", "/t");
    const unsigned exact = 5 + 32 + 1;  // "/t/ab", the digits and a NUL
    char out[OUT_SIZE];

    // With room for exactly 37 characters the name fills it. One byte less gives an empty name and
    // ENAMETOOLONG instead of fewer digits, and a zero size leaves the buffer untouched.
    GetTempFilename(out, exact, "ab");
    EXPECT_EQ(std::strlen(out), exact - 1) << out;

    std::strcpy(out, "stale");
    errno = 0;
    GetTempFilename(out, exact - 1, "ab");
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);

    std::strcpy(out, "stale");
    GetTempFilename(out, 0, "ab");
    EXPECT_STREQ(out, "stale");
}

// Random "device" reads for the tests below: each call fills the bytes asked with
// the next value of a fixed sequence, or delivers only a few and then nothing.
int g_read_calls = 0;
bool g_short_reads = false;

ssize_t patterned_read(int, void* buf, size_t n) {
    // The count runs across the whole test, so g_read_calls must be zeroed before each override is
    // installed.
    int call = g_read_calls++;
    if (g_short_reads) {
        if (call > 0) {
            return 0;
        }
        // In short mode only the first call delivers data, at most 5 bytes; later calls report end
        // of data.
        n = n > 5 ? 5 : n;
    }
    // Even calls give 0x00 bytes and odd calls 0x11, so successive names differ in a known way.
    std::memset(buf, call % 2 == 0 ? 0x00 : 0x11, n);
    return static_cast<ssize_t>(n);
}

TEST(TempFilename, PassesOverANameThatExists) {
    TempDir dir;
    // The first read's 0x00 bytes produce this all-zero name, which exists, so GetTempFilename
    // must read again; the second read's 0x11 bytes give the expected all-ones digits.
    dir.write_file("p00000000000000000000000000000000", "taken");
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("TMP", dir.path());
    g_read_calls = 0;
    g_short_reads = false;
    char out[OUT_SIZE];
    {
        ScopedOverride read_pattern(posix_syscalls.read, &patterned_read);
        GetTempFilename(out, sizeof out, "p");
    }
    EXPECT_EQ(std::string(out), dir.path() + "/p11111111111111111111111111111111");
}

TEST(TempFilename, ShortRandomReadGivesEmptyName) {
    TempDir dir;
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("TMP", dir.path());
    g_read_calls = 0;
    g_short_reads = true;
    char out[OUT_SIZE] = "stale";
    errno = 0;
    {
        ScopedOverride read_short(posix_syscalls.read, &patterned_read);
        // A read that delivers fewer bytes than asked ends the attempt with an empty name and EIO.
        GetTempFilename(out, sizeof out, "p");
    }
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, EIO);
}

int g_access_calls = 0;

// Answers that every name exists and counts the probes.
int everything_exists(const char*, int) {
    ++g_access_calls;
    return 0;
}

TEST(TempFilename, GivesUpWhenEveryNameExists) {
    TempDir dir;
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("TMP", dir.path());
    g_access_calls = 0;
    char out[OUT_SIZE] = "stale";
    errno = 0;
    {
        ScopedOverride all_exist(posix_syscalls.access, &everything_exists);
        // With every candidate taken, the function stops with EEXIST and an empty name; only the
        // fact that more than one name was tried is checked, not the number of tries.
        GetTempFilename(out, sizeof out, "p");
    }
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, EEXIST);
    EXPECT_GT(g_access_calls, 1) << "more than one name is tried";
}

}  // namespace
