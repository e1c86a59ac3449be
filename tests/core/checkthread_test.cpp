/*
 * Checks IsThreaded and UTFileBitnessInfo. The IsThreaded cases run in child processes and report
 * through the exit code, which the parent checks with exited_with. The bitness cases write byte
 * strings into a TempDir file, call getBitnessInfo on its path and compare the bitness field.
 */
#include "core/checkthread.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/utdll.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "test_helpers.h"

namespace thread_probe_test {

using namespace std::string_literals;

// IsThreaded caches its answer for the process, so each case runs in a child.
TEST(IsThreaded, ProbesAThreadWhenNoTasksLibraryIsLoaded) {
    // Exit 0 only if both the first probe and the second, cached answer are 1.
    const ChildResult result = run_in_child([] { return IsThreaded() == 1 && IsThreaded() == 1 ? 0 : 1; });
    EXPECT_TRUE(result.exited_with(0)) << result.err;
}

TEST(IsThreaded, TakesTheTasksLibrarysAnswer) {
    const std::string path = built_library("libqxtasks17_r.so");
    const ChildResult result = run_in_child([&path] {
        // The library must be loaded before the first IsThreaded call, because a later load could
        // not change an answer already kept. Exit 2 keeps a load failure apart from the answers 0
        // and 1.
        if (UTLoadLibraryGlobal(path.c_str(), 1) == nullptr) return 2;
        return static_cast<int>(IsThreaded());
    });
    EXPECT_TRUE(result.exited_with(1)) << result.err;
}

TEST(IsThreaded, PassesAnUnusualAnswerOnUnchangedAndAsksOnce) {
    const std::string path = built_library("../tests/fixtures/libqxtasks_answer_fixture.so");
    const ChildResult result = run_in_child([&path] {
        void* fixture = UTLoadLibraryGlobal(path.c_str(), 1);
        // Codes 100 and 101 lie outside the expected count of 1, so a failure cannot pass as
        // success.
        if (fixture == nullptr) return 100;
        const unsigned first = IsThreaded();
        const unsigned second = IsThreaded();
        // The fixture counts its calls. Two IsThreaded calls leaving the count at 1 shows the
        // second answer came from the cache, and 7 shows the answer passes through unchanged.
        const unsigned calls = *static_cast<unsigned*>(UTGetProcAddress(fixture, "tasks_answer_fixture_calls"));
        return first == 7 && second == 7 ? static_cast<int>(calls) : 101;
    });
    EXPECT_TRUE(result.exited_with(1)) << result.exit_code << result.err;
}

TEST(UTFileBitnessInfo, TellsTheElfClassFromTheIdentification) {
    TempDir dir;
    struct Case {
        std::string bytes;
        uint32_t bitness;
    };
    // The magic is split into "\x7f" and "ELF" because "\x7fE" would read E as another hex digit
    // of the same escape. Only the byte after the magic decides: 1 gives 32, and 2 gives 64 even
    // in a five-byte file. Any other byte, or no such byte, gives 0.
    const Case cases[] = {
        {"\x7f"
         "ELF\x01\x01\x01"s +
             std::string(45, '\0'),
         32},
        {"\x7f"
         "ELF\x02"s,
         64},
        {"\x7f"
         "ELF\x03\x01\x01"s,
         0},
        {"\x7f"
         "ELF"s,
         0},
        {"\x7f"
         "ELG\x02\x01\x01"s,
         0},
        {"plain text file\n"s, 0},
        {""s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const std::string path = dir.write_file("f", c.bytes);
        UTFileBitnessInfo info;
        info.getBitnessInfo(path.c_str());
        EXPECT_EQ(info.bitness, c.bitness);
    }
}

TEST(UTFileBitnessInfo, ReadsBuiltLibrariesAsThisProcesssClass) {
    TempDir dir;
    UTFileBitnessInfo info;
    // The built library is expected to be 64-bit, like the test process.
    info.getBitnessInfo(built_library("libqxtasks17_r.so").c_str());
    EXPECT_EQ(info.bitness, 64u);
    EXPECT_TRUE(info.is_process_class());

    // Reusing info shows that a failed read resets bitness from 64 to 0 rather than keeping the
    // old value.
    info.getBitnessInfo(dir.file("missing").c_str());
    EXPECT_EQ(info.bitness, 0u);
    EXPECT_FALSE(info.is_process_class());
    info.getBitnessInfo(dir.make_dir("folder").c_str());
    EXPECT_EQ(info.bitness, 0u);
}

}  // namespace thread_probe_test
