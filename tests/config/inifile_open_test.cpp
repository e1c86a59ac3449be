// The INI file object's name resolution, opens, locks and close.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/fork_helper.h"
#include "support/install_tree.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

// The opens of counted_path: one an attempt, whether it makes the file or
// holds what stands there.
std::string counted_path;
// Counts the calls whose path string equals counted_path exactly. Each case of the retry test
// resets it to 0 before its opens.
int opens_seen = 0;
// Passes every call on to openat unchanged, so the object still gets real results such as ENOENT.
// The only addition is the count.
int openat_counted(int dir_fd, const char* path, int flags, mode_t mode) {
    if (counted_path == path) ++opens_seen;
    return ::openat(dir_fd, path, flags, mode);
}

// Seconds passed to each stubbed sleep, in call order. The retry test expects one entry of 1
// between consecutive attempts.
std::vector<unsigned> sleeps_seen;
// Returns 0 at once, so retry loops run without waiting while their pauses are still recorded.
unsigned sleep_recorded(unsigned seconds) {
    sleeps_seen.push_back(seconds);
    return 0;
}

// The file named path, or reached through a descriptor's link in /proc,
// opened for writing is refused (EACCES), as a file of another owner is.
std::string refused_path;
// Read-only opens always pass through, so the file stays readable. Opens asking for write access
// fail as a permission error would.
int openat_refusing_writes(int dir_fd, const char* path, int flags, mode_t mode) {
    char target[PATH_MAX] = "";
    // A path under /proc/self/fd/ is matched by the file its link names, so reopening through a
    // descriptor meets the same refusal.
    if (std::strncmp(path, "/proc/self/fd/", 14) == 0) {
        // readlink writes no terminating NUL, hence the byte kept free by sizeof target - 1 and
        // the terminator added below. If readlink fails, target keeps its initial text.
        const ssize_t length = ::readlink(path, target, sizeof target - 1);
        if (length > 0) target[length] = '\0';
    }
    const bool refused = refused_path == path || refused_path == target;
    // O_ACCMODE isolates the access mode, so both O_WRONLY and O_RDWR are refused, whatever
    // creation flags come with them.
    if (refused && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EACCES;
        return -1;
    }
    return ::openat(dir_fd, path, flags, mode);
}

// Builds an object with the given resolution flags and zeros elsewhere, then returns the name it
// settled on. A null name comes back as "(null)" so it still compares and prints.
std::string resolved(const char* name, unsigned skip_ini_location, unsigned qualify, e_cfg_ds_dir kind) {
    c_cfg_inifile file(name, skip_ini_location, 0, qualify, kind, 0, 0, '\0');
    const char* full = file.full_filename();
    return full == nullptr ? "(null)" : full;
}

TEST(IniFileName, ResolutionKeepsAnOpenableOrAbsoluteNameAndElsePlacesTheFile) {
    InstallTree tree;
    tree.enter_work_dir();
    tree.put(tree.work_dir(), "here.ini");
    tree.put(tree.root(), "installed.ini");
    const std::string user_dir = tree.home() + "/.korvane17";
    tree.put(user_dir, "mine.ini");
    const std::string absolute = tree.base() + "/missing/abs.ini";
    // Each row holds the name given, the two resolution flags, the directory kind and the full
    // name expected. An absolute name is kept even though its file is missing, an existing
    // relative name is kept, and with qualify 0 a name is kept as given. Otherwise a product file
    // is found in the install root and a per-user file in the user folder. A name found nowhere,
    // or one with skip_ini_location set, is placed in the user folder.
    const struct {
        const char* name;
        unsigned skip_ini_location;
        unsigned qualify;
        e_cfg_ds_dir kind;
        std::string expected;
    } cases[] = {
        {absolute.c_str(), 0, 1, CFG_DS_DIR_INI, absolute},
        {"here.ini", 0, 1, CFG_DS_DIR_PRODUCT, "here.ini"},
        {"nowhere.ini", 0, 0, CFG_DS_DIR_INI, "nowhere.ini"},
        {"installed.ini", 0, 1, CFG_DS_DIR_PRODUCT, tree.root() + "/installed.ini"},
        {"mine.ini", 0, 1, CFG_DS_DIR_INI_PER_USER, user_dir + "/mine.ini"},
        {"nowhere.ini", 0, 1, CFG_DS_DIR_PRODUCT, user_dir + "/nowhere.ini"},
        {"nowhere.ini", 1, 1, CFG_DS_DIR_INI, user_dir + "/nowhere.ini"},
        {"nowhere.ini", 0, 1, CFG_DS_DIR_INI_PER_USER, user_dir + "/nowhere.ini"},
    };
    for (const auto& c : cases) {
        // Names the failing row in the report, since every row shares one EXPECT.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolved(c.name, c.skip_ini_location, c.qualify, c.kind), c.expected);
    }
}

