/*
 * Tests how the file layer binds the twelve large-file entry points of the C library through the
 * replaceable loader calls in dynio64_loader_calls, and how it falls back to the plain calls when
 * binding fails. Each test swaps in fake lookup, load or unload functions with ScopedOverride, and
 * these fakes record what they saw into the file-scope vectors and counters that SetUp clears.
 * _posix_io_fini runs before and after every test, so each test starts unbound.
 * _posix_64bit_io_available binds by itself when no attempt has been made yet. The sequence the
 * tests expect is to look up open64 among the loaded objects, to try loading libposix4.so only
 * when that lookup fails, and then to look up all twelve names.
 */
#include "core/posix/dynio64.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/posix/posixio.h"
#include "core/posix/posixsyscalls.h"
#include "core/utdll.h"
#include "support/temp_dir.h"

namespace {

// What the fake loader calls saw.
std::vector<std::string> looked_up;
// Each path passed to the load function, in call order.
std::vector<std::string> loaded;
// Each handle passed to the unload function; tests compare it with FAKE_LIBRARY.
std::vector<void*> unloaded;
// The one name that lookup_with_one_missing reports as absent; nullptr lets every lookup through.
const char* missing_name = nullptr;
// Counts seeks through counted_lseek64, and plain_lseek_calls counts seeks through
// counted_plain_lseek; seek_uses_large_file_entry compares the two.
int lseek64_calls = 0;
int plain_lseek_calls = 0;

// Only compared and recorded by the fakes here; it lets lookup_only_in_fake_library tell the fake
// library from any other handle.
void* const FAKE_LIBRARY = reinterpret_cast<void*>(0x1000);

// Finds every name with the real lookup except missing_name.
void* lookup_with_one_missing(void* handle, const char* name) {
    // Records every name asked for, the missing one included, so a test can count the lookups: 13
    // when open64 is asked first and then all twelve.
    looked_up.push_back(name);
    if (missing_name != nullptr && std::strcmp(name, missing_name) == 0) {
        return nullptr;
    }
    return UTGetProcAddress(handle, name);
}

// Finds nothing among the loaded objects, everything in the fake library.
void* lookup_only_in_fake_library(void* handle, const char* name) {
    looked_up.push_back(name);
    // With the fake handle the name resolves among the already loaded objects, so the bound entry
    // points are the real ones; with any other handle nothing is found, which forces the
    // library-load path.
    return handle == FAKE_LIBRARY ? UTGetProcAddress(UT_DLL_NEXT_LOADED_OBJECTS, name) : nullptr;
}

// Always succeeds and hands back the fake handle, recording the path.
void* load_fake_library(const char* path) {
    loaded.push_back(path);
    return FAKE_LIBRARY;
}

// Always fails, recording the path it was asked to load.
void* load_nothing(const char* path) {
    loaded.push_back(path);
    return nullptr;
}

void record_unload(void* handle) { unloaded.push_back(handle); }

// Replaces lseek64 and forwards to the plain ::lseek, so the seek still works while the counter
// shows which entry the file layer took.
off_t counted_lseek64(int fd, off_t offset, int whence) {
    ++lseek64_calls;
    return ::lseek(fd, offset, whence);
}

// Installed over posix_syscalls.lseek by the probe, to count seeks that took the plain path.
off_t counted_plain_lseek(int fd, off_t offset, int whence) {
    ++plain_lseek_calls;
    return ::lseek(fd, offset, whence);
}

// Resolves lseek64 to the counting replacement and every other name normally, so binding succeeds
// while seeks through the bound pointer are counted.
void* lookup_counting_lseek64(void* handle, const char* name) {
    if (std::strcmp(name, "lseek64") == 0) {
        return reinterpret_cast<void*>(&counted_lseek64);
    }
    return UTGetProcAddress(handle, name);
}

class LargeFileBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // Undoes any binding left by an earlier test, so the first query in each test binds
        // afresh.
        _posix_io_fini();
        looked_up.clear();
        loaded.clear();
        unloaded.clear();
        missing_name = nullptr;
        lseek64_calls = 0;
        plain_lseek_calls = 0;
    }
    void TearDown() override { _posix_io_fini(); }

    // Which call a seek through the file layer took: true for the 64-bit entry point.
    bool seek_uses_large_file_entry() {
        // The plain seek is replaced only for this probe; the 64-bit path is whatever the binding
        // put in place, and it is counted only when it is counted_lseek64.
        ScopedOverride plain(posix_syscalls.lseek, &counted_plain_lseek);
        int fd = _posix_open(dir.write_file("probe", "0123").c_str(), O_RDONLY, 0);
        EXPECT_GE(fd, 0);
        // Exactly one of the two counters must move, which shows the seek took one path and not
        // both.
        int before = lseek64_calls + plain_lseek_calls;
        EXPECT_EQ(_posix_lseek(fd, 2, SEEK_SET), 2);
        EXPECT_EQ(lseek64_calls + plain_lseek_calls, before + 1);
        _posix_close(fd);
        // Reads the running total of lseek64_calls, so a caller probing after unbinding must zero
        // it first.
        return lseek64_calls > 0;
    }

    TempDir dir;
};

