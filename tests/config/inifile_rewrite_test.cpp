// The INI file object's rewrite is all or nothing: whatever stops it part-way
// (the file-size limit, a failing call, a killed process), whoever opens the
// file next finds exactly its old sections or exactly its new ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace {

// Each section's name and the value of its key "k", in file order.
using Snapshot = std::vector<std::pair<std::string, std::string>>;

// The text of sections s0000.. (count of them), each with k=<prefix><number>.
std::string ini_text(int count, const std::string& prefix) {
    std::string text;
    char name[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "s%04d", i);
        text += std::string("[") + name + "]\nk=" + prefix + (name + 1) + "\n\n";
    }
    return text;
}

Snapshot snapshot_of(int count, const std::string& prefix) {
    Snapshot sections;
    char name[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "s%04d", i);
        sections.emplace_back(name, prefix + (name + 1));
    }
    return sections;
}

Snapshot read_snapshot(IniFileProbe& file) {
    Snapshot sections;
    for (const std::string& name : take_names(file.list_sections())) {
        SectionPtr section(file.read_section(name.c_str()));
        const char* value = section == nullptr ? nullptr : section->get_value("k");
        sections.emplace_back(name, value == nullptr ? "(none)" : value);
    }
    return sections;
}

// "old", "new" or a short account of a third state, so that a failure names
// the state rather than printing hundreds of sections.
std::string verdict(const Snapshot& now, const Snapshot& old_sections, const Snapshot& new_sections) {
    if (now == old_sections) return "old";
    if (now == new_sections) return "new";
    return "neither (" + std::to_string(now.size()) + " sections)";
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// What the next readers find in path: one without the lock (which must take a
// stopped rewrite's journal for the file), then one with it (which undoes
// that rewrite). The two must agree, and no journal is left after the second.
Snapshot settled_snapshot(const std::string& path) {
    IniFileProbe reader(path);
    EXPECT_EQ(reader.open_read_only(), 1u);
    const Snapshot unlocked = read_snapshot(reader);
    reader.close();
    IniFileProbe writer(path);
    EXPECT_EQ(writer.open(), 1u);
    const Snapshot locked = read_snapshot(writer);
    writer.close();
    EXPECT_EQ(unlocked, locked);
    EXPECT_FALSE(exists(path + "-journal"));
    return locked;
}

// A change of the file: the operation and the sections it leaves.
struct Change {
    const char* what;
    std::function<unsigned char(IniFileProbe&)> apply;
    Snapshot after;
};

constexpr int SECTIONS = 200;
const std::string LONG_VALUE(300, 'n');

// The changes the tests make to a file of SECTIONS sections: one that makes
// it longer (a replaced section moves to the end) and one that makes it shorter.
std::vector<Change> changes() {
    Snapshot longer = snapshot_of(SECTIONS, "old");
    longer.erase(longer.begin() + 1);
    longer.emplace_back("s0001", LONG_VALUE);
    Snapshot shorter = snapshot_of(SECTIONS, "old");
    shorter.erase(shorter.begin() + 1);
    return {
        {"longer",
         [](IniFileProbe& file) {
             return file.write_section(make_test_section("s0001", {{"k", LONG_VALUE.c_str()}}).get());
         },
         longer},
        {"shorter", [](IniFileProbe& file) { return file.delete_section("s0001"); }, shorter},
    };
}

// Holds the soft file-size limit at bytes, with SIGXFSZ ignored so that a
// write past it fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, saved_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    void (*saved_handler_)(int) = SIG_DFL;
};

// Counts the calls through the seam that a rewrite makes, logs them ("fsync
// app.ini", "unlink app.ini-journal", "fsync (folder)": the last part of the
// name the descriptor was opened on) and stops the numbered one: it fails
// (errno EIO, ENOSPC for fallocate), or it ends the process before the call.
struct Stop {
    enum Kind { NONE, FAIL, KILL } kind = NONE;
    int at = -1;
    int calls = 0;
    int error = EIO;
    std::vector<std::string> log;

    bool now(const std::string& call, int fail_errno = EIO) {
        log.push_back(call);
        if (kind == NONE || calls++ != at) return false;
        if (kind == KILL) _exit(0);
        error = fail_errno;
        return true;
    }
};
Stop stop;

std::string last_part(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? path : slash + 1;
}