TEST(IniFileName, ResolutionNeverWaitsOnAFifoAtTheName) {
    InstallTree tree;
    tree.enter_work_dir();
    // Opening a FIFO for reading blocks until a writer appears, so a resolution that opened the
    // name to test it would hang here.
    ASSERT_EQ(::mkfifo("pipe.ini", 0600), 0);
    // Runs in a child, so a hang ends with SIGALRM and a nonzero status rather than stalling the
    // run. Status 0 means the name came back unchanged.
    const int status = run_forked([] {
        ::alarm(10);  // a resolution that waits for a writer ends here
        return resolved("pipe.ini", 0, 1, CFG_DS_DIR_PRODUCT) == "pipe.ini" ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// Without a name, full_filename is null and every open variant returns 0, with plain open setting
// EINVAL. A later set_filename with a real name recovers the object, and with qualify 0 stores it
// as given.
TEST(IniFileName, WithoutANameEveryOpenFails) {
    c_cfg_inifile file(nullptr, 0, 0, 1, CFG_DS_DIR_INI, 0, 0, '\0');
    EXPECT_EQ(file.full_filename(), nullptr);
    errno = 0;
    EXPECT_EQ(file.open(), 0u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(file.open_read_only(), 0u);
    EXPECT_EQ(file.open_retry(3, 0), 0u);
    EXPECT_EQ(file.set_filename(nullptr, 0, 0, CFG_DS_DIR_INI), 0u);
    EXPECT_EQ(file.set_filename("app.ini", 0, 0, CFG_DS_DIR_INI), 1u);
    EXPECT_STREQ(file.full_filename(), "app.ini");
}

// Each test gets a fresh temporary folder holding app.ini with the single section a. dir is
// declared before path, so the folder exists when write_file runs.
class IniFileOpen : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.write_file("app.ini", "[a]\nk=1\n\n");
};

// The read-only open and close come first, so the checks show open_truncate emptying both the file
// and the cache of an object that already had the file open.
TEST_F(IniFileOpen, OpenTruncateLeavesAnEmptyFileAndAnEmptyCache) {
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    file.close();
    ASSERT_EQ(file.open_truncate(), 1u);
    EXPECT_EQ(file.section_count(), 0u);
    EXPECT_EQ(take_names(file.list_sections()), Names{});
    file.close();
    EXPECT_EQ(read_file(path), "");
}

TEST_F(IniFileOpen, OpenNoCreateOfAMissingFileFailsAndCreatesNothing) {
    IniFileProbe file(dir.file("missing.ini"));
    // The stubbed sleep keeps the two-attempt retry below from pausing a real second.
    ScopedOverride no_sleep(posix_syscalls.sleep, &sleep_recorded);
    errno = 0;
    EXPECT_EQ(file.open_no_create(), 0u);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(file.open_no_create_retry(2), 0u);
    // access failing with F_OK shows that neither call created the file.
    EXPECT_EQ(::access(dir.file("missing.ini").c_str(), F_OK), -1);
}

TEST_F(IniFileOpen, TheLockOfOpenKeepsOutAnotherProcesssLockingOpensButNotAReader) {
    ForkedHolder holder([&] {
        // Static, so the object outlives the lambda and keeps its descriptor and lock until the
        // holder is released. A local object would be closed on return by its destructor.
        static c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
        return file.open() ? 0 : 1;
    });
    ASSERT_TRUE(holder.ready());
    sleeps_seen.clear();
    ScopedOverride no_sleep(posix_syscalls.sleep, &sleep_recorded);
    IniFileProbe file(path);
    errno = 0;
    // Both attempts fail because the lock stays taken. EAGAIN is the error left by the last
    // attempt.
    EXPECT_EQ(file.open_retry(2, 0), 0u);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(file.open_read_only_retry(1, 0), 0u);
    // The unchanged text checked next shows the refused truncating open cut nothing.
    EXPECT_EQ(file.open_truncate_retry(1), 0u);
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n");
    // A plain read-only open is not kept out by the holder's lock, and it reads section a.
    ASSERT_EQ(file.open_read_only(), 1u);
    EXPECT_EQ(take_names(file.list_sections()), Names{"a"});
    file.close();
    holder.release();
    // Once the holder lets go, a single attempt takes the lock.
    EXPECT_EQ(file.open_retry(1, 0), 1u);
}

TEST_F(IniFileOpen, RetryingOpensMakeTheirAttemptsOneSecondApart) {
    // The folder named missing does not exist, so even a creating open fails with ENOENT on every
    // attempt.
    const std::string missing = dir.file("missing/app.ini");
    // attempts is both the number of opens expected and one more than the pauses expected.
    // open_retry(0, 0) makes no open and leaves EINVAL. A second argument of 1 stops at the first
    // ENOENT, while open_no_create_retry has no such stop and uses all three tries.
    const struct {
        const char* what;
        std::function<unsigned char(c_cfg_inifile_base&)> open;
        int attempts;
    } cases[] = {
        {"no tries", [](c_cfg_inifile_base& f) { return f.open_retry(0, 0); }, 0},
        {"three tries", [](c_cfg_inifile_base& f) { return f.open_retry(3, 0); }, 3},
        {"stopping when missing", [](c_cfg_inifile_base& f) { return f.open_retry(3, 1); }, 1},
        {"read-only stopping when missing", [](c_cfg_inifile_base& f) { return f.open_read_only_retry(3, 1); }, 1},
        {"no create, no early stop", [](c_cfg_inifile_base& f) { return f.open_no_create_retry(3); }, 3},
        {"truncate", [](c_cfg_inifile_base& f) { return f.open_truncate_retry(2); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniFileProbe file(missing);
        // Reset for each case, since these globals outlive every iteration.
        counted_path = missing;
        opens_seen = 0;
        sleeps_seen.clear();
        ScopedOverride count_opens(posix_syscalls.openat, &openat_counted);
        ScopedOverride no_sleep(posix_syscalls.sleep, &sleep_recorded);
        errno = 0;
        EXPECT_EQ(c.open(file), 0u);
        EXPECT_EQ(errno, c.attempts == 0 ? EINVAL : ENOENT);
        EXPECT_EQ(opens_seen, c.attempts);
        // Expects attempts - 1 pauses of 1 second each: 3 attempts give {1, 1}, and 0 or 1 attempt
        // gives none.
        EXPECT_EQ(sleeps_seen, std::vector<unsigned>(c.attempts > 1 ? c.attempts - 1 : 0, 1u));
    }
}

TEST_F(IniFileOpen, OpenTruncateRetrySucceedsAtTheFirstAttemptAndEmptiesTheFile) {
    IniFileProbe file(path);
    sleeps_seen.clear();
    ScopedOverride no_sleep(posix_syscalls.sleep, &sleep_recorded);
    // Success at the first of three allowed attempts leaves no pause. The cache is then empty, and
    // close leaves the file empty.
    EXPECT_EQ(file.open_truncate_retry(3), 1u);
    EXPECT_TRUE(sleeps_seen.empty());
    EXPECT_EQ(file.section_count(), 0u);
    file.close();
    EXPECT_EQ(read_file(path), "");
}

// The holder's lock is in place, yet open with explicit flags reads the file. openex with 0x10
// fails with EAGAIN against that same lock.
TEST_F(IniFileOpen, OpenWithFlagsAndOpenexLeaveLockingToTheCaller) {
    ForkedHolder holder([&] {
        static c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
        return file.open() ? 0 : 1;
    });
    ASSERT_TRUE(holder.ready());
    IniFileProbe file(path);
    ASSERT_EQ(file.open(O_RDWR), 1u);
    EXPECT_EQ(take_names(file.list_sections()), Names{"a"});
    file.close();
    errno = 0;
    EXPECT_EQ(file.openex(O_RDWR, 0x10), 0u);
    EXPECT_EQ(errno, EAGAIN);
}

TEST_F(IniFileOpen, AWriteOnlyOpenWritesAFileWithoutTextButNeverOverTextItCannotRead) {
    // A write-only descriptor cannot read what is already in the file. A missing or empty file
    // takes the section. A file with text makes the write fail with EIO and keeps its text.
    const struct {
        const char* what;
        const char* text;  // nullptr: no file
        int error;         // the write's; 0: it writes
        const char* left;
    } cases[] = {
        {"a new file", nullptr, 0, "[s]\nk=v\n\n"},
        {"an empty file", "", 0, "[s]\nk=v\n\n"},
        {"a file with text", "[a]\nk=1\n\n", EIO, "[a]\nk=1\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string write_only = dir.file("write-only.ini");
        ::unlink(write_only.c_str());
        if (c.text != nullptr) dir.write_file("write-only.ini", c.text);
        IniFileProbe file(write_only);
        ASSERT_EQ(file.open(O_WRONLY | O_CREAT), 1u);
        errno = 0;
        // Expects 1 when the row's error is 0, and 0 when the row expects the write to fail.
        EXPECT_EQ(file.write_section(make_test_section("s", {{"k", "v"}}).get()), c.error == 0 ? 1u : 0u);
        if (c.error != 0) {
            EXPECT_EQ(errno, c.error);
        }
        file.close();
        EXPECT_EQ(read_file(write_only), c.left);
    }
}

// The object with the fallback flag on a file that may be read but not opened
// read-write; the user data folder under a home of the test's own.
class IniFileFallback : public IniFileOpen {
protected:
    // Clears the locale and location variables and points HOME into the temporary folder, so the
    // user data folder belongs to this test. refused_path is set in the body, after every member,
    // refuse included, is built.
    IniFileFallback() {
        env.clear_locale_and_locations();
        env.set("HOME", home);
        file.set_fallback_to_user_data();
        refused_path = path;
    }

    EnvGuard env;
    std::string home = dir.make_dir("home");
    // Where the fallback is expected to place its copy of app.ini.
    std::string copy = home + "/.korvane17/app.ini";
    IniFileProbe file{path};
    // For the whole test, any open of path for writing fails with EACCES, whether by name or
    // through a /proc descriptor link.
    ScopedOverride<decltype(posix_syscalls.openat)> refuse{posix_syscalls.openat, &openat_refusing_writes};
};

TEST_F(IniFileFallback, AFileThatCannotBeWrittenIsCopiedIntoTheUserDataFolder) {
    // The open succeeds by switching to the copy. full_filename now names the copy, the copy holds
    // the original text, and the later write lands there while path keeps its text.
    ASSERT_EQ(file.open(), 1u);
    EXPECT_EQ(std::string(file.full_filename()), copy);
    EXPECT_EQ(read_file(copy), "[a]\nk=1\n\n");
    ASSERT_EQ(file.write_section(make_test_section("b", {{"x", "1"}}).get()), 1u);
    file.close();
    EXPECT_EQ(read_file(copy), "[a]\nk=1\n\n[b]\nx=1\n\n");
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n");
}

TEST_F(IniFileFallback, TheFileWinsOverAnOlderCopy) {
    // An older copy with other sections is replaced by the file's text when the fallback opens.
    dir.write_file("home/.korvane17/app.ini", "[mine]\nk=2\n\n[more]\n\n");
    ASSERT_EQ(file.open(), 1u);
    EXPECT_EQ(take_names(file.list_sections()), Names{"a"});
    file.close();
    EXPECT_EQ(read_file(copy), "[a]\nk=1\n\n");
}

// Fails every fallocate call as a full disk does.
int fallocate_without_space(int, off_t, off_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(IniFileFallback, ACopyThatCannotBeWrittenFailsTheOpenAndKeepsItsText) {
    dir.write_file("home/.korvane17/app.ini", "[old]\n");
    // With fallocate failing, the copy cannot be written. The open returns 0 with ENOSPC and holds
    // no descriptor. The hooks were still taken and given in turn, and the old copy's text is
    // untouched.
    ScopedOverride full_disk(posix_syscalls.fallocate, &fallocate_without_space);
    errno = 0;
    EXPECT_EQ(file.open(), 0u);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(file.descriptor(), -1);
    EXPECT_FALSE(file.hook_misuse);
    EXPECT_EQ(read_file(copy), "[old]\n");
}

TEST_F(IniFileOpen, WithoutTheFallbackAFileThatCannotBeWrittenFailsToOpen) {
    IniFileProbe file(path);
    // The same refusal without the fallback flag: open fails with EACCES and the name stays path.
    refused_path = path;
    ScopedOverride refuse(posix_syscalls.openat, &openat_refusing_writes);
    errno = 0;
    EXPECT_EQ(file.open(), 0u);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(std::string(file.full_filename()), path);
}

TEST_F(IniFileOpen, DestructionClosesTheFileWithoutTruncatingIt) {
    // Kept outside the object's scope so the descriptor can be checked after the destructor ran.
    int fd = -1;
    {
        IniFileProbe file(path);
        ASSERT_EQ(file.open(), 1u);
        ASSERT_EQ(file.write_section(make_test_section("b", {}).get()), 1u);
        fd = file.descriptor();
        // Bytes appended through the same descriptor after the object's write. They must survive
        // the close done by destruction.
        ASSERT_EQ(::write(fd, "tail", 4), 4);
    }
    // F_GETFD returning -1 means the descriptor is no longer open, so the destructor closed it.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n[b]\n\ntail");
}

// Counts each ftruncate made through the seam, then truncates for real.
int truncations_seen = 0;
int ftruncate_counted(int fd, off_t length) {
    ++truncations_seen;
    return ::ftruncate(fd, length);
}

TEST_F(IniFileOpen, CloseLeavesTheFileAndItsTimeAsTheRewriteLeftThem) {
    // The file's stamp stays, so no object's cache is read again for nothing.
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    ASSERT_EQ(file.write_section(make_test_section("b", {}).get()), 1u);
    // The stamp right after the rewrite, to compare with the one taken after close.
    struct stat rewritten {};
    ASSERT_EQ(::stat(path.c_str(), &rewritten), 0);
    ::usleep(20000);  // past the next tick of the file system's clock
    // Reset just before close, so only truncations made by close are counted.
    truncations_seen = 0;
    {
        ScopedOverride counting(posix_syscalls.ftruncate, &ftruncate_counted);
        file.close();
    }
    // No ftruncate call and an unchanged stamp, despite the pause, show that close neither cuts
    // the file nor touches its times.
    EXPECT_EQ(truncations_seen, 0);
    struct stat closed {};
    ASSERT_EQ(::stat(path.c_str(), &closed), 0);
    EXPECT_EQ(closed.st_mtim.tv_sec, rewritten.st_mtim.tv_sec);
    EXPECT_EQ(closed.st_mtim.tv_nsec, rewritten.st_mtim.tv_nsec);
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n[b]\n\n");

    // Bytes that reached the file after the rewrite are not the object's to cut.
    ASSERT_EQ(file.open(), 1u);
    ASSERT_EQ(file.write_section(make_test_section("c", {}).get()), 1u);
    // Appended after the object's rewrite, these bytes are not in its cache, and close must leave
    // them.
    ASSERT_EQ(::write(file.descriptor(), "tail", 4), 4);
    file.close();
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n[b]\n\n[c]\n\ntail");
}

}  // namespace