// Runs against the real C library, so binding is expected to succeed, and both query functions
// must agree.
TEST_F(LargeFileBinding, BindsAllTwelveEntryPointsOfTheCLibrary) {
    _posix_io_init();
    EXPECT_EQ(_posix_64bit_io_available(), 1u);
    EXPECT_EQ(dynio64_64bit_io_available(), 1u);
}

TEST_F(LargeFileBinding, FileCallsWorkThroughTheBoundEntryPoints) {
    _posix_io_init();
    ASSERT_EQ(_posix_64bit_io_available(), 1u);
    // 2^32 + 5 = 4294967301, an offset past 4 GiB that a 32-bit offset cannot hold.
    const int64_t beyond_four_gib = (int64_t{1} << 32) + 5;
    std::string path = dir.file("big");
    int fd = _posix_open(path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(_posix_pwrite(fd, "xyz", 3, beyond_four_gib), 3);
    char buf[4] = {};
    EXPECT_EQ(_posix_pread(fd, buf, 3, beyond_four_gib), 3);
    EXPECT_STREQ(buf, "xyz");
    // The end lies 3 bytes past the write: 4294967301 + 3 = 4294967304.
    EXPECT_EQ(_posix_lseek(fd, 0, SEEK_END), beyond_four_gib + 3);
    EXPECT_EQ(_posix_lockf(fd, F_TLOCK, 0), 0);
    a_posix_statbuf st;
    ASSERT_EQ(_posix_fstat(fd, &st), 0);
    EXPECT_EQ(st.size, beyond_four_gib + 3);
    // ftruncate shrinks the file to 10 through the descriptor, then truncate by path grows it to
    // 20, so stat and lstat must both report 20.
    EXPECT_EQ(_posix_ftruncate(fd, 10), 0);
    _posix_close(fd);
    EXPECT_EQ(_posix_truncate(path.c_str(), 20), 0);
    ASSERT_EQ(_posix_stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.size, 20);
    ASSERT_EQ(_posix_lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.size, 20);
    FILE* stream = _posix_fopen(path.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    _posix_fclose(stream);
    int created = dynio64_creat(dir.file("created").c_str(), 0644);
    EXPECT_GE(created, 0);
    _posix_close(created);
}

TEST_F(LargeFileBinding, OneMissingEntryPointKeepsThePlainCalls) {
    ScopedOverride lookup(dynio64_loader_calls.get_proc_address, &lookup_with_one_missing);
    ScopedOverride unload(dynio64_loader_calls.unload_library, &record_unload);
    // open64 is found, so no library is loaded; the absent pwrite64 alone makes the whole binding
    // fail.
    missing_name = "pwrite64";
    _posix_io_init();
    EXPECT_EQ(_posix_64bit_io_available(), 0u);
    EXPECT_EQ(looked_up.size(), 13u);  // open64 first, then all twelve
    EXPECT_TRUE(unloaded.empty());     // nothing was loaded
    // After the failed binding, seeks go through the plain call.
    EXPECT_FALSE(seek_uses_large_file_entry());
}

TEST_F(LargeFileBinding, WithoutOpen64AmongTheLoadedObjectsTheLargeFileLibraryIsTried) {
    ScopedOverride lookup(dynio64_loader_calls.get_proc_address, &lookup_only_in_fake_library);
    ScopedOverride load(dynio64_loader_calls.load_library, &load_fake_library);
    ScopedOverride unload(dynio64_loader_calls.unload_library, &record_unload);
    // No _posix_io_init here: the query binds on its own.
    EXPECT_EQ(_posix_64bit_io_available(), 1u);
    EXPECT_EQ(loaded, std::vector<std::string>{"libposix4.so"});
    // Finishing unloads exactly the library that the binding loaded.
    _posix_io_fini();
    EXPECT_EQ(unloaded, std::vector<void*>{FAKE_LIBRARY});
}

TEST_F(LargeFileBinding, ALibraryMissingAnEntryPointIsUnloaded) {
    // Nothing among the loaded objects; the library has every name but "lstat64".
    ScopedOverride lookup(
        dynio64_loader_calls.get_proc_address, +[](void* handle, const char* name) -> void* {
            return std::strcmp(name, "lstat64") == 0 ? nullptr : lookup_only_in_fake_library(handle, name);
        });
    ScopedOverride load(dynio64_loader_calls.load_library, &load_fake_library);
    ScopedOverride unload(dynio64_loader_calls.unload_library, &record_unload);
    // The load succeeds but lstat64 is absent, so the library is released at once and the plain
    // calls stay.
    EXPECT_EQ(_posix_64bit_io_available(), 0u);
    EXPECT_EQ(unloaded, std::vector<void*>{FAKE_LIBRARY});
}

TEST_F(LargeFileBinding, ALibraryThatFailsToLoadLeavesThePlainCalls) {
    ScopedOverride lookup(dynio64_loader_calls.get_proc_address, &lookup_only_in_fake_library);
    ScopedOverride load(dynio64_loader_calls.load_library, &load_nothing);
    EXPECT_EQ(_posix_64bit_io_available(), 0u);
    EXPECT_EQ(loaded, std::vector<std::string>{"libposix4.so"});
    // Only open64 was looked up, because once the load fails no further names are asked for.
    EXPECT_EQ(looked_up, std::vector<std::string>{"open64"});
}

TEST_F(LargeFileBinding, TheBindingIsAttemptedOnceUntilUndone) {
    ScopedOverride lookup(dynio64_loader_calls.get_proc_address, &lookup_with_one_missing);
    // open64 is absent among the loaded objects, which forces a load that load_nothing makes fail.
    missing_name = "open64";
    ScopedOverride load(dynio64_loader_calls.load_library, &load_nothing);
    EXPECT_EQ(_posix_64bit_io_available(), 0u);
    // Neither init nor a second query tries again, so the load count stays at 1.
    _posix_io_init();
    EXPECT_EQ(_posix_64bit_io_available(), 0u);
    EXPECT_EQ(loaded.size(), 1u);
    // fini clears the remembered attempt; with nothing missing, the next query binds from the
    // loaded objects.
    _posix_io_fini();
    missing_name = nullptr;
    EXPECT_EQ(_posix_64bit_io_available(), 1u);
}

TEST_F(LargeFileBinding, WrappersUseTheBoundEntryPointExactlyWhileBound) {
    // Before any binding, seeks take the plain path.
    EXPECT_FALSE(seek_uses_large_file_entry());
    ScopedOverride lookup(dynio64_loader_calls.get_proc_address, &lookup_counting_lseek64);
    _posix_io_init();
    ASSERT_EQ(_posix_64bit_io_available(), 1u);
    EXPECT_TRUE(seek_uses_large_file_entry());
    _posix_io_fini();
    // Zeroed because the probe reads the running total; the count left from the bound probe would
    // make the unbound probe report true.
    lseek64_calls = 0;
    EXPECT_FALSE(seek_uses_large_file_entry());
}

}  // namespace
