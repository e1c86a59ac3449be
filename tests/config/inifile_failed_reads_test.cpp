// An object whose read of the file's text fails (the system refuses the
// change lock, a running change keeps the reader out, the read itself fails):
// the call that read answers the read's error at once or within its bound,
// the cache it could not fill is read again later, and it is never written
// over the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/change_lock.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace failed_read_tests {
namespace {

using Names = std::vector<std::string>;

// What the replacements of the seam's calls below work with.
ino_t ini_inode = 0;
int pauses = 0;

bool is_ini_file(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && status.st_ino == ini_inode;
}

// Counts the pauses before another attempt at a lock; none sleeps.
int nanosleep_counted(const struct timespec*, struct timespec*) {
    ++pauses;
    return 0;
}

// The system has no lock left to give for the change lock.
int fcntl_refusing_the_change_lock(int fd, int command, struct flock* lock) {
    if (command == F_OFD_SETLK && lock->l_type != F_UNLCK && lock->l_start == FILE_LOCK_RANGE_END) {
        errno = ENOLCK;
        return -1;
    }
    return ::fcntl(fd, command, lock);
}

// Every read of the INI file fails.
ssize_t read_failing_on_the_ini_file(int fd, void* bytes, size_t count) {
    if (is_ini_file(fd)) {
        errno = EIO;
        return -1;
    }
    return ::read(fd, bytes, count);
}

// The INI file seems one byte longer after each read than it was measured
// before it: it changes under every read.
int fstat_growing_the_ini_file(int fd, struct stat* status) {
    const int result = ::fstat(fd, status);
    if (result == 0 && status->st_ino == ini_inode) ++status->st_size;
    return result;
}

// Another process's change, running: it holds the file's change lock and
// keeps no journal, until released.
std::unique_ptr<ForkedHolder> running_change(const std::string& path) {
    return std::make_unique<ForkedHolder>([&path] {
        static const int fd = ::open(path.c_str(), O_RDWR);
        static const ChangeLockHold changing(fd, e_change_lock::EXCLUSIVE);
        return changing.held() ? 0 : 1;
    });
}

// Writes section name with k=value through another object.
void write_through_another_object(const std::string& path, const char* name, const char* value) {
    IniFileProbe other(path);
    ASSERT_EQ(other.open(), 1u);
    ASSERT_EQ(other.write_section(make_test_section(name, {{"k", value}}).get()), 1u);
}

class IniFileFailedReads : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("app.ini");

    ~IniFileFailedReads() override { pauses = 0; }

    void write_ini_file(const std::string& text) {
        dir.write_file("app.ini", text);
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        ini_inode = status.st_ino;
    }
};

TEST_F(IniFileFailedReads, AReadKeptFromTheFileFailsWithTheLocksErrorAndTheCacheIsReadAgainLater) {
    // What keeps the read from the file's text: the system refuses the change
    // lock (no attempt is worth repeating), or another process's change holds
    // it (the reader tries again, then gives up).
    const struct {
        const char* what;
        decltype(posix_syscalls.fcntl_lock) lock_call;  // nullptr: the seam's own
        bool change_running;
        int error;
    } obstacles[] = {
        {"the system refuses the change lock", &fcntl_refusing_the_change_lock, false, ENOLCK},
        {"another process's change is running", nullptr, true, EAGAIN},
    };
    // The read: the open's, or a refresh's once the stamp moved (another object wrote [b]).
    for (const auto& obstacle : obstacles) {
        for (const bool refresh : {false, true}) {
            SCOPED_TRACE(std::string(obstacle.what) + (refresh ? ", a refresh's read" : ", the open's read"));
            write_ini_file("[a]\nk=1\n\n");
            IniFileProbe reader(path);
            if (refresh) {
                ASSERT_EQ(reader.open_read_only(), 1u);
                write_through_another_object(path, "b", "2");
            }
            std::unique_ptr<ForkedHolder> change;
            if (obstacle.change_running) {
                change = running_change(path);
                ASSERT_TRUE(change->ready());
            }
            pauses = 0;
            {
                ScopedOverride lock_call(posix_syscalls.fcntl_lock, obstacle.lock_call != nullptr
                                                                        ? obstacle.lock_call
                                                                        : posix_syscalls.fcntl_lock);
                ScopedOverride counted(posix_syscalls.nanosleep, &nanosleep_counted);
                if (refresh) {
                    EXPECT_EQ(SectionPtr(reader.read_section("a")), nullptr);
                } else {
                    errno = 0;
                    EXPECT_EQ(reader.open_read_only(), 0u);
                    EXPECT_EQ(errno, obstacle.error);
                    EXPECT_EQ(reader.descriptor(), -1);
                }
            }
            if (obstacle.change_running) {
                EXPECT_GT(pauses, 1);
            } else {
                EXPECT_EQ(pauses, 0) << "an error no attempt can mend ends the read at once";
            }
            EXPECT_FALSE(reader.cache_valid());
            change.reset();
            // The file's stamp has not moved since the failed read.
            if (!refresh) {
                ASSERT_EQ(reader.open_read_only(), 1u);
            }
            EXPECT_EQ(take_names(reader.list_sections()), refresh ? (Names{"a", "b"}) : Names{"a"});
        }
    }
}