// "(folder)", or the last part of the name the file open on fd has now.
std::string name_of(int fd) {
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return "(folder)";
    char target[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (length < 0) return "?";
    target[length] = '\0';
    return last_part(target);
}

ssize_t stoppable_write(int fd, const void* bytes, size_t count) {
    return stop.now("write " + name_of(fd)) ? (errno = stop.error, -1) : ::write(fd, bytes, count);
}
off_t stoppable_lseek(int fd, off_t offset, int whence) {
    return stop.now("lseek " + name_of(fd)) ? (errno = stop.error, -1) : ::lseek(fd, offset, whence);
}
int stoppable_fsync(int fd) { return stop.now("fsync " + name_of(fd)) ? (errno = stop.error, -1) : ::fsync(fd); }
int stoppable_ftruncate(int fd, off_t length) {
    return stop.now("ftruncate " + name_of(fd)) ? (errno = stop.error, -1) : ::ftruncate(fd, length);
}
int stoppable_unlinkat(int dir_fd, const char* path, int flags) {
    return stop.now("unlink " + last_part(path)) ? (errno = stop.error, -1) : ::unlinkat(dir_fd, path, flags);
}
// The open's log entry: "open (folder)" for a folder, else "open <last part>"
// (of the file's name for an open through a descriptor's link in /proc).
bool open_stops(const char* path, int flags) {
    const std::string named = std::string(path).starts_with("/proc/self/fd/") ? name_of(std::atoi(path + 14))
                              : (flags & O_DIRECTORY) != 0                    ? std::string("(folder)")
                                                                              : last_part(path);
    return stop.now("open " + named);
}
int stoppable_open(const char* path, int flags, mode_t mode) {
    return open_stops(path, flags) ? (errno = stop.error, -1) : ::open(path, flags, mode);
}
int stoppable_openat(int dir_fd, const char* path, int flags, mode_t mode) {
    return open_stops(path, flags) ? (errno = stop.error, -1) : ::openat(dir_fd, path, flags, mode);
}
ssize_t stoppable_fgetxattr(int fd, const char* name, void* value, size_t size) {
    return stop.now("getxattr " + name_of(fd)) ? (errno = stop.error, -1) : ::fgetxattr(fd, name, value, size);
}
int stoppable_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return stop.now("setxattr " + name_of(fd)) ? (errno = stop.error, -1) : ::fsetxattr(fd, name, value, size, flags);
}
int stoppable_fremovexattr(int fd, const char* name) {
    return stop.now("removexattr " + name_of(fd)) ? (errno = stop.error, -1) : ::fremovexattr(fd, name);
}
int stoppable_fallocate(int fd, off_t offset, off_t length) {
    if (stop.now("fallocate " + name_of(fd), ENOSPC)) return errno = stop.error, -1;
    const int error = ::posix_fallocate(fd, offset, length);
    return error == 0 ? 0 : (errno = error, -1);
}

// Routes the calls a rewrite makes through stop for the life of the guard.
class StoppableCalls {
public:
    StoppableCalls(Stop::Kind kind, int at) {
        stop = Stop{};
        stop.kind = kind;
        stop.at = at;
    }
    ~StoppableCalls() { stop = Stop{}; }
    StoppableCalls(const StoppableCalls&) = delete;
    StoppableCalls& operator=(const StoppableCalls&) = delete;
    int calls() const { return stop.calls; }
    std::vector<std::string> log() const { return stop.log; }

private:
    ScopedOverride<decltype(posix_syscalls.write)> write_{posix_syscalls.write, stoppable_write};
    ScopedOverride<decltype(posix_syscalls.lseek)> lseek_{posix_syscalls.lseek, stoppable_lseek};
    ScopedOverride<decltype(posix_syscalls.fsync)> fsync_{posix_syscalls.fsync, stoppable_fsync};
    ScopedOverride<decltype(posix_syscalls.ftruncate)> ftruncate_{posix_syscalls.ftruncate, stoppable_ftruncate};
    ScopedOverride<decltype(posix_syscalls.unlinkat)> unlinkat_{posix_syscalls.unlinkat, stoppable_unlinkat};
    ScopedOverride<decltype(posix_syscalls.open)> open_{posix_syscalls.open, stoppable_open};
    ScopedOverride<decltype(posix_syscalls.openat)> openat_{posix_syscalls.openat, stoppable_openat};
    ScopedOverride<decltype(posix_syscalls.fallocate)> fallocate_{posix_syscalls.fallocate, stoppable_fallocate};
    ScopedOverride<decltype(posix_syscalls.fgetxattr)> fgetxattr_{posix_syscalls.fgetxattr, stoppable_fgetxattr};
    ScopedOverride<decltype(posix_syscalls.fsetxattr)> fsetxattr_{posix_syscalls.fsetxattr, stoppable_fsetxattr};
    ScopedOverride<decltype(posix_syscalls.fremovexattr)> fremovexattr_{posix_syscalls.fremovexattr,
                                                                        stoppable_fremovexattr};
};

class IniFileRewrite : public ::testing::Test {
protected:
    TempDir dir;
    const std::string old_text = ini_text(SECTIONS, "old");
    const Snapshot old_sections = snapshot_of(SECTIONS, "old");
    std::string path = dir.file("app.ini");

    void write_old_file() { dir.write_file("app.ini", old_text); }

    // Applies the change to a fresh copy of the old file under the file-size
    // limit; the change's answer and errno.
    std::pair<unsigned char, int> apply_under_limit(const Change& change, rlim_t limit) {
        write_old_file();
        IniFileProbe file(path);
        EXPECT_EQ(file.open(), 1u);
        FileSizeLimit held(limit);
        errno = 0;
        const unsigned char answer = change.apply(file);
        return {answer, errno};
    }

    // The calls through the seam that the change makes when nothing stops
    // it, as Stop logs them.
    std::vector<std::string> log_of(const Change& change) {
        write_old_file();
        IniFileProbe file(path);
        EXPECT_EQ(file.open(), 1u);
        StoppableCalls counting(Stop::FAIL, -1);  // counts, and stops nothing: at is -1
        EXPECT_EQ(change.apply(file), 1u);
        return counting.log();
    }
    int calls_of(const Change& change) { return static_cast<int>(log_of(change).size()); }

    // Leaves the journal of the change's rewrite ended just before the
    // journal was to be made invalid and removed: complete, beside the file's
    // new text. The rewrite seeks in its journal only to make it invalid.
    void end_before_journal_removal(const Change& change) {
        const std::vector<std::string> log = log_of(change);
        const int at = static_cast<int>(std::find(log.begin(), log.end(), "lseek app.ini-journal") - log.begin());
        ASSERT_LT(at, static_cast<int>(log.size()));
        ASSERT_EQ(apply_ending_before(change, at), 0);
        ASSERT_TRUE(exists(path + "-journal"));
    }

