// Processes whose threads each open, write and close an object of their own on
// one file: the threads of one process wait for the lock inside the process,
// so the kernel never answers EDEADLK for them, and no process's threads keep
// the lock among themselves while other processes wait for it.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace {

constexpr int STORM_PROCESSES = 4;
constexpr int STORM_THREADS = 2;
constexpr auto STORM_LENGTH = std::chrono::seconds(3);

// What one thread of the storm did.
struct StormTally {
    int cycles = 0;     // opens, writes and closes that all succeeded
    int deadlocks = 0;  // opens that failed with EDEADLK
    int failures = 0;   // any other failed open or write
};

std::string storm_section(int process, int thread) {
    return "p" + std::to_string(process) + "t" + std::to_string(thread);
}

// Until deadline: opens path through an object of its own, writes its
// section (the number of its cycles so far) and closes.
StormTally storm_thread(const std::string& path, int process, int thread,
                        std::chrono::steady_clock::time_point deadline) {
    StormTally tally;
    c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
    const std::string name = storm_section(process, thread);
    while (std::chrono::steady_clock::now() < deadline) {
        errno = 0;
        if (!file.open()) {
            ++(errno == EDEADLK ? tally.deadlocks : tally.failures);
            continue;
        }
        const std::string value = std::to_string(tally.cycles + 1);
        if (file.write_section(make_test_section(name.c_str(), {{"cycles", value.c_str()}}).get()))
            ++tally.cycles;
        else
            ++tally.failures;
        file.close();
    }
    return tally;
}

// What is tested here is who gets the lock, not what reaches the disk: a sync
// takes a fixed short while instead, the same on every disk and under any load.
int storm_sync_nothing(int) {
    std::this_thread::sleep_for(std::chrono::microseconds(250));
    return 0;
}

// In a child: runs the threads of one process and writes their tallies to
// tally_path, one line "cycles deadlocks failures" per thread.
int storm_process(const std::string& path, const std::string& tally_path, int process,
                  std::chrono::steady_clock::time_point deadline) {
    posix_syscalls.fsync = &storm_sync_nothing;
    posix_syscalls.fdatasync = &storm_sync_nothing;
    std::vector<StormTally> tallies(STORM_THREADS);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < STORM_THREADS; ++thread)
        threads.emplace_back([&, thread] { tallies[thread] = storm_thread(path, process, thread, deadline); });
    for (std::thread& thread : threads)
        thread.join();
    std::ofstream out(tally_path);
    for (const StormTally& tally : tallies)
        out << tally.cycles << ' ' << tally.deadlocks << ' ' << tally.failures << '\n';
    return out.good() ? 0 : 1;
}

TEST(IniFileWaiters, ProcessesWhoseThreadsLoopOnOneFileMeetNoDeadlockLoseNoWriteAndAllGetTheirTurn) {
    TempDir dir;
    const std::string path = dir.file("storm.ini");
    const auto deadline = std::chrono::steady_clock::now() + STORM_LENGTH;
    std::vector<std::unique_ptr<ForkedChild>> processes;
    for (int process = 0; process < STORM_PROCESSES; ++process) {
        const std::string tally_path = dir.file("tally" + std::to_string(process));
        processes.push_back(std::make_unique<ForkedChild>([&, tally_path, process](const std::function<void()>& ready) {
            ready();
            return storm_process(path, tally_path, process, deadline);
        }));
    }
    for (auto& process : processes)
        ASSERT_EQ(process->wait(), 0);

    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    std::vector<int> process_cycles(STORM_PROCESSES, 0);
    int deadlocks = 0;
    for (int process = 0; process < STORM_PROCESSES; ++process) {
        std::ifstream in(dir.file("tally" + std::to_string(process)));
        for (int thread = 0; thread < STORM_THREADS; ++thread) {
            SCOPED_TRACE(storm_section(process, thread));
            StormTally tally;
            ASSERT_TRUE(in >> tally.cycles >> tally.deadlocks >> tally.failures);
            EXPECT_EQ(tally.failures, 0);
            deadlocks += tally.deadlocks;
            process_cycles[process] += tally.cycles;
            // Every write answered 1, and the file holds each thread's last one:
            // no thread's write undid another's.
            SectionPtr section(file.read_section(storm_section(process, thread).c_str()));
            if (tally.cycles > 0) {
                ASSERT_NE(section, nullptr);
                EXPECT_EQ(std::string(section->get_value("cycles")), std::to_string(tally.cycles));
            }
        }
    }
    const int mean = std::accumulate(process_cycles.begin(), process_cycles.end(), 0) / STORM_PROCESSES;
    std::string cycles_text;
    for (int cycles : process_cycles)
        cycles_text += std::to_string(cycles) + " ";
    RecordProperty("cycles_per_process", cycles_text);
    EXPECT_EQ(deadlocks, 0);
    for (int cycles : process_cycles)
        EXPECT_GE(cycles * 10, mean) << "cycles per process: " << cycles_text;
}

}  // namespace
