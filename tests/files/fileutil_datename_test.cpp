// Older copies of a file kept under today's date: the name form, the first
// free sequence number, and copies that never overwrite.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "core/time/current_time.h"
#include "files/fileutil_datename.h"
#include "platform/hrtime.h"
#include "platform/wall_clock.h"
#include "support/child_process.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-15 12:00:00 UTC in microseconds since 1970 (date -u -d '2026-12-15 12:00' +%s).
constexpr int64_t DECEMBER_15_2026_NOON_UTC = 1797336000LL * 1000000;

// Installed as the wall-clock source, so every reading of the current time gives this same
// instant, whose date yields the name stem 261215 that every expected name in these tests starts
// with.
int64_t noon_on_december_15_2026() { return DECEMBER_15_2026_NOON_UTC; }
// Installed as the high-resolution source, so that clock never advances while a test runs.
hrtime_t a_fixed_moment() { return 1; }

// Makes today 15 December 2026 in a UTC time zone for the life of the guard.
class TodayIsDecember15Of2026 {
public:
    // TZ is set and the zone reloaded before the clock sources are swapped, and the time base is
    // reset only after both sources are installed, so any base it keeps is taken from them.
    TodayIsDecember15Of2026() {
        env_.set("TZ", "UTC0");
        refresh_time_zone();
        set_wall_clock_source_for_testing(&noon_on_december_15_2026);
        set_hrtime_source_for_testing(&a_fixed_moment);
        reset_timenow_base_for_testing();
    }
    // Passing nullptr puts the normal sources back; the base is reset again so later code does not
    // keep one computed from the fixed instant.
    ~TodayIsDecember15Of2026() {
        set_wall_clock_source_for_testing(nullptr);
        set_hrtime_source_for_testing(nullptr);
        reset_timenow_base_for_testing();
    }
    // Copying is refused so that only one guard installs the hooks and only one removes them.
    TodayIsDecember15Of2026(const TodayIsDecember15Of2026&) = delete;
    TodayIsDecember15Of2026& operator=(const TodayIsDecember15Of2026&) = delete;

private:
    EnvGuard env_;
};

class DateNamedFiles : public ::testing::Test {
protected:
    // today_ is declared before dir_, so the fixed date is in place before the temporary directory
    // exists and is removed only after it is gone: members are built in order and destroyed in
    // reverse.
    TodayIsDecember15Of2026 today_;
    TempDir dir_;
};

// A name is yymmdd plus a two-digit sequence; with 00 and 01 taken the file moves to 26121502, and
// the copies already there keep their contents. A return of 1 means success.
TEST_F(DateNamedFiles, RenameTakesTheFirstFreeSequenceNumber) {
    const std::string file = dir_.write_file("app.log", "current");
    dir_.write_file("26121500.log", "first");
    dir_.write_file("26121501.log", "second");
    ASSERT_EQ(RenameFileUsingDate(file.c_str(), "log"), 1u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(dir_.file("26121502.log")), "current");
    EXPECT_EQ(read_file(dir_.file("26121500.log")), "first");
}

TEST_F(DateNamedFiles, TheNameIsThePrefixTheDateAndTheExtension) {
    struct Case {
        const char* prefix;
        const char* ext;
        const char* expected;
    };
    // A prefix is joined with a dash, a leading dot on the extension is not doubled, and a null
    // extension leaves the name without one.
    const Case cases[] = {
        {"old", "log", "old-26121500.log"},
        {"old", ".log", "old-26121500.log"},
        {nullptr, "txt", "26121500.txt"},
        {nullptr, nullptr, "26121500"},
    };
    for (const Case& c : cases) {
        // A fresh directory each round, so every case starts from sequence 00.
        TempDir dir;
        const std::string file = dir.write_file("app.log", "current");
        ASSERT_EQ(RenameFileUsingDateWithPrefix(file.c_str(), c.ext, c.prefix), 1u) << c.expected;
        EXPECT_EQ(read_file(dir.file(c.expected)), "current");
    }
}