    // The bytes of the file and of its journal (and the journal's mode), as a
    // stopped rewrite left them, to put back before each of several tries.
    struct LeftOnDisk {
        std::string file;
        bool journal_made = false;
        std::string journal;
        mode_t journal_mode = 0;
    };

    LeftOnDisk left_on_disk() const {
        LeftOnDisk left;
        left.file = read_file(path);
        struct stat status;
        left.journal_made = ::lstat((path + "-journal").c_str(), &status) == 0;
        if (left.journal_made) {
            left.journal = read_file(path + "-journal");
            left.journal_mode = status.st_mode & 07777;
        }
        return left;
    }

    // Puts back what left_on_disk saw: the file's bytes in the same file (its
    // inode and birth time, which the journal records, stay), the journal anew.
    void put_back(const LeftOnDisk& left) const {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_NE(fd, -1);
        ASSERT_EQ(::write(fd, left.file.data(), left.file.size()), static_cast<ssize_t>(left.file.size()));
        ::close(fd);
        const std::string journal = path + "-journal";
        ASSERT_TRUE(::unlink(journal.c_str()) == 0 || errno == ENOENT);
        if (!left.journal_made) return;
        const int journal_fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_NE(journal_fd, -1);
        ASSERT_EQ(::write(journal_fd, left.journal.data(), left.journal.size()),
                  static_cast<ssize_t>(left.journal.size()));
        ASSERT_EQ(::fchmod(journal_fd, left.journal_mode), 0);
        ::close(journal_fd);
    }

    // Applies the change to a fresh copy of the old file in a child that
    // ends just before call at; the child's status (0 when it ended there).
    int apply_ending_before(const Change& change, int at) {
        write_old_file();
        return run_forked([&] {
            IniFileProbe file(path);
            if (file.open() != 1) return 10;
            StoppableCalls ending(Stop::KILL, at);
            return change.apply(file) == 1 ? 0 : 11;
        });
    }
};

TEST_F(IniFileRewrite, TheFileSizeLimitAtAnyLengthLeavesTheOldOrTheNewSections) {
    for (const Change& change : changes()) {
        std::vector<rlim_t> limits;
        const rlim_t longest = old_text.size() + LONG_VALUE.size() + 64;
        for (rlim_t limit = 0; limit <= longest; limit += 97)
            limits.push_back(limit);
        for (rlim_t edge : {old_text.size() - 1, old_text.size(), old_text.size() + 23, old_text.size() + 24})
            limits.push_back(edge);
        for (rlim_t limit : limits) {
            SCOPED_TRACE(testing::Message() << change.what << ", limit " << limit);
            const auto [answer, error] = apply_under_limit(change, limit);
            if (answer == 0) {
                EXPECT_EQ(error, EFBIG);
                EXPECT_TRUE(read_file(path) == old_text);
            }
            EXPECT_EQ(verdict(settled_snapshot(path), old_sections, change.after), answer == 1 ? "new" : "old");
        }
    }
}

TEST_F(IniFileRewrite, AFileAboveTheSizeLimitCanLoseItsLastSection) {
    // 3800 bytes under a limit of 3000: only the journal (87 bytes) is written.
    const Change last_removed = {"last removed", [](IniFileProbe& file) { return file.delete_section("s0199"); },
                                 Snapshot(old_sections.begin(), old_sections.end() - 1)};
    const auto [answer, error] = apply_under_limit(last_removed, 3000);
    EXPECT_EQ(answer, 1u) << strerrorname_np(error);
    EXPECT_EQ(read_file(path), old_text.substr(0, 3781));
}

TEST_F(IniFileRewrite, GrowingToExactlyTheSizeLimitSucceedsAndOneByteMoreGivesEfbig) {
    // The longer change: section s0001 (19 bytes) moves to the end with a
    // value of 300 bytes (312 bytes): 3800 - 19 + 312 = 4093 bytes.
    const Change longer = changes()[0];
    auto [answer, error] = apply_under_limit(longer, 4093);
    EXPECT_EQ(answer, 1u) << strerrorname_np(error);
    EXPECT_EQ(read_file(path).size(), 4093u);
    std::tie(answer, error) = apply_under_limit(longer, 4092);
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(error, EFBIG);
    EXPECT_TRUE(read_file(path) == old_text);
    EXPECT_FALSE(exists(path + "-journal"));
}

// The calls of log on one line, for a failure's trace.
std::string listed(const std::vector<std::string>& log) {
    std::string line;
    for (const std::string& call : log)
        line += call + "; ";
    return line;
}

// The position of the first entry of log equal to call at or after from; log.size() when none.
size_t position_of(const std::vector<std::string>& log, const std::string& call, size_t from = 0) {
    return static_cast<size_t>(std::find(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), call) -
                               log.begin());
}

// The position of the last entry of log equal to call; log.size() when none.
size_t last_position_of(const std::vector<std::string>& log, const std::string& call) {
    const auto found = std::find(log.rbegin(), log.rend(), call);
    return found == log.rend() ? log.size() : static_cast<size_t>(log.rend() - found) - 1;
}

// The position in log of the sync that makes the journal invalid on disk:
// the journal's first fsync after its first seek (the rewrite seeks in its
// journal only to make it invalid); log.size() when none.
size_t invalidation_synced(const std::vector<std::string>& log) {
    return position_of(log, "fsync app.ini-journal", position_of(log, "lseek app.ini-journal"));
}

