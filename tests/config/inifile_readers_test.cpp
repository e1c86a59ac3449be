// Readers beside a rewrite in another process: whatever moment a read of the
// file's text meets, the reader holds a text some writer committed, the old
// or the new, never a mix, and an open never fails for it; modification and
// change times that stand still (as before Linux 6.13, within one tick of the
// clock) change nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "half_way_writer.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace reader_tests {
namespace {

// Two texts of one length; a rewrite of the first to the second changes both
// sections, so a text that is half one and half the other is neither.
constexpr char OLD_TEXT[] = "[a]\nk=old-a\n\n[b]\nk=old-b\n\n";
constexpr char NEW_TEXT[] = "[a]\nk=new-a\n\n[b]\nk=new-b\n\n";
const std::string OLD_SEEN = "a=old-a b=old-b";
const std::string NEW_SEEN = "a=new-a b=new-b";

// Rewrites the file open in file to the text whose values start with prefix
// ("old" or "new"), keeping the order of its sections.
bool rewrite_to(IniFileProbe& file, const std::string& prefix) {
    const std::string a = prefix + "-a";
    const std::string b = prefix + "-b";
    return file.cache_section(make_test_section("a", {{"k", a.c_str()}}).get()) == 1 &&
           file.cache_section(make_test_section("b", {{"k", b.c_str()}}).get()) == 1 && file.write_cache() == 1;
}

// The sections in the reader's cache with their values of k, as
// "a=old-a b=old-b", read without refresh.
std::string cached_text(IniFileProbe& reader) {
    std::string seen;
    for (const std::string& name : take_names(reader.list_sections_from_cache())) {
        const std::unique_ptr<c_cfg_section_iter> at(reader.find_section_in_cache(name.c_str()));
        const char* value = at == nullptr ? nullptr : at->node->section->get_value("k");
        seen += (seen.empty() ? "" : " ") + name + "=" + (value == nullptr ? "(none)" : value);
    }
    return seen;
}

// What the replacements of the seam's calls below work with: they are plain
// functions, so their state is here.
std::atomic<time_t> frozen_time{1700000000};
std::function<void()> at_first_read;
std::function<void()> at_pause;

// Every fstat gives every file the same modification and change time, frozen_time.
int fstat_with_frozen_times(int fd, struct stat* status) {
    const int result = ::fstat(fd, status);
    if (result == 0) status->st_mtim = status->st_ctim = {frozen_time.load(), 0};
    return result;
}

// In a writer: the first lock it is refused is reported with 'L' (a reader
// holds the file's change lock).
bool refusal_reported = false;
int fcntl_reporting_a_refused_lock(int fd, int command, struct flock* lock) {
    const int result = ::fcntl(fd, command, lock);
    if (result == -1 && !refusal_reported) {
        refusal_reported = true;
        talk->tell('L');
    }
    return result;
}

int sync_nothing(int) { return 0; }

// In a reader: its first read of the INI file runs at_first_read first.
ssize_t read_running_at_first_read(int fd, void* bytes, size_t count) {
    if (at_first_read && is_ini_file(fd)) {
        const std::function<void()> run = std::move(at_first_read);
        at_first_read = nullptr;
        run();
    }
    return ::read(fd, bytes, count);
}

// In a reader: each pause before another try at the change lock runs at_pause instead.
int nanosleep_running_at_pause(const struct timespec*, struct timespec*) {
    at_pause();
    return 0;
}

class IniFileReaders : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("app.ini");

    ~IniFileReaders() override {
        talk = nullptr;
        at_first_read = nullptr;
        at_pause = nullptr;
    }

    void write_ini_file(const std::string& text) {
        dir.write_file("app.ini", text);
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        ini_inode = status.st_ino;
    }

    // Starts a writer in a child that opens the file with its lock, signals
    // that it holds it, and runs rewrite with its first write to the file
    // stopped half way (see write_stopping_half_way) and no syncs. The test
    // talks with it through *talk.
    std::unique_ptr<ForkedChild> start_writer(const std::function<bool(IniFileProbe&)>& rewrite) {
        channel_ = std::make_unique<Talk>();
        talk = channel_.get();
        auto writer = std::make_unique<ForkedChild>([&](const std::function<void()>& ready) {
            talk->become_child();
            IniFileProbe file(path);
            if (file.open() != 1) return 10;
            ready();
            ScopedOverride stopping(posix_syscalls.write, &write_stopping_half_way);
            ScopedOverride no_fsync(posix_syscalls.fsync, &sync_nothing);
            ScopedOverride no_fdatasync(posix_syscalls.fdatasync, &sync_nothing);
            return rewrite(file) ? 0 : 11;
        });
        talk->become_parent();
        EXPECT_TRUE(writer->ready());
        return writer;
    }

private:
    std::unique_ptr<Talk> channel_;
};

