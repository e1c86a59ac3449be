/*
 * Exercises the wrapper around the platform's dynamic loader: loading a library locally or
 * globally, finding symbols in it or through special handles, unloading it, and reading the last
 * load error. Loads can be reported through a callback installed with UTDumpDllNames. The
 * LoadReports guard installs record_report, which appends to g_reports, and removes the callback
 * with a null pointer when the guard goes out of scope. The DLLLoadingMonitor tests drive its init
 * and fini reference counting through a subclass whose load, unload and clear hooks only count.
 */
#include "core/utdll.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "test_helpers.h"

namespace {

// Filled by record_report and read through LoadReports, which clears it when the guard is made.
std::vector<std::string> g_reports;

void record_report(const char* line) { g_reports.emplace_back(line); }

// Collects load reports for the life of a test and switches them off after.
class LoadReports {
public:
    LoadReports() {
        g_reports.clear();
        UTDumpDllNames(record_report);
    }
    ~LoadReports() { UTDumpDllNames(nullptr); }
    const std::vector<std::string>& lines() const { return g_reports; }
};

}  // namespace

TEST(UTLoadLibrary, LoadsLooksUpAndUnloadsALibrary) {
    const std::string path = built_library("libqxtasks17_r.so");
    void* handle = UTLoadLibrary(path.c_str());
    ASSERT_NE(handle, nullptr);
    using Answer = unsigned (*)();
    // The exported function answers 1, so calling it checks that the address is that function's.
    const auto answer = reinterpret_cast<Answer>(UTGetProcAddress(handle, "OS_IsThreadedQXTasks"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 1u);
    EXPECT_EQ(UTGetProcAddress(handle, "no_such_symbol"), nullptr);
    UTUnloadLibrary(handle);
}

TEST(UTLoadLibrary, ReportsEachLoadWithTheLibrarysVersion) {
    const std::string path = built_library("libqxtasks17_r.so");
    LoadReports reports;
    void* with_record = UTLoadLibrary(path.c_str());
    // Loaded by name through the default search; its report shows the text used when no version
    // can be read.
    void* without_record = UTLoadLibraryGlobal("libm.so.6", 0);
    ASSERT_NE(with_record, nullptr);
    ASSERT_NE(without_record, nullptr);
    const std::vector<std::string> expected = {
        "Loading DLL \"" + path + "\", 17.0.11.7254",
        "Loading DLL \"libm.so.6\", (Version info not available)",
    };
    EXPECT_EQ(reports.lines(), expected);
    UTUnloadLibrary(with_record);
    UTUnloadLibrary(without_record);
}

TEST(UTLoadLibrary, ReportsNothingWhenSwitchedOffOrWhenTheLoadFails) {
    LoadReports reports;
    char error[256];
    EXPECT_EQ(UTLoadLibrary("/no/such/library.so"), nullptr);
    // The error is kept until it is read: the first read gives 1 and a text naming the path, and
    // the second gives 0 and an empty string.
    EXPECT_EQ(UTGetLoadError(error, sizeof error), 1u);
    EXPECT_NE(std::strstr(error, "/no/such/library.so"), nullptr) << error;
    EXPECT_EQ(UTGetLoadError(error, sizeof error), 0u);
    EXPECT_STREQ(error, "");

    // With the callback switched off, even a successful load adds no line.
    UTDumpDllNames(nullptr);
    void* handle = UTLoadLibrary("libm.so.6");
    ASSERT_NE(handle, nullptr);
    UTUnloadLibrary(handle);
    EXPECT_TRUE(reports.lines().empty());
}

TEST(UTLoadLibrary, LoadErrorTextIsCutToTheBuffer) {
    ASSERT_EQ(UTLoadLibrary("/no/such/library.so"), nullptr);
    char error[8];
    // In an 8-byte buffer the text is cut to 7 characters and still terminated.
    EXPECT_EQ(UTGetLoadError(error, sizeof error), 1u);
    EXPECT_EQ(std::strlen(error), 7u);
}

TEST(UTGetProcAddress, SpecialHandlesSearchTheLoadedObjectsAndZeroFindsNothing) {
    // The all-objects handle resolves strlen to the very address the program links against, while
    // a null handle finds nothing.
    EXPECT_EQ(UTGetProcAddress(UT_DLL_ALL_LOADED_OBJECTS, "strlen"), reinterpret_cast<void*>(&strlen));
    EXPECT_NE(UTGetProcAddress(UT_DLL_NEXT_LOADED_OBJECTS, "strlen"), nullptr);
    EXPECT_EQ(UTGetProcAddress(nullptr, "strlen"), nullptr);
    EXPECT_EQ(UTGetProcAddress(UT_DLL_ALL_LOADED_OBJECTS, "OS_IsThreadedQXTasks_missing"), nullptr);
    UTUnloadLibrary(nullptr);
}

// In a child: the unload need not take a global library out of the process, and
// later tests of the same process look symbols up in every loaded object.
TEST(UTGetProcAddress, GlobalLoadMakesSymbolsVisibleToTheDefaultSearch) {
    const std::string path = built_library("libqxtasks17_r.so");
    // Exit code 2 means the load failed, and 1 means the symbol was missing or found at another
    // address, so the two failures can be told apart.
    const ChildResult result = run_in_child([&path] {
        void* handle = UTLoadLibraryGlobal(path.c_str(), 1);
        if (handle == nullptr) return 2;
        void* found = UTGetProcAddress(UT_DLL_ALL_LOADED_OBJECTS, "OS_IsThreadedQXTasks");
        const bool visible = found != nullptr && found == UTGetProcAddress(handle, "OS_IsThreadedQXTasks");
        UTUnloadLibrary(handle);
        return visible ? 0 : 1;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code << result.err;
}

namespace {

// Counts its loads and unloads; can be told to fail the load.
class CountingMonitor : public DLLLoadingMonitor {
public:
    unsigned loads = 0;
    unsigned unloads = 0;
    unsigned clears = 0;
    bool fail_load = false;
    // These expose the base's protected state, so the tests can check that it is kept while
    // references remain and reset by the final fini.
    uint32_t current_state() const { return state; }
    void set_state(uint32_t value) { state = value; }

protected:
    unsigned _do_load() override {
        ++loads;
        return fail_load ? 0 : 1;
    }
    void _do_unload() override { ++unloads; }
    void _clear() override { ++clears; }
};

}  // namespace

TEST(DLLLoadingMonitor, LoadsOnTheFirstReferenceAndUnloadsAfterTheLast) {
    CountingMonitor monitor;
    EXPECT_EQ(monitor.clears, 0u);  // the constructor runs the base's _clear
    // The second init only adds a reference; the load hook runs once.
    EXPECT_EQ(monitor.init(), 1u);
    EXPECT_EQ(monitor.init(), 1u);
    EXPECT_EQ(monitor.loads, 1u);
    monitor.set_state(5);
    monitor.fini();
    EXPECT_EQ(monitor.unloads, 0u);
    EXPECT_EQ(monitor.current_state(), 5u);
    // When the last reference goes, unload runs and then clear, which zeroes the state.
    monitor.fini();
    EXPECT_EQ(monitor.unloads, 1u);
    EXPECT_EQ(monitor.clears, 1u);
    EXPECT_EQ(monitor.current_state(), 0u);
    monitor.fini();  // unpaired: nothing happens
    EXPECT_EQ(monitor.unloads, 1u);
}

TEST(DLLLoadingMonitor, AFailedLoadGivesTheReferenceBack) {
    CountingMonitor monitor;
    monitor.fail_load = true;
    // A failed load leaves no reference behind: the next init loads again, and one fini is enough
    // to unload.
    EXPECT_EQ(monitor.init(), 0u);
    monitor.fail_load = false;
    EXPECT_EQ(monitor.init(), 1u);
    EXPECT_EQ(monitor.loads, 2u);
    monitor.fini();
    EXPECT_EQ(monitor.unloads, 1u);
}

TEST(DLLLoadingMonitor, TheBaseLoadsNothingAndSucceeds) {
    DLLLoadingMonitor monitor;
    EXPECT_EQ(monitor.init(), 1u);
    monitor.fini();
}