TEST_F(IniFileRewrite, AFailingCallAtAnyStepLeavesTheOldSectionsAndAnswersZero) {
    for (const Change& change : changes()) {
        const std::vector<std::string> log = log_of(change);
        const int calls = static_cast<int>(log.size());
        ASSERT_GT(calls, 8);
        const size_t committed = invalidation_synced(log);
        ASSERT_LT(committed, log.size());
        for (int at = 0; at < calls; ++at) {
            SCOPED_TRACE(testing::Message() << change.what << ", call " << at << " of " << calls
                                            << " fails: " << log[static_cast<size_t>(at)]);
            write_old_file();
            IniFileProbe file(path);
            ASSERT_EQ(file.open(), 1u);
            unsigned char answer;
            {
                StoppableCalls failing(Stop::FAIL, at);
                answer = change.apply(file);
            }
            file.close();
            // Once the journal is invalid on disk the new text stands: a
            // failing removal of its name or sync of its folder answers 1, and
            // only a name that could not be removed is left (which reads as
            // cut short). Any earlier failure answers 0 and leaves no journal,
            // not even a partial one.
            // Before that, only the sync of the folder that takes the new
            // journal may fail without failing the rewrite.
            if (at > static_cast<int>(committed)) {
                EXPECT_EQ(answer, 1u);
                EXPECT_EQ(exists(path + "-journal"), log[static_cast<size_t>(at)] == "unlink app.ini-journal");
            } else {
                if (!log[static_cast<size_t>(at)].ends_with("(folder)")) {
                    EXPECT_EQ(answer, 0u);
                }
                EXPECT_FALSE(exists(path + "-journal"));
                if (answer == 0) {
                    EXPECT_TRUE(read_file(path) == old_text);
                }
            }
            EXPECT_EQ(verdict(settled_snapshot(path), old_sections, change.after), answer == 1 ? "new" : "old");
        }
    }
}

TEST_F(IniFileRewrite, TheRewriteSyncsTheJournalAndItsFolderBeforeTheFileAndTheFileBeforeTheJournalIsMadeInvalid) {
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.what);
        const std::vector<std::string> log = log_of(change);
        SCOPED_TRACE(listed(log));
        const size_t journal_synced = position_of(log, "fsync app.ini-journal");
        const size_t folder_synced = position_of(log, "fsync (folder)", journal_synced);
        const size_t first_write = position_of(log, "write app.ini");
        const size_t last_write = last_position_of(log, "write app.ini");
        const size_t file_synced = position_of(log, "fsync app.ini", last_write);
        const size_t invalidated = position_of(log, "write app.ini-journal", file_synced);
        const size_t removed = position_of(log, "unlink app.ini-journal");
        EXPECT_LT(position_of(log, "write app.ini-journal"), journal_synced);
        EXPECT_LT(journal_synced, folder_synced);
        EXPECT_LT(folder_synced, first_write);
        EXPECT_LT(file_synced, invalidated);
        EXPECT_LT(invalidated, invalidation_synced(log));
        EXPECT_LT(invalidation_synced(log), removed);
        EXPECT_LT(removed, log.size());
    }
}

TEST_F(IniFileRewrite, TheRollBackSyncsTheFileBeforeTheJournalIsMadeInvalidAndItBeforeItGoes) {
    end_before_journal_removal(changes()[1]);
    IniFileProbe writer(path);
    std::vector<std::string> log;
    {
        StoppableCalls logging(Stop::FAIL, -1);
        ASSERT_EQ(writer.open(), 1u);
        log = logging.log();
    }
    SCOPED_TRACE(listed(log));
    EXPECT_EQ(read_snapshot(writer), old_sections);
    const size_t last_write = last_position_of(log, "write app.ini");
    const size_t file_synced = position_of(log, "fsync app.ini", last_write);
    const size_t reopened = position_of(log, "open app.ini-journal", file_synced);
    const size_t removed = position_of(log, "unlink app.ini-journal");
    EXPECT_LT(last_write, log.size());
    EXPECT_LT(file_synced, reopened);
    EXPECT_LT(reopened, invalidation_synced(log));
    EXPECT_LT(invalidation_synced(log), removed);
    EXPECT_LT(removed, log.size());
}

// The bytes of the journal as they stood when its name was removed.
std::string journal_at_removal;

int unlink_keeping_the_journal(int dir_fd, const char* path, int flags) {
    if (std::string(path).ends_with("-journal"))
        journal_at_removal = read_file("/proc/self/fd/" + std::to_string(dir_fd) + "/" + path);
    return stoppable_unlinkat(dir_fd, path, flags);
}

TEST_F(IniFileRewrite, AJournalBroughtBackByAPowerLossAfterTheRewriteAnsweredNeverUndoesIt) {
    // The folder's sync after the journal's removal fails, so a power loss
    // may bring the name back with the bytes the journal had on disk.
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.what);
        const std::vector<std::string> log = log_of(change);
        const size_t removed = position_of(log, "unlink app.ini-journal");
        ASSERT_LT(removed, log.size());
        write_old_file();
        IniFileProbe file(path);
        ASSERT_EQ(file.open(), 1u);
        journal_at_removal.clear();
        {
            StoppableCalls failing(Stop::FAIL, static_cast<int>(position_of(log, "fsync (folder)", removed)));
            ScopedOverride<decltype(posix_syscalls.unlinkat)> keeping(posix_syscalls.unlinkat,
                                                                      unlink_keeping_the_journal);
            ASSERT_EQ(change.apply(file), 1u);
        }
        file.close();
        ASSERT_FALSE(journal_at_removal.empty());
        dir.write_file("app.ini-journal", journal_at_removal);
        EXPECT_EQ(verdict(settled_snapshot(path), old_sections, change.after), "new");
    }
}

