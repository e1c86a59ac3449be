// Writers in several processes, with the whole-file lock and without it
// (open(int) takes none): every change of the file waits for the one running,
// builds on the text it left and tears nothing, whoever holds the lock.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/change_lock.h"
#include "core/posix/posixsyscalls.h"
#include "half_way_writer.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace writer_tests {
namespace {

// What the replacements of the seam's calls below work with.
std::function<void()> at_first_pause;

// The first pause before another attempt at a lock runs at_first_pause; no pause sleeps.
int nanosleep_running_at_first_pause(const struct timespec*, struct timespec*) {
    if (at_first_pause) {
        const std::function<void()> run = std::move(at_first_pause);
        at_first_pause = nullptr;
        run();
    }
    return 0;
}

int sync_nothing(int) { return 0; }

// Opens file for writing, with the whole-file lock or without it.
bool open_for_writing(IniFileProbe& file, bool with_lock) {
    return with_lock ? file.open() == 1 : file.open(O_RDWR) == 1;
}

TEST(IniFileWriters, AChangeWaitsForTheOneRunningInAnotherProcessAndBuildsOnItWhoeverHoldsTheLock) {
    // The first writer's rewrite of [a] stops half way, the file torn and its
    // journal complete; the second writer then changes [b].
    const struct {
        const char* what;
        bool first_locks, second_locks;
    } writers[] = {
        {"two writers without the lock", false, false},
        {"a locked writer, then one without the lock", true, false},
        {"a writer without the lock, then a locked one", false, true},
    };
    for (const auto& [what, first_locks, second_locks] : writers) {
        SCOPED_TRACE(what);
        TempDir dir;
        const std::string path = dir.write_file("app.ini", "[a]\nk=1\n\n[b]\nk=1\n\n");
        ini_inode = status_of(path).st_ino;
        Talk channel;
        talk = &channel;
        ForkedChild first([&, first_locks = first_locks](const std::function<void()>& ready) {
            talk->become_child();
            IniFileProbe file(path);
            if (!open_for_writing(file, first_locks)) return 10;
            ready();
            ScopedOverride stopping(posix_syscalls.write, &write_stopping_half_way);
            return file.write_section(make_test_section("a", {{"k", "2 and longer"}}).get()) == 1 ? 0 : 11;
        });
        talk->become_parent();
        ASSERT_TRUE(first.ready());
        ASSERT_EQ(talk->hear(), 'W');

        // The second writer's first pause lets the first go on and waits for it to end.
        at_first_pause = [&] {
            talk->tell('g');
            EXPECT_EQ(first.wait(), 0);
        };
        IniFileProbe second(path);
        {
            ScopedOverride paced(posix_syscalls.nanosleep, &nanosleep_running_at_first_pause);
            ASSERT_TRUE(open_for_writing(second, second_locks));
            EXPECT_EQ(second.write_section(make_test_section("b", {{"k", "2"}}).get()), 1u);
        }
        EXPECT_FALSE(at_first_pause) << "the second writer never waited";
        second.close();
        EXPECT_EQ(read_file(path), "[a]\nk=2 and longer\n\n[b]\nk=2\n\n");
        EXPECT_FALSE(path_exists(path + "-journal"));
        talk = nullptr;
    }
}

TEST(IniFileWriters, AChangeKeptFromItsTurnGivesUpWithEagainWithinItsBoundWhileReadersReadOn) {
    TempDir dir;
    const std::string text = "[a]\nk=1\n\n";
    const std::string path = dir.write_file("app.ini", text);
    // Another process's change that holds its turn and does not end.
    ForkedHolder writer([&] {
        static const int fd = ::open(path.c_str(), O_RDWR);
        static const RewriteTurn turn(fd);
        return turn.held() ? 0 : 1;
    });
    ASSERT_TRUE(writer.ready());
    const struct {
        const char* what;
        std::function<unsigned char(IniFileProbe&)> change;
    } changes[] = {
        {"write_section without the lock",
         [](IniFileProbe& file) {
             return file.open(O_RDWR) == 1 ? file.write_section(make_test_section("a", {{"k", "2"}}).get()) : 2;
         }},
        {"delete_section without the lock",
         [](IniFileProbe& file) { return file.open(O_RDWR) == 1 ? file.delete_section("a") : 2; }},
        {"a locking open", [](IniFileProbe& file) { return file.open(); }},
        {"an emptying open", [](IniFileProbe& file) { return file.open_truncate(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        expect_change_gives_up_with_eagain(path, change);
        EXPECT_EQ(read_file(path), text);
    }
    IniFileProbe reader(path);
    ASSERT_EQ(reader.open_read_only(), 1u) << "readers never wait for a change's turn";
    SectionPtr section(reader.read_section("a"));
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->get_value("k"), "1");
}

// In a test: the bytes read from the INI file through the seam.
int64_t ini_bytes_read = 0;
ssize_t read_counted(int fd, void* bytes, size_t count) {
    const ssize_t got = ::read(fd, bytes, count);
    if (got > 0 && is_ini_file(fd)) ini_bytes_read += got;
    return got;
}

TEST(IniFileWriters, AChangeReadsTheFileOnceWhetherOrNotAnotherObjectChangedItSince) {
    // More than one window of the read that compares the file with the bytes
    // the object last read or wrote, and a change by another object in the
    // middle of the file, one that changes its length and one that does not.
    TempDir dir;
    std::string text;
    for (int section = 0; section < 6000; ++section)
        text += "[s" + std::to_string(section) + "]\nk=" + std::to_string(section) + "\n\n";
    const std::string path = dir.write_file("app.ini", text);
    ini_inode = status_of(path).st_ino;
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    // Another object's change of the file, made before the change counted.
    const auto other_writes = [&](const char* name, const char* value) {
        IniFileProbe other(path);
        return other.open(O_RDWR) == 1 && other.write_section(make_test_section(name, {{"k", value}}).get()) == 1;
    };
    const auto other_deletes = [&](const char* name) {
        IniFileProbe other(path);
        return other.open(O_RDWR) == 1 && other.delete_section(name) == 1;
    };
    const struct {
        const char* what;
        std::function<bool()> before;
        std::function<bool()> change;
    } changes[] = {
        {"write_section on the bytes it read", [] { return true; },
         [&] {
             return file.write_section(make_test_section("s0", {{"k", "a"}}).get()) == 1;
         }},
        {"write_section on the bytes it wrote", [] { return true; },
         [&] {
             return file.write_section(make_test_section("s1", {{"k", "b"}}).get()) == 1;
         }},
        {"write_cache", [] { return true; },
         [&] {
             return file.cache_section(make_test_section("s2", {{"k", "c"}}).get()) == 1 && file.write_cache() == 1;
         }},
        {"delete_section after another object's change", [&] { return other_writes("s1500", "other"); },
         [&] { return file.delete_section("s3") == 1; }},
        {"write_section after another object's change", [&] { return other_deletes("s1501"); },
         [&] {
             return file.write_section(make_test_section("s4", {{"k", "d"}}).get()) == 1;
         }},
        {"write_section after another object's change of the same length, past the first window",
         [&] { return other_writes("s5000", "abcd"); },
         [&] {
             return file.write_section(make_test_section("s5", {{"k", "e"}}).get()) == 1;
         }},
    };
    for (const auto& [what, before, change] : changes) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(before());
        const int64_t size = status_of(path).st_size;
        ini_bytes_read = 0;
        {
            ScopedOverride counted(posix_syscalls.read, &read_counted);
            ASSERT_TRUE(change());
        }
        EXPECT_EQ(ini_bytes_read, size);
    }
    const std::string left = read_file(path);
    EXPECT_EQ(left.find("[s1500]\nk=1500\n"), std::string::npos);
    EXPECT_NE(left.find("[s1500]\nk=other\n"), std::string::npos) << "the other object's change is kept";
    EXPECT_EQ(left.find("[s1501]"), std::string::npos) << "the other object's deletion is kept";
    EXPECT_EQ(left.find("[s3]"), std::string::npos);
    EXPECT_NE(left.find("[s5000]\nk=abcd\n"), std::string::npos) << "the other object's same-length change is kept";
    EXPECT_NE(left.find("[s5]\nk=e\n"), std::string::npos);
    EXPECT_NE(left.find("[s5999]\nk=5999\n"), std::string::npos);
}

// A value that carries its own check: the round, a filler whose length
// varies with it (so that rewrites change the file's length), then the
// length of what came before, which a torn value no longer matches.
std::string sealed_value(int round) {
    std::string value = std::to_string(round) + ":" + std::string(static_cast<size_t>(round % 23) * 5, 'v');
    return value + "#" + std::to_string(value.size() * 7919 % 1000003);
}

bool value_is_whole(const char* value) {
    if (value == nullptr) return false;
    const std::string text = value;
    const size_t mark = text.rfind('#');
    if (mark == std::string::npos) return false;
    const size_t round_end = text.find(':');
    if (round_end == std::string::npos || round_end > mark) return false;
    const int round = std::stoi(text.substr(0, round_end));
    return text == sealed_value(round);
}

std::string writer_section(int writer) { return "w" + std::to_string(writer); }

constexpr int STORM_WRITERS = 3;  // the first takes the whole-file lock, the others open without it
constexpr int STORM_READER_PROCESSES = 2;
constexpr int STORM_READER_THREADS = 2;
constexpr auto STORM_LENGTH = std::chrono::milliseconds(1500);

// In a child: until deadline, opens path, writes its section with the next
// round's value and closes. Writes to report_fd its number, the last round a
// write acknowledged, then the number of writes that failed otherwise than
// with EAGAIN (a bounded wait that ran out).
int write_until(const std::string& path, int writer, std::chrono::steady_clock::time_point deadline, int report_fd) {
    ScopedOverride no_fsync(posix_syscalls.fsync, &sync_nothing);
    ScopedOverride no_fdatasync(posix_syscalls.fdatasync, &sync_nothing);
    int counts[3] = {writer, 0, 0};
    const std::string name = writer_section(writer);
    for (int round = 1; std::chrono::steady_clock::now() < deadline; ++round) {
        IniFileProbe file(path);
        errno = 0;
        const bool written =
            open_for_writing(file, writer == 0) &&
            file.write_section(make_test_section(name.c_str(), {{"v", sealed_value(round).c_str()}}).get()) == 1;
        if (written)
            counts[1] = round;
        else if (errno != EAGAIN)
            ++counts[2];
    }
    return ::write(report_fd, counts, sizeof counts) == sizeof counts ? 0 : 1;
}

// What the readers of one process saw.
struct ReaderTally {
    int reads = 0;
    int torn = 0;     // values that fail their check
    int missing = 0;  // writers' sections absent
    int doubled = 0;  // sections listed twice
    int failed = 0;   // opens that failed
};

// In a thread: until deadline, opens path read-only without a lock and checks each writer's section.
void read_until(const std::string& path, std::chrono::steady_clock::time_point deadline, ReaderTally& tally) {
    while (std::chrono::steady_clock::now() < deadline) {
        IniFileProbe reader(path);
        ++tally.reads;
        if (reader.open_read_only() != 1) {
            ++tally.failed;
            continue;
        }
        const std::vector<std::string> names = take_names(reader.list_sections_from_cache());
        if (names.size() > STORM_WRITERS) ++tally.doubled;
        for (int writer = 0; writer < STORM_WRITERS; ++writer) {
            const std::unique_ptr<c_cfg_section_iter> at(reader.find_section_in_cache(writer_section(writer).c_str()));
            if (at == nullptr)
                ++tally.missing;
            else if (!value_is_whole(at->node->section->get_value("v")))
                ++tally.torn;
        }
    }
}

TEST(IniFileWritersStorm, WritersWithAndWithoutTheLockBesideReadersLoseNoValueAndTearNone) {
    TempDir dir;
    std::string text;
    for (int writer = 0; writer < STORM_WRITERS; ++writer)
        text += "[" + writer_section(writer) + "]\nv=" + sealed_value(0) + "\n\n";
    const std::string path = dir.write_file("storm.ini", text);
    int reports[2];
    ASSERT_EQ(::pipe2(reports, O_CLOEXEC), 0);
    int tallies[2];
    ASSERT_EQ(::pipe2(tallies, O_CLOEXEC), 0);
    const auto deadline = std::chrono::steady_clock::now() + STORM_LENGTH;
    std::vector<std::unique_ptr<ForkedChild>> children;
    for (int writer = 0; writer < STORM_WRITERS; ++writer) {
        children.push_back(std::make_unique<ForkedChild>([&, writer](const std::function<void()>& ready) {
            ready();
            ::close(reports[0]);
            return write_until(path, writer, deadline, reports[1]);
        }));
    }
    for (int process = 0; process < STORM_READER_PROCESSES; ++process) {
        children.push_back(std::make_unique<ForkedChild>([&](const std::function<void()>& ready) {
            ready();
            std::vector<ReaderTally> seen(STORM_READER_THREADS);
            std::vector<std::thread> threads;
            for (ReaderTally& tally : seen)
                threads.emplace_back([&] { read_until(path, deadline, tally); });
            for (std::thread& thread : threads)
                thread.join();
            for (const ReaderTally& tally : seen)
                if (::write(tallies[1], &tally, sizeof tally) != sizeof tally) return 1;
            return 0;
        }));
    }
    ::close(reports[1]);
    ::close(tallies[1]);
    for (auto& child : children)
        EXPECT_EQ(child->wait(), 0);

    ReaderTally total;
    ReaderTally tally;
    while (::read(tallies[0], &tally, sizeof tally) == sizeof tally) {
        total.reads += tally.reads;
        total.torn += tally.torn;
        total.missing += tally.missing;
        total.doubled += tally.doubled;
        total.failed += tally.failed;
    }
    ::close(tallies[0]);
    EXPECT_GT(total.reads, 0);
    EXPECT_EQ(total.torn, 0) << "of " << total.reads << " reads";
    EXPECT_EQ(total.missing, 0) << "of " << total.reads << " reads";
    EXPECT_EQ(total.doubled, 0) << "of " << total.reads << " reads";
    EXPECT_EQ(total.failed, 0) << "of " << total.reads << " reads";

    std::vector<int> last_rounds(STORM_WRITERS, -1);
    int counts[3];
    while (::read(reports[0], counts, sizeof counts) == sizeof counts) {
        ASSERT_TRUE(counts[0] >= 0 && counts[0] < STORM_WRITERS);
        last_rounds[counts[0]] = counts[1];
        EXPECT_EQ(counts[2], 0) << "writes that failed otherwise than with EAGAIN";
    }
    ::close(reports[0]);
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    for (int writer = 0; writer < STORM_WRITERS; ++writer) {
        SCOPED_TRACE(writer_section(writer));
        EXPECT_GT(last_rounds[writer], 0) << "every writer had writes acknowledged";
        SectionPtr section(file.read_section(writer_section(writer).c_str()));
        ASSERT_NE(section, nullptr);
        const char* value = section->get_value("v");
        ASSERT_TRUE(value_is_whole(value)) << value;
        EXPECT_EQ(std::stoi(value), last_rounds[writer]) << "the file holds the writer's last acknowledged value";
    }
    EXPECT_FALSE(path_exists(path + "-journal"));
}

}  // namespace
}  // namespace writer_tests