TEST_F(IniFileReaders, AReadThatARewriteInAnotherProcessMeetsHoldsOneWholeTextWhileTheTimesStandStill) {
    // The rewrite starts at the reader's first read of the file, and stops
    // half way through its write, or at the change lock the reader holds.
    const struct {
        const char* what;
        bool refresh;  // the read of a refresh of an open reader's cache, not the open's
    } reads[] = {{"the open's read", false}, {"a refresh's read", true}};
    for (const auto& [what, refresh] : reads) {
        SCOPED_TRACE(what);
        write_ini_file(OLD_TEXT);
        ScopedOverride frozen(posix_syscalls.fstat, &fstat_with_frozen_times);
        const auto writer = start_writer([](IniFileProbe& file) {
            if (talk->hear() != 's') return false;
            ScopedOverride reporting(posix_syscalls.fcntl_lock, &fcntl_reporting_a_refused_lock);
            return rewrite_to(file, "new");
        });
        IniFileProbe reader(path);
        if (refresh) {
            ASSERT_EQ(reader.open_read_only(), 1u);
            ASSERT_EQ(cached_text(reader), OLD_SEEN);
            ++frozen_time;  // the file's times move once, so that the next refresh reads it
        }
        char heard = 0;
        at_first_read = [&] {
            talk->tell('s');
            heard = talk->hear();
        };
        {
            ScopedOverride starting(posix_syscalls.read, &read_running_at_first_read);
            if (refresh) {
                SectionPtr ignored(reader.read_section("a"));
            } else {
                ASSERT_EQ(reader.open_read_only(), 1u);
            }
        }
        EXPECT_TRUE(heard == 'W' || heard == 'L') << "the writer answered " << int{heard};
        const std::string seen = cached_text(reader);
        EXPECT_TRUE(seen == OLD_SEEN || seen == NEW_SEEN) << seen;
        talk->tell('g');
        EXPECT_EQ(writer->wait(), 0);
        EXPECT_EQ(read_file(path), NEW_TEXT);
    }
}

