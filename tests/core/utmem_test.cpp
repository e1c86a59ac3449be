/*
 * Tests the allocation wrappers over a backend that FailingAllocator counts and can make fail.
 * Zero sizes, null sources and overflowing counts return null without reaching the backend, and
 * successful calls zero-fill or copy as their names say. On a failure a wrapper asks the
 * out-of-memory hook once and retries only when the hook answers yes; some forms also print a
 * message on standard output. Those failure cases run in child processes, so both output streams
 * can be compared.
 */
#include "core/utmem.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "support/child_process.h"

namespace {

TEST(UtMem, ZeroSizesGiveNullWithoutAllocating) {
    FailingAllocator allocator;
    char source[4] = "abc";
    EXPECT_EQ(ut_alloc(0), nullptr);
    EXPECT_EQ(ut_alloc_track(0, "tag", 0), nullptr);
    EXPECT_EQ(ut_malloc(0), nullptr);
    EXPECT_EQ(uimalloc(0), nullptr);
    EXPECT_EQ(ut_calloc(0), nullptr);
    EXPECT_EQ(uicalloc(0, 8), nullptr);
    EXPECT_EQ(uicalloc(8, 0), nullptr);
    EXPECT_EQ(ut_memdup(source, 0), nullptr);
    EXPECT_EQ(ut_memdup(nullptr, 4), nullptr);
    EXPECT_EQ(ut_realloc(nullptr, 0), nullptr);
    // Every zero-size or null-source call returned before calling malloc or realloc.
    EXPECT_EQ(allocator.state().malloc_calls, 0u);
    EXPECT_EQ(allocator.state().realloc_calls, 0u);
}

TEST(UtMem, UicallocRefusesAProductBeyond32BitsWithoutAllocating) {
    FailingAllocator allocator;
    // 0x10000 times 0x10000 is 2^32, one past the 32-bit range, and 0xFFFFFFFF times 2 overflows
    // as well.
    EXPECT_EQ(uicalloc(0x10000, 0x10000), nullptr);
    EXPECT_EQ(uicalloc(0xFFFFFFFFu, 2), nullptr);
    EXPECT_EQ(allocator.state().malloc_calls, 0u);
}

TEST(UtMem, CallocFamilyZeroFillsAndMemdupCopies) {
    unsigned char* one = static_cast<unsigned char*>(ut_calloc(64));
    unsigned char* two = static_cast<unsigned char*>(uicalloc(16, 4));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(one[i], 0) << i;
        EXPECT_EQ(two[i], 0) << i;
    }
    // sizeof counts the embedded NUL and the final one, so the copy is checked past the first
    // terminator.
    const char text[] = "memdup\0tail";
    char* copy = static_cast<char*>(ut_memdup(text, sizeof text));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, text, sizeof text), 0);
    ut_free(one);
    uifree(two);
    ut_free(copy);
}

TEST(UtMem, ReallocKeepsContentsAndSizeZeroFrees) {
    char* block = static_cast<char*>(ut_alloc(4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    block = static_cast<char*>(ut_realloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "abc");
    // Shrinking to 2 bytes keeps the first two.
    block = static_cast<char*>(uirealloc(block, 2));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "ab", 2), 0);
    // Size 0 releases the block; the sanitizer build reports a leak otherwise.
    EXPECT_EQ(ut_realloc(block, 0), nullptr);
    ut_free(nullptr);
    uifree(nullptr);
}

TEST(UtMem, ReallocOfNullAllocatesLikeMalloc) {
    FailingAllocator allocator;
    // A null block goes to malloc, not to realloc, with the requested size.
    void* block = ut_realloc(nullptr, 32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator.state().malloc_calls, 1u);
    EXPECT_EQ(allocator.state().realloc_calls, 0u);
    EXPECT_EQ(allocator.state().last_size, 32u);
    ut_free(block);
}

TEST(UtMem, TrackingHooksDoNothing) {
    ut_start_trackmem();
    ut_stop_trackmem();
    EXPECT_EQ(ut_trackmem(), 0u);
    EXPECT_EQ(ut_out_of_memory(), 0u);
    // The abort hook only records, in g_utmem_aborted, that it ran.
    utmem_abort();
    EXPECT_EQ(g_utmem_aborted, 1u);
}

// One allocation under the failing backend, run in a child so that the
// ut_fatal message on standard output can be read back.
struct RetryCase {
    const char* name;
    // Receives the pre-made block, so the realloc cases can resize it; the other cases ignore it.
    std::function<void*(void* existing)> allocate;
    // How many backend calls fail before one succeeds.
    unsigned failures;
    // What the out-of-memory hook answers; nonzero means retry.
    unsigned hook_answer;
    unsigned expected_allocator_calls;  // malloc, or realloc for an existing block
    bool expect_null;
    const char* expected_stdout;
};