TEST_F(IniFileRewrite, AProcessEndedBeforeAnyStepLeavesTheOldOrTheNewSections) {
    for (const Change& change : changes()) {
        const int calls = calls_of(change);
        for (int at = 0; at <= calls; ++at) {
            SCOPED_TRACE(testing::Message() << change.what << ", ended before call " << at << " of " << calls);
            ASSERT_EQ(apply_ending_before(change, at), 0);
            const std::string found = verdict(settled_snapshot(path), old_sections, change.after);
            EXPECT_TRUE(found == "old" || found == "new") << found;
            if (at == calls) {
                EXPECT_EQ(found, "new");
            }
        }
    }
}

TEST_F(IniFileRewrite, AWriteThroughAnotherHardLinkAfterAStoppedRewriteIsNeverUndone) {
    // app.ini and other/b.ini are one file. A rewrite through app.ini ends
    // before each of its calls; then a writer through b.ini, which does not
    // look beside app.ini, adds a section over whatever app.ini holds. The
    // next writer through app.ini must keep that section: the journal beside
    // app.ini no longer fits the file.
    const std::string other = dir.make_dir("other") + "/b.ini";
    for (const Change& change : changes()) {
        const int calls = calls_of(change);
        for (int at = 0; at <= calls; ++at) {
            SCOPED_TRACE(testing::Message() << change.what << ", ended before call " << at << " of " << calls);
            ASSERT_EQ(apply_ending_before(change, at), 0);
            ::unlink(other.c_str());
            ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
            IniFileProbe through_other(other);
            ASSERT_EQ(through_other.open(), 1u);
            ASSERT_EQ(through_other.write_section(make_test_section("via_b", {{"k", "b"}}).get()), 1u);
            through_other.close();
            const std::string written = read_file(other);

            IniFileProbe writer(path);
            ASSERT_EQ(writer.open(), 1u);
            SectionPtr via_b(writer.read_section("via_b"));
            EXPECT_NE(via_b, nullptr);
            writer.close();
            EXPECT_TRUE(read_file(path) == written);
            EXPECT_FALSE(exists(path + "-journal"));
        }
    }
}

// The descriptor whose writes fail with EIO while the guard of a test holds it.
int failing_descriptor = -1;

ssize_t write_fails_on_failing_descriptor(int fd, const void* bytes, size_t count) {
    if (fd == failing_descriptor) return errno = EIO, -1;
    return ::write(fd, bytes, count);
}

TEST_F(IniFileRewrite, AStoppedRewriteIsUndoneBeforeTheNextRewriteSavesItsOwnJournal) {
    // A writer that holds no lock finds a rewrite stopped part-way; its own
    // rewrite then fails. The file must come back as it was before the stopped
    // rewrite, not as the part-written text.
    const Change shorter = changes()[1];
    const int calls = calls_of(shorter);
    for (int at = 0; at <= calls; ++at) {
        SCOPED_TRACE(testing::Message() << "first rewrite ended before call " << at << " of " << calls);
        ASSERT_EQ(apply_ending_before(shorter, at), 0);
        IniFileProbe reader(path);
        ASSERT_EQ(reader.open_read_only(), 1u);
        const Snapshot before = read_snapshot(reader);
        reader.close();

        IniFileProbe unlocked(path);
        ASSERT_EQ(unlocked.open(O_RDWR), 1u);
        failing_descriptor = unlocked.descriptor();
        {
            ScopedOverride failing(posix_syscalls.write, &write_fails_on_failing_descriptor);
            EXPECT_EQ(unlocked.write_section(make_test_section("extra", {{"k", "x"}}).get()), 0u);
        }
        failing_descriptor = -1;
        unlocked.close();
        EXPECT_EQ(verdict(settled_snapshot(path), before, {}), "old");
    }
}

TEST_F(IniFileRewrite, AnOpenThatEmptiesTheFileDropsAStoppedRewritesJournal) {
    // The journal holds the old text beside the new one: writing it back
    // would leave that old text in the emptied file.
    const std::vector<std::pair<const char*, std::function<unsigned char(IniFileProbe&)>>> emptying_opens = {
        {"open_truncate", [](IniFileProbe& file) { return file.open_truncate(); }},
        {"open_truncate_retry", [](IniFileProbe& file) { return file.open_truncate_retry(1); }},
        {"openex with O_TRUNC", [](IniFileProbe& file) { return file.openex(O_RDWR | O_TRUNC, 0x10); }},
        {"openex write-only with O_TRUNC",
         [](IniFileProbe& file) { return file.openex(O_WRONLY | O_CREAT | O_TRUNC, 0x10); }},
    };
    for (const auto& [what, empty] : emptying_opens) {
        SCOPED_TRACE(what);
        end_before_journal_removal(changes()[1]);
        IniFileProbe emptying(path);
        ASSERT_EQ(empty(emptying), 1u);
        EXPECT_EQ(emptying.section_count(), 0u);
        emptying.close();
        EXPECT_FALSE(exists(path + "-journal"));
        EXPECT_EQ(read_file(path), "");
    }
}

