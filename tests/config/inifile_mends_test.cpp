// The INI file object where it must not lose or damage data: the lock before
// the read, no truncation of a file it did not rewrite, the new file built
// before the old one is touched, no change through a read-only object, no
// second open, and changes within one second seen.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "allocation_failure.h"
#include "config/envelope/inicrypt.h"
#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "ini_test_identity.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"
#include "support/wait_watch.h"

namespace {

using Names = std::vector<std::string>;

// Replaces posix_syscalls.write in the failing-write case: it sets errno to ENOSPC and returns -1,
// and write_section must pass that errno on unchanged.
ssize_t write_fails_enospc(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

// Returns 0 bytes without setting errno, so the object must give up with an errno of its own; the
// test expects EIO rather than a retry loop.
ssize_t write_takes_nothing(int, const void*, size_t) { return 0; }

// Sets the file's modification time to the given second and nanosecond.
void set_modification_time(const std::string& path, time_t seconds, long nanoseconds) {
    // The first entry is the access time, left as it is by UTIME_OMIT; the second sets only the
    // modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Where this process's lockf tells a child holding the lock that it begins
// to wait for it (a pipe's write end; -1: no child to tell).
int tell_holder_fd = -1;

// This process's lockf: before a wait for the lock it notes the wait and
// tells the child holding the lock, then waits.
int lockf_telling_the_wait(int fd, int function, off_t size) {
    // Only F_LOCK blocks, so only it counts as beginning to wait; other functions pass straight to
    // lockf.
    if (function == F_LOCK) {
        WaitWatch::note(&tell_holder_fd);
        const char byte = 1;
        // This byte ends the read loop in write_child_section. The (void)! form discards a result
        // the compiler would otherwise warn about.
        if (tell_holder_fd >= 0) (void)!::write(tell_holder_fd, &byte, 1);
    }
    // The real lockf still runs, so the wait is genuine and ends only when the child's close
    // releases the lock.
    return ::lockf(fd, function, size);
}

// In a child: opens path, tells the parent, holds the lock until the parent
// waits for it (a byte on waits_read), then writes the section [child] k=c
// and closes. Returns the child's exit status.
int write_child_section(const std::string& path, int waits_read, int waits_write, const std::function<void()>& ready) {
    ::alarm(30);  // a parent that never waits fails the test, not hangs it
    ::close(waits_write);
    // The child opens, and so holds the lock, before ready() lets the parent go on, so the
    // parent's open has to wait.
    c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
    if (!file.open()) return 10;
    ready();
    char byte;
    // The read is retried when a signal interrupts it; otherwise it returns once the parent's
    // lockf sends a byte.
    while (::read(waits_read, &byte, 1) < 0 && errno == EINTR) {
    }
    // The child writes while it still holds the lock, so its section is on disk before the parent
    // can read. Exit codes 10 and 11 tell which step failed.
    if (!file.write_section(make_test_section("child", {{"k", "c"}}).get())) return 11;
    file.close();
    return 0;
}

// A child holding the lock (write_child_section) that writes once this
// process begins to wait for the lock, through open, while the object lives.
class ChildWritingOnceWaitedFor {
public:
    // Members are initialized in declaration order: the pipe exists before child_ is built, and
    // the lockf override is installed only after child_.
    explicit ChildWritingOnceWaitedFor(const std::string& path)
        : pipe_(make_pipe()),
          child_([&](const std::function<void()>& ready) {
              return write_child_section(path, pipe_.read_end, pipe_.write_end, ready);
          }),
          telling_(posix_syscalls.lockf, &lockf_telling_the_wait) {
        tell_holder_fd = pipe_.write_end;
    }
    // Clearing tell_holder_fd before the closes keeps a later lockf from writing to a closed or
    // reused descriptor.
    ~ChildWritingOnceWaitedFor() {
        tell_holder_fd = -1;
        ::close(pipe_.read_end);
        ::close(pipe_.write_end);
    }

    bool ready() const { return child_.ready(); }
    int wait() { return child_.wait(); }

private:
    struct Pipe {
        int read_end;
        int write_end;
    };
    static Pipe make_pipe() {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        return {ends[0], ends[1]};
    }

    Pipe pipe_;
    ForkedChild child_;
    ScopedOverride<int (*)(int, int, off_t)> telling_;
};

class IniFileMends : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir, so it is initialized once dir exists; each test starts from the single
    // section [a] with k=1.
    std::string path = dir.write_file("app.ini", "[a]\nk=1\n\n");
};

// The parent's open waits for the child, and the child writes [child] in the meantime. Because
// open reads only after it gets the lock, the parent's cache includes [child], and its rewrite
// keeps it ahead of [parent].
TEST_F(IniFileMends, OpenTakesTheLockBeforeItReadsSoAWaitingWriterLosesNoUpdate) {
    ChildWritingOnceWaitedFor writer(path);
    ASSERT_TRUE(writer.ready());
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    ASSERT_EQ(file.write_section(make_test_section("parent", {{"k", "p"}}).get()), 1u);
    file.close();
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n[child]\nk=c\n\n[parent]\nk=p\n\n");
}

TEST_F(IniFileMends, OpenTruncateEmptiesTheFileOnlyOnceItHoldsTheLock) {
    ForkedHolder holder([&] {
        // Static, so the object is not destroyed when the lambda returns and the file stays open
        // until the holder is released.
        static c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
        return file.open() ? 0 : 1;
    });
    ASSERT_TRUE(holder.ready());
    IniFileProbe file(path);
    unsigned char opened = 0;
    WaitWatch watch;
    // No child pipe is set here, so tell_holder_fd stays -1 and the wrapper only notes the wait.
    ScopedOverride noting(posix_syscalls.lockf, &lockf_telling_the_wait);
    std::thread truncating([&] { opened = file.open_truncate(); });
    // Once the thread has reached F_LOCK, the file must still have its old text: truncation may
    // only follow the lock.
    EXPECT_TRUE(watch.await(1, &tell_holder_fd));
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n");
    holder.release();
    truncating.join();
    EXPECT_EQ(opened, 1u);
    EXPECT_EQ(read_file(path), "");
    EXPECT_EQ(file.section_count(), 0u);
}

// The child's [child] section is written after open_truncate opened the file but before it got the
// lock, and it must still be emptied.
TEST_F(IniFileMends, OpenTruncateEmptiesWhatTheHolderWroteWhileItWaitedForTheLock) {
    // The file is empty when open_truncate opens it; the holder fills it
    // before letting go of the lock.
    dir.write_file("app.ini", "");
    ChildWritingOnceWaitedFor writer(path);
    ASSERT_TRUE(writer.ready());
    IniFileProbe file(path);
    ASSERT_EQ(file.open_truncate(), 1u);
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(file.section_count(), 0u);
    file.close();
    EXPECT_EQ(read_file(path), "");
}

TEST_F(IniFileMends, AnEncryptedFileOpenedAndClosedByAPlainObjectStaysByteIdentical) {
    const std::string original = read_file(golden_file_path("short_form.enc"));
    dir.write_file("app.ini", original);
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    SectionPtr settings(file.read_section("Settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->get_value("Path"), "/opt/korva");
    file.close();
    // The object made no change, so close must not rewrite the file, whatever its encoding.
    EXPECT_EQ(read_file(path), original);
}

TEST_F(IniFileMends, AFailedOrShortWriteAnswersZeroAndKeepsTheOldText) {
    const struct {
        const char* what;
        ssize_t (*write)(int, const void*, size_t);
        int expected_errno;
    } cases[] = {
        {"failing write", write_fails_enospc, ENOSPC},
        {"write that takes nothing", write_takes_nothing, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write_file("app.ini", "[a]\nk=1\n\n");
        IniFileProbe file(path);
        ASSERT_EQ(file.open(), 1u);
        {
            ScopedOverride failing(posix_syscalls.write, c.write);
            errno = 0;
            EXPECT_EQ(file.write_section(make_test_section("b", {{"x", "1"}}).get()), 0u);
            EXPECT_EQ(errno, c.expected_errno);
        }
        // After a failed write the cache is marked stale, so list_sections rereads the disk and
        // finds only [a], not the section that was never written.
        EXPECT_FALSE(file.cache_valid());
        EXPECT_EQ(take_names(file.list_sections()), Names{"a"});
        file.close();
        EXPECT_EQ(read_file(path), "[a]\nk=1\n\n");
    }
}

TEST_F(IniFileMends, EveryAllocationFailureOfAWriteLeavesTheFileAsItWas) {
    for (unsigned encrypt : {0u, 1u}) {
        // The number of allowed allocations rises from 0 until the write succeeds. Every earlier
        // count must fail through an allocation refusal and leave the text unchanged; the first
        // success ends the loop. Both the plain and the encrypting object are run.
        for (unsigned successes = 0;; ++successes) {
            SCOPED_TRACE(testing::Message() << "encrypt " << encrypt << ", after " << successes << " allocations");
            dir.write_file("app.ini", "[a]\nk=1\n\n");
            IniFileProbe file(path, 0, encrypt);
            ASSERT_EQ(file.open(), 1u);
            const SectionPtr section = make_test_section("b", {{"x", "1"}});
            unsigned char written;
            bool refused;
            {
                FailAfterAllocations limit(successes);
                written = file.write_section(section.get());
                // Read inside the block, while the limit is still in force.
                refused = limit.refused();
            }
            file.close();
            if (written == 0) {
                EXPECT_TRUE(refused);
                EXPECT_EQ(read_file(path), "[a]\nk=1\n\n");
                continue;
            }
            EXPECT_FALSE(refused);
            // A fresh object rereads the new file, which shows that the file built before the old
            // one was touched can be parsed.
            IniFileProbe reader(path);
            ASSERT_EQ(reader.open_read_only(), 1u);
            EXPECT_EQ(take_names(reader.list_sections()), (Names{"a", "b"}));
            break;
        }
    }
}

TEST_F(IniFileMends, SectionChangesThroughAReadOnlyObjectChangeNeitherCacheNorFile) {
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    errno = 0;
    EXPECT_EQ(file.write_section(make_test_section("a", {{"k", "2"}}).get()), 0u);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(file.delete_section("a"), 0u);
    EXPECT_EQ(errno, EBADF);
    SectionPtr section(file.read_section("a"));
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->get_value("k"), "1");
    file.close();
    EXPECT_EQ(read_file(path), "[a]\nk=1\n\n");
}

TEST_F(IniFileMends, AnOpenOnAnOpenObjectAnswersZeroAndKeepsItsDescriptor) {
    const struct {
        const char* what;
        std::function<unsigned char(c_cfg_inifile_base&)> open;
    } opens[] = {
        {"open", [](c_cfg_inifile_base& f) { return f.open(); }},
        {"open_read_only", [](c_cfg_inifile_base& f) { return f.open_read_only(); }},
        {"open_no_create", [](c_cfg_inifile_base& f) { return f.open_no_create(); }},
        {"open_truncate", [](c_cfg_inifile_base& f) { return f.open_truncate(); }},
        {"open(flags)", [](c_cfg_inifile_base& f) { return f.open(O_RDWR); }},
        {"openex", [](c_cfg_inifile_base& f) { return f.openex(O_RDWR, 0x10); }},
        {"open_retry", [](c_cfg_inifile_base& f) { return f.open_retry(1, 0); }},
        {"open_read_only_retry", [](c_cfg_inifile_base& f) { return f.open_read_only_retry(1, 0); }},
        {"open_no_create_retry", [](c_cfg_inifile_base& f) { return f.open_no_create_retry(1); }},
        {"open_truncate_retry", [](c_cfg_inifile_base& f) { return f.open_truncate_retry(1); }},
    };
    // Every pair of the ten openings is tried, 100 in all, including each opening after itself.
    for (const auto& first : opens) {
        for (const auto& second : opens) {
            SCOPED_TRACE(std::string(first.what) + " then " + second.what);
            dir.write_file("app.ini", "[a]\nk=1\n\n");
            IniFileProbe file(path);
            ASSERT_EQ(first.open(file), 1u);
            const int fd = file.descriptor();
            errno = 0;
            EXPECT_EQ(second.open(file), 0u);
            EXPECT_EQ(errno, EBUSY);
            EXPECT_EQ(file.descriptor(), fd);
            file.close();
            // F_GETFD fails on the saved number, which shows that close released the descriptor
            // the refused second open left in place.
            EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
        }
    }
}

// Both times fall in the same second and k=1 and k=2 have the same length, so only the
// nanoseconds, 100 against 200, show that the file changed.
TEST_F(IniFileMends, ARewriteWithinTheSameSecondIsSeenByItsNanoseconds) {
    set_modification_time(path, 1700000000, 100);
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    SectionPtr before(file.read_section("a"));
    EXPECT_STREQ(before->get_value("k"), "1");

    dir.write_file("app.ini", "[a]\nk=2\n\n");
    set_modification_time(path, 1700000000, 200);
    SectionPtr after(file.read_section("a"));
    EXPECT_STREQ(after->get_value("k"), "2");
}

TEST_F(IniFileMends, AFileThatCannotBeReadIsNeverWrittenOverFromTheEmptyCache) {
    // With this identity in place the bound file cannot be read, so open succeeds with no
    // sections.
    PresentedIdentity other_host(0x12345678 ^ 1, 1000);
    const std::string original = read_file(golden_file_path("bound_host_user.enc"));
    dir.write_file("app.ini", original);
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    EXPECT_EQ(take_names(file.list_sections()), Names{});
    errno = 0;
    EXPECT_EQ(file.write_section(make_test_section("b", {{"x", "1"}}).get()), 0u);
    // Both the section write and write_cache answer 0, so the empty cache never replaces the text
    // the object could not read.
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(file.write_cache(), 0u);
    file.close();
    EXPECT_EQ(read_file(path), original);
}

}  // namespace