// Runs one case in a child and compares the counts it prints on standard error, and its standard
// output, with what the row expects.
void check_retry_case(const RetryCase& c) {
    ChildResult child = run_in_child([&c] {
        // Made with std::malloc before the failing backend is set up, so this allocation is
        // neither counted nor made to fail.
        char* existing = static_cast<char*>(std::malloc(8));
        std::memcpy(existing, "kept", 5);
        FailingAllocator allocator;
        allocator.state().failures_left = c.failures;
        allocator.state().hook_answer = c.hook_answer;
        void* result = c.allocate(existing);
        const FailingAllocatorState& s = allocator.state();
        // The counts go to standard error because standard output is kept for the out-of-memory
        // message.
        std::fprintf(stderr, "calls=%u hooks=%u null=%d kept=%s", s.malloc_calls + s.realloc_calls, s.hook_calls,
                     result == nullptr ? 1 : 0, existing);
        return 0;
    });
    ASSERT_TRUE(child.exited_with(0)) << c.name << " " << child.err;
    // A hook is asked once per failed first try; never more.
    const unsigned expected_hooks = c.failures > 0 ? 1 : 0;
    // A failed realloc leaves the old block allocated and unchanged; the
    // other cases never touch it.
    const std::string expected_err = "calls=" + std::to_string(c.expected_allocator_calls) +
                                     " hooks=" + std::to_string(expected_hooks) +
                                     " null=" + (c.expect_null ? "1" : "0") + " kept=kept";
    EXPECT_EQ(child.err, expected_err) << c.name;
    EXPECT_EQ(child.out, c.expected_stdout) << c.name;
}

// More failures than any case makes calls, so every try fails.
const unsigned ALWAYS = 100;

TEST(UtMem, OutOfMemoryHookIsAskedAndARetryHappensOnlyOnItsYes) {
    // Each row gives backend failures, the hook's answer, expected backend calls, a null result
    // and standard output. Only ut_alloc, ut_alloc_track without nofail and the realloc of an
    // existing block print a message. A hook yes gives two backend calls and a no gives one.
    auto alloc = [](void*) { return ut_alloc(16); };
    const RetryCase cases[] = {
        {"alloc, hook says no", alloc, ALWAYS, 0, 1, true, "Out of memory (ut_alloc)\n"},
        {"alloc, hook says yes, retry works", alloc, 1, 1, 2, false, ""},
        {"alloc, hook says yes, retry fails too", alloc, ALWAYS, 1, 2, true, "Out of memory (ut_alloc)\n"},
        {"alloc_track without nofail", [](void*) { return ut_alloc_track(16, "tag", 0); }, ALWAYS, 0, 1, true,
         "Out of memory (ut_alloc)\n"},
        {"alloc_track with nofail", [](void*) { return ut_alloc_track(16, "tag", 1); }, ALWAYS, 1, 2, true, ""},
        {"malloc", [](void*) { return ut_malloc(16); }, ALWAYS, 1, 2, true, ""},
        {"uimalloc", [](void*) { return uimalloc(16); }, ALWAYS, 0, 1, true, ""},
        {"calloc", [](void*) { return ut_calloc(16); }, ALWAYS, 1, 2, true, ""},
        {"uicalloc", [](void*) { return uicalloc(4, 4); }, ALWAYS, 1, 2, true, ""},
        {"memdup", [](void*) { return ut_memdup("abcd", 4); }, ALWAYS, 1, 2, true, ""},
        {"realloc of NULL", [](void*) { return ut_realloc(nullptr, 16); }, ALWAYS, 1, 2, true, ""},
        {"realloc of a block, hook says no", [](void* b) { return ut_realloc(b, 4096); }, ALWAYS, 0, 1, true,
         "Out of memory\n"},
        {"uirealloc of a block, hook says yes", [](void* b) { return uirealloc(b, 4096); }, ALWAYS, 1, 2, true,
         "Out of memory\n"},
    };
    for (const RetryCase& c : cases) {
        check_retry_case(c);
    }
}

TEST(UtMem, ReallocRetryThatSucceedsKeepsTheContents) {
    ChildResult child = run_in_child([] {
        char* block = static_cast<char*>(ut_alloc(8));
        std::memcpy(block, "kept", 5);
        FailingAllocator allocator;
        allocator.state().failures_left = 1;
        allocator.state().hook_answer = 1;
        // The first realloc fails, the hook says yes and the second succeeds, so two realloc calls
        // happen and the contents arrive intact.
        char* resized = static_cast<char*>(ut_realloc(block, 4096));
        std::fprintf(stderr, "%s %u", resized != nullptr ? resized : "(null)", allocator.state().realloc_calls);
        ut_free(resized);
        return 0;
    });
    ASSERT_TRUE(child.exited_with(0)) << child.err;
    EXPECT_EQ(child.err, "kept 2");
    EXPECT_EQ(child.out, "");
}

}  // namespace