TEST_F(IniFileRewrite, AnOpenThatEmptiesTheFileEndedAtAnyStepLeavesTheOldTheNewOrNoSections) {
    // A rewrite ended before each of its calls leaves the file old, new or
    // torn, with its journal; then an emptying open ends before each of its
    // calls. Whatever the two left, the next readers find the sections before
    // the rewrite, after it, or none; never a torn file.
    const Change shorter = changes()[1];
    const int calls = calls_of(shorter);
    for (const bool retrying : {false, true}) {
        for (int at = 0; at <= calls; ++at) {
            ASSERT_EQ(apply_ending_before(shorter, at), 0);
            const LeftOnDisk stopped_rewrite = left_on_disk();
            for (int emptying_at = 0;; ++emptying_at) {
                SCOPED_TRACE(testing::Message()
                             << (retrying ? "open_truncate_retry" : "open_truncate") << " ended before call "
                             << emptying_at << ", after a rewrite ended before call " << at);
                put_back(stopped_rewrite);
                const int status = run_forked([&] {
                    IniFileProbe emptying(path);
                    StoppableCalls ending(Stop::KILL, emptying_at);
                    if ((retrying ? emptying.open_truncate_retry(1) : emptying.open_truncate()) != 1) return 10;
                    return ending.calls() <= emptying_at ? 20 : 0;  // 20: done before the call to end at
                });
                ASSERT_TRUE(status == 0 || status == 20) << status;
                const Snapshot found = settled_snapshot(path);
                if (!found.empty()) {
                    const std::string state = verdict(found, old_sections, shorter.after);
                    EXPECT_TRUE(state == "old" || state == "new") << state;
                }
                if (status == 20) {
                    EXPECT_TRUE(found.empty());
                    break;
                }
            }
        }
    }
}

TEST_F(IniFileRewrite, AWriterKilledAtRandomMomentsLeavesOneOfItsTwoVersions) {
    // Every rewrite toggles the last section between a short and a long value.
    // Each write reads and parses the whole file before its short rewrite, so
    // a kill at any moment rarely lands inside one: every other trial waits to
    // see the journal first, then kills at once or a few microseconds later.
    constexpr int TRIALS = 200;
    const std::string long_flip(2000, 'x');
    const std::string base = ini_text(1000, "v");
    const std::string short_version = base + "[flip]\nk=0\n\n";
    const std::string long_version = base + "[flip]\nk=" + long_flip + "\n\n";
    std::vector<std::string> names;
    for (const auto& [name, value] : snapshot_of(1000, "v"))
        names.push_back(name);
    names.push_back("flip");
    std::mt19937 random(20261216);
    int ended_mid_rewrite = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        dir.write_file("app.ini", short_version);
        ForkedChild writer([&](const std::function<void()>& ready) {
            IniFileProbe file(path);
            if (file.open() != 1) return 10;
            ready();
            for (bool longer = true;; longer = !longer) {
                const char* value = longer ? long_flip.c_str() : "0";
                if (file.write_section(make_test_section("flip", {{"k", value}}).get()) != 1) return 11;
            }
        });
        ASSERT_TRUE(writer.ready());
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 10000));
        if (trial % 2 == 1) {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!exists(path + "-journal"))
                ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "no rewrite began";
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 50));
        }
        writer.kill(SIGKILL);
        ASSERT_EQ(writer.wait(), 128 + SIGKILL);
        if (exists(path + "-journal")) ++ended_mid_rewrite;

        // A reader without the lock, then the next writer, which settles the file.
        IniFileProbe reader(path);
        ASSERT_EQ(reader.open_read_only(), 1u);
        EXPECT_TRUE(take_names(reader.list_sections()) == names);
        SectionPtr flip(reader.read_section("flip"));
        ASSERT_NE(flip, nullptr);
        const std::string seen = flip->get_value("k");
        IniFileProbe next(path);
        ASSERT_EQ(next.open(), 1u);
        next.close();
        const std::string text = read_file(path);
        EXPECT_TRUE(text == short_version || text == long_version) << text.size() << " bytes";
        EXPECT_EQ(seen == "0", text == short_version);
        EXPECT_FALSE(exists(path + "-journal"));
    }
    // The kills must have found rewrites in progress, or the test shows nothing.
    EXPECT_GT(ended_mid_rewrite, TRIALS / 10) << ended_mid_rewrite;
}

// Refuses to make a journal, as a folder that takes no new file does.
int open_refusing_new_journals(int dir_fd, const char* name, int flags, mode_t mode) {
    const std::string text = name;
    if (text.ends_with("-journal") && (flags & O_CREAT)) return errno = EACCES, -1;
    return ::openat(dir_fd, name, flags, mode);
}

TEST_F(IniFileRewrite, WithoutRoomForAJournalAFullDiskOrSizeLimitStillLosesNothing) {
    ScopedOverride<decltype(posix_syscalls.openat)> no_journal(posix_syscalls.openat, &open_refusing_new_journals);
    for (const Change& change : changes()) {
        // Below both lengths, between them, and no limit.
        const rlim_t limits[] = {old_text.size() / 2, old_text.size() + 10, RLIM_INFINITY};
        for (rlim_t limit : limits) {
            SCOPED_TRACE(testing::Message() << change.what << ", limit " << limit);
            const auto [answer, error] = apply_under_limit(change, limit);
            EXPECT_FALSE(exists(path + "-journal"));
            // The rewrite reaches the longer of the old and the new length.
            const bool shrinks = change.after.size() < old_sections.size();
            const bool fits = limit == RLIM_INFINITY || (shrinks && limit >= old_text.size());
            if (fits) {
                EXPECT_EQ(answer, 1u);
            } else {
                EXPECT_EQ(answer, 0u);
                EXPECT_EQ(error, EFBIG);
                EXPECT_TRUE(read_file(path) == old_text);
            }
            IniFileProbe reader(path);
            ASSERT_EQ(reader.open_read_only(), 1u);
            EXPECT_EQ(verdict(read_snapshot(reader), old_sections, change.after), fits ? "new" : "old");
        }
    }
}

