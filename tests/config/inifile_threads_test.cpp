// Threads of one process, each with objects of its own on one file: a record
// lock cannot keep them apart, so the process must. Writers never tear the
// file or lose each other's changes; readers never see a torn text.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/temp_dir.h"

namespace {

constexpr int THREAD_TRIALS = 20;
constexpr int WRITES_PER_WRITER = 50;
constexpr int WRITER_THREADS = 2;
constexpr int READER_THREADS = 2;

// The value writer puts in its section at its write-th write: a run of one
// letter whose length varies from write to write (so that each rewrite moves
// the text after it), then "#" and the write's number.
std::string written_value(int writer, int write) {
    const size_t length = 8 + static_cast<size_t>((write * 29 + writer * 11) % 90);
    return std::string(length, static_cast<char>('a' + (write + 13 * writer) % 26)) + "#" + std::to_string(write);
}

std::string writer_section(int writer) { return "w" + std::to_string(writer); }

// The number of the write that put value in writer's section; -1 when
// writer never wrote it.
int write_number(int writer, const char* value) {
    if (value == nullptr) return -1;
    const char* mark = std::strrchr(value, '#');
    if (mark == nullptr) return -1;
    const int write = std::atoi(mark + 1);
    return write >= 0 && write < WRITES_PER_WRITER && written_value(writer, write) == value ? write : -1;
}

// Reads path once through a new object, opened read-only or (taking the
// lock the process may hold, writing back a journal left behind) for
// writing. True when every section the open read is a writer's, at most
// once, holding a value that writer wrote; *writes then holds, per writer,
// the number of the write read (-1 when its section is not there).
bool reads_whole_text(const std::string& path, bool for_writing, std::vector<int>* writes) {
    IniFileProbe file(path);
    if ((for_writing ? file.open() : file.open_read_only()) != 1) return false;
    writes->assign(WRITER_THREADS, -1);
    for (const std::string& name : take_names(file.list_sections_from_cache())) {
        int writer = 0;
        while (writer < WRITER_THREADS && name != writer_section(writer))
            ++writer;
        if (writer == WRITER_THREADS || (*writes)[writer] != -1) return false;
        const std::unique_ptr<c_cfg_section_iter> found(file.find_section_in_cache(name.c_str()));
        if (found == nullptr) return false;
        (*writes)[writer] = write_number(writer, found->node->section->get_value("v"));
        if ((*writes)[writer] == -1) return false;
    }
    return true;
}

// The names in folder, but "." and "..".
std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// What is tested here is the order of the threads' steps, not what reaches
// the disk: syncs do nothing (real ones would make the test slow), and a
// rewrite that shrinks the file lets other threads run between writing its
// bytes and cutting the file to its new length, while the file holds part of
// each text.
int sync_nothing(int) { return 0; }
int truncate_after_a_pause(int fd, off_t length) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size > length) std::this_thread::yield();
    return ::ftruncate(fd, length);
}

// How the writers change the file. write_section and delete_section put the
// change onto the file's current sections, so no writer's change is undone;
// write_cache writes the writer's own cache, which may hold the other's
// section as it was.
struct ThreadWriterKind {
    const char* what;
    std::function<bool(IniFileProbe&, c_cfg_section*)> write;
    bool keeps_every_change;
};

const ThreadWriterKind THREAD_WRITER_KINDS[] = {
    {"write_section", [](IniFileProbe& file, c_cfg_section* section) { return file.write_section(section) == 1; },
     true},
    {"delete_section, then write_section",
     [](IniFileProbe& file, c_cfg_section* section) {
         // Before the writer's first write there is nothing to delete.
         const bool deleted = file.delete_section(section->get_name()) == 1 || errno == ENOENT;
         return deleted && file.write_section(section) == 1;
     },
     true},
    {"cache_section, then write_cache",
     [](IniFileProbe& file, c_cfg_section* section) {
         return file.cache_section(section) == 1 && file.write_cache() == 1;
     },
     false},
};

TEST(IniFileThreads, TwoWritersAndTwoReadersOfOneFileNeverTearItNorLoseAChange) {
    ScopedOverride no_fsync(posix_syscalls.fsync, &sync_nothing);
    ScopedOverride no_fdatasync(posix_syscalls.fdatasync, &sync_nothing);
    ScopedOverride slow_ftruncate(posix_syscalls.ftruncate, &truncate_after_a_pause);
    for (const ThreadWriterKind& kind : THREAD_WRITER_KINDS) {
        int torn_reads = 0;
        int undone_changes = 0;
        int reads = 0;
        for (int trial = 0; trial < THREAD_TRIALS; ++trial) {
            SCOPED_TRACE(testing::Message() << kind.what << ", trial " << trial);
            TempDir dir;
            const std::string path = dir.write_file("shared.ini", "");
            std::atomic<int> writers_left{WRITER_THREADS};
            std::atomic<int> failed_writes{0};
            std::atomic<int> trial_reads{0};
            std::atomic<int> trial_torn{0};
            std::atomic<int> trial_undone{0};
            std::vector<std::thread> threads;
            for (int writer = 0; writer < WRITER_THREADS; ++writer) {
                threads.emplace_back([&, writer] {
                    IniFileProbe file(path);
                    if (file.open() != 1) ++failed_writes;
                    for (int write = 0; write < WRITES_PER_WRITER; ++write) {
                        const std::string value = written_value(writer, write);
                        const SectionPtr section =
                            make_test_section(writer_section(writer).c_str(), {{"v", value.c_str()}});
                        if (!kind.write(file, section.get())) ++failed_writes;
                    }
                    file.close();
                    --writers_left;
                });
            }
            for (int reader = 0; reader < READER_THREADS; ++reader) {
                threads.emplace_back([&, reader] {
                    std::vector<int> latest(WRITER_THREADS, -1);
                    std::vector<int> writes;
                    while (writers_left > 0) {
                        ++trial_reads;
                        if (!reads_whole_text(path, reader % 2 == 1, &writes)) {
                            ++trial_torn;
                            continue;
                        }
                        for (int writer = 0; writer < WRITER_THREADS; ++writer) {
                            if (kind.keeps_every_change && writes[writer] < latest[writer] && writes[writer] != -1)
                                ++trial_undone;
                            latest[writer] = std::max(latest[writer], writes[writer]);
                        }
                    }
                });
            }
            for (std::thread& thread : threads)
                thread.join();
            EXPECT_EQ(failed_writes, 0);
            torn_reads += trial_torn;
            undone_changes += trial_undone;
            reads += trial_reads;

            std::vector<int> writes;
            EXPECT_TRUE(reads_whole_text(path, false, &writes));
            const std::string last0 = "[w0]\nv=" + written_value(0, WRITES_PER_WRITER - 1) + "\n\n";
            const std::string last1 = "[w1]\nv=" + written_value(1, WRITES_PER_WRITER - 1) + "\n\n";
            const std::string text = read_file(path);
            if (kind.keeps_every_change) {
                EXPECT_TRUE(text == last0 + last1 || text == last1 + last0) << text;
            }
            EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"shared.ini"});
        }
        EXPECT_EQ(torn_reads, 0) << kind.what << ": of " << reads << " reads";
        EXPECT_EQ(undone_changes, 0) << kind.what << ": of " << reads << " reads";
        EXPECT_GT(reads, 0);
    }
}

}  // namespace
