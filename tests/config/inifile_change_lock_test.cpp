// Every change of an INI file's bytes or length happens in its turn (the
// rewrite lock) and under its change lock, both held exclusively, and a
// writer that readers keep from it gives up within its bound, changing nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/change_lock.h"
#include "core/posix/posixio.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace change_lock_tests {
namespace {

// What the replacements of the seam's calls below share with the test.
ino_t ini_inode = 0;
int observer_fd = -1;  // another open of the INI file, from which the change lock is looked at
std::vector<std::string> changes_seen;
std::vector<std::string> changes_without_the_lock;
std::vector<std::string> changes_out_of_turn;  // made without the rewrite lock
bool fail_next_fsync = false;

bool is_ini_file(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && status.st_ino == ini_inode;
}

// True when some open of the file other than the observer's holds the byte
// at offset exclusively: an open-file-description lock (its pid is given as
// -1) within the two bytes of the change and rewrite locks (the kernel joins
// the two of one open file), not a record lock that runs over them.
bool byte_held_exclusively(int64_t offset) {
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    return ::fcntl(observer_fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_WRLCK && lock.l_pid == -1 &&
           lock.l_start >= FILE_LOCK_RANGE_END && lock.l_len >= 1 && lock.l_start + lock.l_len <= REWRITE_LOCK_AT + 1;
}

void note_change(int fd, const char* call) {
    if (!is_ini_file(fd)) return;
    changes_seen.push_back(call);
    if (!byte_held_exclusively(FILE_LOCK_RANGE_END)) changes_without_the_lock.push_back(call);
    if (!byte_held_exclusively(REWRITE_LOCK_AT)) changes_out_of_turn.push_back(call);
}

ssize_t write_noted(int fd, const void* bytes, size_t count) {
    note_change(fd, "write");
    return ::write(fd, bytes, count);
}
int ftruncate_noted(int fd, off_t length) {
    note_change(fd, "ftruncate");
    return ::ftruncate(fd, length);
}
int fallocate_noted(int fd, off_t offset, off_t length) {
    note_change(fd, "fallocate");
    const int error = ::posix_fallocate(fd, offset, length);
    return error == 0 ? 0 : (errno = error, -1);
}
// The INI file's first sync fails (when asked for), so that the rewrite is undone.
int fsync_failing_once(int fd) {
    if (fail_next_fsync && is_ini_file(fd)) {
        fail_next_fsync = false;
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// A change of the file, with what it leaves: the password, or "" for an emptied file.
struct Change {
    const char* what;
    bool stopped_rewrite_first;  // a rewrite to "changed" was stopped before its journal was removed
    std::function<bool(const std::string& path)> apply;
    const char* left;
};

bool write_password(const std::string& path, const char* password) {
    IniFileProbe file(path);
    return file.open() == 1 && file.write_section(make_test_section("secret", {{"password", password}}).get()) == 1;
}

const Change CHANGES[] = {
    {"a rewrite that makes the file longer", false,
     [](const std::string& path) { return write_password(path, "a much longer password"); },
     "[secret]\npassword=a much longer password\n\n"},
    {"a rewrite that makes it shorter", false, [](const std::string& path) { return write_password(path, "hunt"); },
     "[secret]\npassword=hunt\n\n"},
    {"a rewrite without room for a journal", false,
     [](const std::string& path) {
         ScopedOverride no_journal(posix_syscalls.openat, &openat_refusing_new_files);
         return write_password(path, "a much longer password");
     },
     "[secret]\npassword=a much longer password\n\n"},
    {"the undo of a rewrite whose sync failed", false,
     [](const std::string& path) {
         fail_next_fsync = true;
         return !write_password(path, "a much longer password") && !fail_next_fsync;
     },
     SECRET_TEXT},
    {"the roll-back of a stopped rewrite", true,
     [](const std::string& path) {
         IniFileProbe file(path);
         return file.open() == 1;
     },
     SECRET_TEXT},
    {"open_truncate", true, [](const std::string& path) { return IniFileProbe(path).open_truncate() == 1; }, ""},
    {"open_truncate_retry", false,
     [](const std::string& path) { return IniFileProbe(path).open_truncate_retry(1) == 1; }, ""},
    {"openex with O_TRUNC", false,
     [](const std::string& path) { return IniFileProbe(path).openex(O_RDWR | O_TRUNC, 0x10) == 1; }, ""},
    {"_posix_sopen with O_TRUNC", false,
     [](const std::string& path) {
         const int fd = _posix_sopen(path.c_str(), O_RDWR | O_TRUNC, 0x10, 0);
         return fd != -1 && _posix_close(fd) == 0;
     },
     ""},
};

class IniFileChangeLock : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("app.ini");

    void write_secret_file() {
        dir.write_file("app.ini", SECRET_TEXT);
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        ini_inode = status.st_ino;
    }
};

// True when a caller of File reaches a call of the file layer that changes
// the file's bytes or length (outside any turn or change lock).
template <typename File>
constexpr bool hands_out_changes_of_the_file =
    (requires(File & file) { file.cfg_write(nullptr, 0u); }) || (requires(File & file) { file.cfg_ftruncate(0u); }) ||
    (requires(File & file) { file.file_truncate(0); }) || (requires(File & file) { file.file_memcpy(0, 0, 0); }) ||
    (requires(File & file) { file.file_strcpy(0, 0); }) || std::is_convertible_v<File*, c_cfg_fileops*>;

static_assert(hands_out_changes_of_the_file<c_cfg_fileops>);
static_assert(!hands_out_changes_of_the_file<c_cfg_inifile>,
              "every change of the file goes through the object's calls");

TEST_F(IniFileChangeLock, EveryChangeOfTheFileHoldsItsRewriteAndChangeLocksExclusively) {
    for (const Change& change : CHANGES) {
        SCOPED_TRACE(change.what);
        write_secret_file();
        if (change.stopped_rewrite_first) rewrite_ended_before_journal_removal(path, "changed");
        changes_seen.clear();
        changes_without_the_lock.clear();
        changes_out_of_turn.clear();
        observer_fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_NE(observer_fd, -1);
        {
            ScopedOverride write(posix_syscalls.write, &write_noted);
            ScopedOverride ftruncate(posix_syscalls.ftruncate, &ftruncate_noted);
            ScopedOverride fallocate(posix_syscalls.fallocate, &fallocate_noted);
            ScopedOverride fsync(posix_syscalls.fsync, &fsync_failing_once);
            EXPECT_TRUE(change.apply(path));
        }
        ::close(observer_fd);
        EXPECT_FALSE(changes_seen.empty());
        EXPECT_EQ(changes_without_the_lock, std::vector<std::string>{});
        EXPECT_EQ(changes_out_of_turn, std::vector<std::string>{});
        EXPECT_EQ(read_file(path), change.left);
        EXPECT_FALSE(path_exists(path + "-journal"));
    }
}

TEST_F(IniFileChangeLock, AChangeThatAReaderKeepsFromTheFileGivesUpWithEagainChangingNothing) {
    const struct {
        const char* what;
        bool stopped_rewrite_first;
        std::function<unsigned char(IniFileProbe&)> change;
    } changes[] = {
        {"a rewrite", false,
         [](IniFileProbe& file) {
             return file.open() == 1 ? file.write_section(make_test_section("secret", {{"password", "x"}}).get()) : 2;
         }},
        {"the roll-back at a locking open", true, [](IniFileProbe& file) { return file.open(); }},
        {"an emptying open", false, [](IniFileProbe& file) { return file.open_truncate(); }},
    };
    for (const auto& [what, stopped_rewrite_first, change] : changes) {
        SCOPED_TRACE(what);
        write_secret_file();
        if (stopped_rewrite_first) rewrite_ended_before_journal_removal(path, "changed");
        const std::string before = read_file(path);
        // A reader in another process that holds the change lock and does not let go.
        ForkedHolder reader([&] {
            static const int fd = ::open(path.c_str(), O_RDONLY);
            static const ChangeLockHold reading(fd, e_change_lock::SHARED);
            return reading.held() ? 0 : 1;
        });
        ASSERT_TRUE(reader.ready());
        expect_change_gives_up_with_eagain(path, change);
        EXPECT_EQ(read_file(path), before);
        EXPECT_EQ(path_exists(path + "-journal"), stopped_rewrite_first);
        reader.release();
        expect_old_password_found(path);
    }
}

}  // namespace
}  // namespace change_lock_tests