TEST_F(IniFileRewrite, AJournalCutShortOrWithAFlippedByteIsNeverApplied) {
    // A complete journal, then the file and journal as they stood when the
    // journal was being written (the file not yet touched), and beside the
    // new text the complete journal with one byte of its saved text flipped.
    const Change shorter = changes()[1];
    end_before_journal_removal(shorter);
    const std::string journal = read_file(path + "-journal");
    const std::string new_text = read_file(path);
    ASSERT_GT(journal.size(), 100u);
    for (size_t cut :
         {size_t{0}, size_t{5}, size_t{39}, size_t{40}, size_t{41}, journal.size() - 8, journal.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "journal cut to " << cut << " of " << journal.size() << " bytes");
        write_old_file();
        dir.write_file("app.ini-journal", journal.substr(0, cut));
        EXPECT_EQ(verdict(settled_snapshot(path), old_sections, shorter.after), "old");
        EXPECT_EQ(read_file(path), old_text);
    }
    for (size_t flipped : {size_t{45}, journal.size() / 2, journal.size() - 9}) {
        SCOPED_TRACE(testing::Message() << "byte " << flipped << " flipped");
        std::string damaged = journal;
        damaged[flipped] = static_cast<char>(damaged[flipped] ^ 0x20);
        dir.write_file("app.ini", new_text);
        dir.write_file("app.ini-journal", damaged);
        EXPECT_EQ(verdict(settled_snapshot(path), old_sections, shorter.after), "new");
    }
}

TEST_F(IniFileRewrite, TheJournalOfAnEmptyFileEmptiesItAgain) {
    // The journal of an empty file holds a header and no bytes: it still
    // undoes the part-written text.
    const auto write_new = [](IniFileProbe& file) {
        return file.write_section(make_test_section("s0001", {{"k", "new"}}).get());
    };
    int calls = 0;
    {
        dir.write_file("app.ini", "");
        IniFileProbe file(path);
        ASSERT_EQ(file.open(), 1u);
        StoppableCalls counting(Stop::FAIL, -1);
        ASSERT_EQ(write_new(file), 1u);
        calls = counting.calls();
    }
    const auto rewrite_empty = [&](int end_at) {
        dir.write_file("app.ini", "");
        return run_forked([&] {
            IniFileProbe file(path);
            if (file.open() != 1) return 10;
            StoppableCalls ending(Stop::KILL, end_at);
            return write_new(file) == 1 ? 0 : 11;
        });
    };
    ASSERT_GT(calls, 5);
    for (int at = 0; at < calls; ++at) {
        SCOPED_TRACE(testing::Message() << "ended before call " << at << " of " << calls);
        ASSERT_EQ(rewrite_empty(at), 0);
        const Snapshot found = settled_snapshot(path);
        EXPECT_TRUE(found.empty() || found == (Snapshot{{"s0001", "new"}})) << found.size() << " sections";
        if (found.empty()) {
            EXPECT_EQ(read_file(path), "");
        }
    }
}

// The errno with which opening the journal fails while a test holds the guard.
int journal_open_error = 0;

int open_fails_on_journal(int dir_fd, const char* path, int flags, mode_t mode) {
    const std::string name = path;
    if (name.ends_with("-journal")) return errno = journal_open_error, -1;
    return ::openat(dir_fd, path, flags, mode);
}

TEST_F(IniFileRewrite, AJournalThatCannotBeOpenedIsNotTakenForNoJournal) {
    for (const int error : {EMFILE, EACCES, EIO}) {
        SCOPED_TRACE(testing::Message() << "the journal's open fails with " << strerrorname_np(error));
        end_before_journal_removal(changes()[1]);
        const std::string journal = read_file(path + "-journal");
        journal_open_error = error;
        {
            ScopedOverride<decltype(posix_syscalls.openat)> failing(posix_syscalls.openat, &open_fails_on_journal);
            expect_opens_fail(path, error);
            // A writer without the lock must not save the part-written text
            // over the journal either.
            IniFileProbe unlocked(path);
            if (unlocked.open(O_RDWR) == 1) {
                EXPECT_EQ(unlocked.write_section(make_test_section("extra", {{"k", "x"}}).get()), 0u);
            }
        }
        EXPECT_TRUE(read_file(path + "-journal") == journal);
        EXPECT_EQ(verdict(settled_snapshot(path), old_sections, changes()[1].after), "old");
    }
}

// A fallocate that grows the file to one byte short of what it was asked
// and then finds the disk full.
int fallocate_short_then_full(int fd, off_t offset, off_t length) {
    struct stat status;
    if (::fstat(fd, &status) != 0) return -1;
    if (offset + length - 1 > status.st_size && ::ftruncate(fd, offset + length - 1) != 0) return -1;
    errno = ENOSPC;
    return -1;
}

TEST_F(IniFileRewrite, WithoutAJournalAFullDiskFoundByTheReservationLeavesTheFileAsItWas) {
    ScopedOverride<decltype(posix_syscalls.openat)> no_journal(posix_syscalls.openat, &open_refusing_new_journals);
    ScopedOverride<decltype(posix_syscalls.fallocate)> full(posix_syscalls.fallocate, &fallocate_short_then_full);
    write_old_file();
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    errno = 0;
    EXPECT_EQ(changes()[0].apply(file), 0u);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(read_file(path) == old_text) << read_file(path).size() << " bytes";
}