TEST_F(IniFileFailedReads, ACacheThatARunningChangeKeptFromTheFileIsNeverWrittenOverIt) {
    // The object opened the file empty, so the size it knows is 0; another
    // process then committed [other], and a running change kept the object's
    // refresh from reading it.
    write_ini_file("");
    IniFileProbe file(path);
    ASSERT_EQ(file.open(O_RDWR), 1u);
    ASSERT_EQ(run_forked([&] {
                  IniFileProbe other(path);
                  return other.open() == 1 && other.write_section(make_test_section("other", {{"k", "o"}}).get()) == 1
                             ? 0
                             : 1;
              }),
              0);
    {
        std::unique_ptr<ForkedHolder> change = running_change(path);
        ASSERT_TRUE(change->ready());
        ScopedOverride counted(posix_syscalls.nanosleep, &nanosleep_counted);
        EXPECT_EQ(SectionPtr(file.read_section("other")), nullptr);
    }
    ASSERT_EQ(file.cache_section(make_test_section("mine", {{"k", "m"}}).get()), 1u);
    errno = 0;
    EXPECT_EQ(file.write_cache(), 0u);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(read_file(path), "[other]\nk=o\n\n");
    EXPECT_EQ(file.write_section(make_test_section("mine", {{"k", "m"}}).get()), 1u);
    EXPECT_EQ(read_file(path), "[other]\nk=o\n\n[mine]\nk=m\n\n");
}

TEST_F(IniFileFailedReads, AChangeWhoseReadFailsAnswersTheReadsErrorNotThatTheSectionIsMissing) {
    // A change kept from its turn answers EAGAIN likewise (inifile_writers_test.cpp).
    const struct {
        const char* what;
        decltype(posix_syscalls.read) read;    // nullptr: the seam's own
        decltype(posix_syscalls.fstat) fstat;  // nullptr: the seam's own
        int error;
    } failures[] = {
        {"the read fails", &read_failing_on_the_ini_file, nullptr, EIO},
        {"the file changes under every read", nullptr, &fstat_growing_the_ini_file, EAGAIN},
    };
    const struct {
        const char* what;
        std::function<unsigned char(IniFileProbe&)> change;
        const char* left;  // the file once the change is made
    } changes[] = {
        {"delete_section", [](IniFileProbe& file) { return file.delete_section("a"); }, "[b]\nk=2\n\n"},
        {"write_section", [](IniFileProbe& file) { return file.write_section(make_test_section("a", {}).get()); },
         "[b]\nk=2\n\n[a]\n\n"},
    };
    const std::string text = "[a]\nk=1\n\n[b]\nk=2\n\n";
    for (const auto& failure : failures) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(failure.what) + ", " + change.what);
            write_ini_file(text);
            IniFileProbe file(path);
            ASSERT_EQ(file.open(), 1u);
            {
                ScopedOverride read(posix_syscalls.read, failure.read != nullptr ? failure.read : posix_syscalls.read);
                ScopedOverride fstat(posix_syscalls.fstat,
                                     failure.fstat != nullptr ? failure.fstat : posix_syscalls.fstat);
                errno = 0;
                EXPECT_EQ(change.change(file), 0u);
                EXPECT_EQ(errno, failure.error);
            }
            EXPECT_EQ(read_file(path), text);
            EXPECT_FALSE(file.cache_valid()) << "the cache is to be read again";
            EXPECT_EQ(change.change(file), 1u);
            EXPECT_EQ(read_file(path), change.left);
        }
    }
}

}  // namespace
}  // namespace failed_read_tests