TEST_F(IniFileReaders, AnOpenBesideARewriteStoppedHalfWayGivesTheOldTextOrWaitsBoundedlyForTheNew) {
    const struct {
        const char* what;
        bool journal;           // the writer's folder takes its journal
        bool goes_on_at_pause;  // the reader's first pause lets the writer go on and end
        const char* seen;       // what the reader finds; nullptr: its open fails with EAGAIN
    } cases[] = {
        {"beside its journal", true, false, "a=old-a b=old-b"},
        {"without a journal, going on", false, true, "a=new-a b=new-b"},
        {"without a journal, never going on", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_ini_file(OLD_TEXT);
        const bool journal = c.journal;
        const auto writer = start_writer([journal](IniFileProbe& file) {
            ScopedOverride no_journal(posix_syscalls.openat,
                                      journal ? posix_syscalls.openat : &openat_refusing_new_files);
            return rewrite_to(file, "new");
        });
        ASSERT_EQ(talk->hear(), 'W');
        int pauses = 0;
        at_pause = [&] {
            if (++pauses > 1 || !c.goes_on_at_pause) return;
            talk->tell('g');
            EXPECT_EQ(writer->wait(), 0);
        };
        IniFileProbe reader(path);
        unsigned char opened;
        {
            ScopedOverride pausing(posix_syscalls.nanosleep, &nanosleep_running_at_pause);
            errno = 0;
            opened = reader.open_read_only();
        }
        if (c.seen != nullptr) {
            EXPECT_EQ(opened, 1u);
            EXPECT_EQ(cached_text(reader), c.seen);
        } else {
            EXPECT_EQ(opened, 0u);
            EXPECT_EQ(errno, EAGAIN);
            EXPECT_EQ(reader.descriptor(), -1);
            EXPECT_GT(pauses, 1);
        }
        talk->tell('g');
        EXPECT_EQ(writer->wait(), 0);
        EXPECT_EQ(read_file(path), NEW_TEXT);
    }
}

TEST_F(IniFileReaders, AReaderOfTheOldTextWhoseFileARewriteThenChangesBeforeTheJournalsOffsetReadsAgain) {
    // A rewrite of c's value is stopped half way, its journal complete; the
    // reader matches the journal. Before it reads the file's bytes before the
    // journal's offset, that rewrite ends, and another process rewrites the
    // file again: shorter than the offset, or with other bytes before it.
    constexpr char FIRST_TEXT[] = "[a]\nk=1\n\n[b]\nk=2\n\n[c]\nk=old-c\n\n";
    const struct {
        const char* what;
        std::function<bool(IniFileProbe&)> change;
        const char* seen;
    } later_rewrites[] = {
        {"cut below the offset",
         [](IniFileProbe& file) { return file.delete_section("b") && file.delete_section("c"); }, "a=1"},
        {"other bytes before the offset, same length",
         [](IniFileProbe& file) {
             return file.cache_section(make_test_section("a", {{"k", "9"}}).get()) && file.write_cache();
         },
         "b=2 c=new-c a=9"},
    };
    for (const auto& [what, change, seen] : later_rewrites) {
        SCOPED_TRACE(what);
        write_ini_file(FIRST_TEXT);
        const auto writer = start_writer([](IniFileProbe& file) {
            return file.write_section(make_test_section("c", {{"k", "new-c"}}).get());
        });
        ASSERT_EQ(talk->hear(), 'W');
        at_first_read = [&] {
            talk->tell('g');
            EXPECT_EQ(writer->wait(), 0);
            EXPECT_EQ(run_forked([&] {
                          IniFileProbe file(path);
                          return file.open() == 1 && change(file) ? 0 : 1;
                      }),
                      0);
        };
        IniFileProbe reader(path);
        {
            ScopedOverride rewritten_meanwhile(posix_syscalls.read, &read_running_at_first_read);
            ASSERT_EQ(reader.open_read_only(), 1u);
        }
        EXPECT_FALSE(at_first_read) << "the reader never read the file";
        EXPECT_EQ(cached_text(reader), seen);
    }
}

// In a child: opens path read-only and reads it through the cache again and
// again until deadline. Writes its counts (reads, texts neither old nor new,
// failed opens) to report_fd.
int read_until(const std::string& path, std::chrono::steady_clock::time_point deadline, int report_fd) {
    int counts[3] = {0, 0, 0};
    while (std::chrono::steady_clock::now() < deadline) {
        IniFileProbe reader(path);
        ++counts[0];
        if (reader.open_read_only() != 1) {
            ++counts[2];
            continue;
        }
        const std::string seen = cached_text(reader);
        if (seen != OLD_SEEN && seen != NEW_SEEN) ++counts[1];
    }
    return ::write(report_fd, counts, sizeof counts) == sizeof counts ? 0 : 1;
}

TEST(IniFileReadersStorm, ReadersOpeningBesideAWriterOfTwoSameLengthTextsNeverSeeAMixNorFail) {
    constexpr int READERS = 2;
    constexpr auto STORM = std::chrono::milliseconds(1500);
    TempDir dir;
    const std::string path = dir.write_file("app.ini", OLD_TEXT);
    int reports[2];
    ASSERT_EQ(::pipe2(reports, O_CLOEXEC), 0);
    const auto deadline = std::chrono::steady_clock::now() + STORM;
    std::vector<std::unique_ptr<ForkedChild>> children;
    children.push_back(std::make_unique<ForkedChild>([&](const std::function<void()>& ready) {
        ready();
        ScopedOverride no_fsync(posix_syscalls.fsync, &sync_nothing);
        ScopedOverride no_fdatasync(posix_syscalls.fdatasync, &sync_nothing);
        IniFileProbe writer(path);
        if (writer.open() != 1) return 10;
        for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round)
            if (!rewrite_to(writer, round % 2 == 0 ? "new" : "old")) return 11;
        return 0;
    }));
    for (int reader = 0; reader < READERS; ++reader) {
        children.push_back(std::make_unique<ForkedChild>([&](const std::function<void()>& ready) {
            ready();
            return read_until(path, deadline, reports[1]);
        }));
    }
    ::close(reports[1]);
    for (auto& child : children)
        EXPECT_EQ(child->wait(), 0);
    int reads = 0, torn = 0, failed = 0;
    int counts[3];
    while (::read(reports[0], counts, sizeof counts) == sizeof counts) {
        reads += counts[0];
        torn += counts[1];
        failed += counts[2];
    }
    ::close(reports[0]);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(failed, 0) << "of " << reads << " reads";
}

// A change of the same length made within one tick of the clock leaves the
// stamp as it was; an object whose cache holds the text before that change
// still builds on the change when it takes the lock or writes.
TEST(IniFileStaleCache, AnObjectThatOpensOrWritesBuildsOnAnotherObjectsChangeTheStampCannotShow) {
    TempDir dir;
    const std::string path = dir.write_file("app.ini", OLD_TEXT);
    ScopedOverride frozen(posix_syscalls.fstat, &fstat_with_frozen_times);
    IniFileProbe stale(path), other(path);

    ASSERT_EQ(stale.open(), 1);
    stale.close();
    ASSERT_EQ(other.open(), 1);
    ASSERT_TRUE(rewrite_to(other, "new"));
    other.close();
    ASSERT_EQ(stale.open(), 1);
    EXPECT_EQ(cached_text(stale), NEW_SEEN) << "the open under the lock read the file";

    ASSERT_EQ(other.open(), 1);
    ASSERT_TRUE(rewrite_to(other, "mid"));
    other.close();
    ASSERT_EQ(stale.write_section(make_test_section("c", {{"k", "c"}}).get()), 1);
    stale.close();
    EXPECT_EQ(read_file(path), "[a]\nk=mid-a\n\n[b]\nk=mid-b\n\n[c]\nk=c\n\n") << "the write read the file";
}

}  // namespace
}  // namespace reader_tests