// The reservations asked for, as (offset, length); each finds the disk full.
std::vector<std::pair<off_t, off_t>> reservations;
int fallocate_recorded_on_a_full_disk(int, off_t offset, off_t length) {
    reservations.emplace_back(offset, length);
    errno = ENOSPC;
    return -1;
}

TEST_F(IniFileRewrite, ATextOneByteLongerReservesThatByteBeforeAnyIsWritten) {
    // "[a]\nk=1\n\n" is 9 bytes long.
    const struct {
        const char* what;
        const char* value;
        std::vector<std::pair<off_t, off_t>> asked;
        const char* left;
    } cases[] = {
        {"one byte longer", "12", {{9, 1}}, "[a]\nk=1\n\n"},
        {"as long", "2", {}, "[a]\nk=2\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write_file("app.ini", "[a]\nk=1\n\n");
        IniFileProbe file(path);
        ASSERT_EQ(file.open(), 1u);
        reservations.clear();
        unsigned char answer = 0;
        int error = 0;
        {
            ScopedOverride full(posix_syscalls.fallocate, &fallocate_recorded_on_a_full_disk);
            errno = 0;
            answer = file.write_section(make_test_section("a", {{"k", c.value}}).get());
            error = errno;
        }
        EXPECT_EQ(reservations, c.asked);
        EXPECT_EQ(answer, c.asked.empty() ? 1u : 0u);
        if (!c.asked.empty()) {
            EXPECT_EQ(error, ENOSPC);
        }
        file.close();
        EXPECT_EQ(read_file(path), c.left);
        EXPECT_FALSE(exists(path + "-journal"));
    }
}

// Bytes written through the seam, by the last part of the file's name.
std::map<std::string, size_t> bytes_written;

ssize_t write_counted_by_name(int fd, const void* bytes, size_t count) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written > 0) bytes_written[name_of(fd)] += static_cast<size_t>(written);
    return written;
}

TEST_F(IniFileRewrite, OnlyTheBytesFromTheFirstChangeOnAreSavedAndWritten) {
    // The last of 200 sections of 19 bytes ("[s0199]\nk=old0199\n\n", at
    // 3781) is replaced by "[s0199]\nk=x\n\n" (the first change at 3791,
    // the new length 3794), then removed (the new length 3781, nothing new).
    // The journal: its 64-byte header, a 4-byte checksum per piece of the new
    // bytes, the saved bytes, its 4-byte checksum, and the 8 bytes that make
    // it invalid before its name goes.
    const struct {
        const char* what;
        std::function<unsigned char(IniFileProbe&)> change;
        size_t file_bytes;
        size_t journal_bytes;
    } last_section_changes[] = {
        {"replaced",
         [](IniFileProbe& file) {
             return file.write_section(make_test_section("s0199", {{"k", "x"}}).get());
         },
         3, 64 + 4 + 9 + 4 + 8},
        {"removed", [](IniFileProbe& file) { return file.delete_section("s0199"); }, 0, 64 + 0 + 19 + 4 + 8},
    };
    for (const auto& [what, change, file_bytes, journal_bytes] : last_section_changes) {
        SCOPED_TRACE(what);
        write_old_file();
        IniFileProbe file(path);
        ASSERT_EQ(file.open(), 1u);
        bytes_written.clear();
        {
            ScopedOverride<decltype(posix_syscalls.write)> counting(posix_syscalls.write, &write_counted_by_name);
            ASSERT_EQ(change(file), 1u);
        }
        EXPECT_EQ(bytes_written["app.ini"], file_bytes);
        EXPECT_EQ(bytes_written["app.ini-journal"], journal_bytes);
    }
}

TEST_F(IniFileRewrite, AnEncryptedRewriteByASecondObjectOfTheProcessSurvivesTheFirstObjectsClose) {
    dir.write_file("app.ini", "[a]\nk=1\n\n");
    IniFileProbe plain(path);
    IniFileProbe encrypting(path, 0, 1);
    ASSERT_EQ(plain.open(), 1u);
    ASSERT_EQ(encrypting.open(), 1u);  // record locks do not exclude a process from itself
    ASSERT_EQ(plain.write_section(make_test_section("a", {{"k", "2"}}).get()), 1u);  // a plain rewrite
    // The second object reads the first one's rewrite again before its own.
    ASSERT_EQ(encrypting.write_section(make_test_section("b", {{"k", "3"}}).get()), 1u);
    EXPECT_EQ(read_snapshot(plain), (Snapshot{{"a", "2"}, {"b", "3"}}));
    plain.close();
    encrypting.close();
    IniFileProbe reader(path);
    ASSERT_EQ(reader.open_read_only(), 1u);
    EXPECT_EQ(read_snapshot(reader), (Snapshot{{"a", "2"}, {"b", "3"}}));
}

TEST_F(IniFileRewrite, AJournalLeftAfterTheObjectOpenedIsUndoneBeforeItsNextRewriteSavesItsOwn) {
    // An object that holds no lock opens the file; then another process's
    // rewrite stops with its journal complete. The object's next rewrite
    // puts the old text back first, then makes its own change over it.
    write_old_file();
    IniFileProbe file(path);
    ASSERT_EQ(file.open(O_RDWR), 1u);
    end_before_journal_removal(changes()[1]);
    errno = 0;
    EXPECT_EQ(file.write_section(make_test_section("extra", {{"k", "x"}}).get()), 1u) << std::strerror(errno);
    file.close();
    Snapshot expected = old_sections;
    expected.emplace_back("extra", "x");
    EXPECT_TRUE(settled_snapshot(path) == expected);
    EXPECT_TRUE(read_file(path) == old_text + "[extra]\nk=x\n\n");
}

}  // namespace