TEST_F(DateNamedFiles, FromTheHundredthNameTheSequenceTakesThreeDigits) {
    const std::string file = dir_.write_file("app.log", "current");
    // Fills 26121500 through 26121599; the sequence is not limited to two digits, so the next free
    // one is 100 and the stem becomes 261215100.
    for (int sequence = 0; sequence < 100; ++sequence) {
        dir_.write_file((sequence < 10 ? "2612150" : "261215") + std::to_string(sequence) + ".log", "");
    }
    ASSERT_EQ(RenameFileUsingDate(file.c_str(), "log"), 1u);
    EXPECT_EQ(read_file(dir_.file("261215100.log")), "current");
}

TEST_F(DateNamedFiles, ADanglingLinkTakesItsNameAndIsNotWrittenThrough) {
    const std::string file = dir_.write_file("app.log", "current");
    // The link points at a file that does not exist, yet its name still counts as taken, so the
    // copy goes to 01, and nothing is created at the link's target.
    fs::create_symlink(dir_.file("elsewhere"), dir_.file("26121500.log"));
    char out[1025];
    ASSERT_EQ(CopyFileUsingDate(file.c_str(), "log", out, sizeof out), 1u);
    EXPECT_EQ(std::string(out), dir_.file("26121501.log"));
    EXPECT_EQ(read_file(out), "current");
    EXPECT_FALSE(fs::exists(dir_.file("elsewhere")));
}

TEST_F(DateNamedFiles, CopyLeavesTheSourceAndNamesTheCopy) {
    const std::string file = dir_.write_file("app.log", "current");
    char out[1025];
    ASSERT_EQ(CopyFileUsingDate(file.c_str(), "txt", out, sizeof out), 1u);
    EXPECT_EQ(std::string(out), dir_.file("26121500.txt"));
    EXPECT_EQ(read_file(out), "current");
    EXPECT_EQ(read_file(file), "current");
}

// A 1020-byte prefix together with the directory and the date name cannot fit, so the rename fails
// with ENAMETOOLONG and the source is not moved.
TEST_F(DateNamedFiles, ANameThatDoesNotFitGives0AndMovesNothing) {
    const std::string file = dir_.write_file("app.log", "current");
    errno = 0;
    EXPECT_EQ(RenameFileUsingDateWithPrefix(file.c_str(), "log", std::string(1020, 'p').c_str()), 0u);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(read_file(file), "current");

    // A 16-byte buffer cannot hold the copy's full path; out is pre-filled with '?' to prove the
    // failing call still leaves it as an empty string.
    char out[16];
    std::memset(out, '?', sizeof out);
    errno = 0;
    EXPECT_EQ(CopyFileUsingDate(file.c_str(), "log", out, sizeof out), 0u);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(fs::exists(dir_.file("26121500.log"))) << "no copy was made";
}

TEST_F(DateNamedFiles, ASourceTheCallerMayNotWriteIsLeftInPlace) {
    // With the directory writable by everyone, a plain rename would be allowed, so the EACCES
    // expected in the child can only come from the function's own check that the caller may write
    // the source.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
    const std::string file = dir_.write_file("app.log", "current");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ChildResult child = run_in_child([&] {
        // Exit code 2 marks that privileges could not be dropped, kept apart from 1 for a wrong
        // result.
        if (!become_unprivileged()) return 2;
        return RenameFileUsingDate(file.c_str(), "log") == 0 && errno == EACCES ? 0 : 1;
    });
    EXPECT_TRUE(child.exited_with(0)) << child.exit_code;
    EXPECT_EQ(read_file(file), "current");
    EXPECT_FALSE(fs::exists(dir_.file("26121500.log")));
}

// Reports every path as an existing regular file, so every sequence number of the day looks taken.
int lstat_finding_everything(const char*, struct stat* st) {
    *st = {};
    st->st_mode = S_IFREG | 0644;
    return 0;
}

// With every name taken, the search ends with 0 and EEXIST, and the source stays where it was.
TEST_F(DateNamedFiles, WhenEveryNameOfTheDayIsTakenTheSearchEndsWith0) {
    const std::string file = dir_.write_file("app.log", "current");
    ScopedOverride everything_taken(posix_syscalls.lstat, &lstat_finding_everything);
    errno = 0;
    EXPECT_EQ(RenameFileUsingDate(file.c_str(), "log"), 0u);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(file), "current");
}

}  // namespace
