#include "core/utheap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

#include "core/utmem.h"
#include "core/utstring.h"

#include <malloc.h>

// The sanitizer runtime's count of live bytes, where the executable links that
// runtime (its header ships with clang only); NULL otherwise.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// Bytes the process holds in live heap blocks (the main arena outside the sanitizer).
std::size_t live_heap_bytes() {
    if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

// Blocks big enough to stand out from bookkeeping, small enough to stay in the main arena.
constexpr unsigned HEAP_TEST_BLOCK_SIZE = 40000;

TEST(UTHeap, DestroyingTheHeapFreesEveryRegisteredBlockAndIgnoresNull) {
    std::optional<UTHeap> heap(std::in_place);
    heap->AutoFree(ut_alloc(HEAP_TEST_BLOCK_SIZE));
    heap->AutoFree(nullptr);
    heap->AutoFree(ut_alloc(HEAP_TEST_BLOCK_SIZE));
    heap->AutoFree(ut_alloc(HEAP_TEST_BLOCK_SIZE));

    const std::size_t before = live_heap_bytes();
    heap.reset();
    EXPECT_GE(before - live_heap_bytes(), 3 * HEAP_TEST_BLOCK_SIZE);
}

TEST(UTHeap, BlocksRegisteredFromSeveralThreadsAreAllFreed) {
    constexpr unsigned THREADS = 8;
    constexpr unsigned BLOCKS_PER_THREAD = 50;
    constexpr unsigned SMALL_BLOCK = 1000;
    std::vector<void*> blocks;
    for (unsigned i = 0; i < THREADS * BLOCKS_PER_THREAD; ++i) {
        blocks.push_back(ut_alloc(SMALL_BLOCK));
    }

    std::optional<UTHeap> heap(std::in_place);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < THREADS; ++t) {
        threads.emplace_back([&heap, &blocks, t] {
            for (unsigned i = 0; i < BLOCKS_PER_THREAD; ++i) {
                heap->AutoFree(blocks[t * BLOCKS_PER_THREAD + i]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    const std::size_t before = live_heap_bytes();
    heap.reset();
    EXPECT_GE(before - live_heap_bytes(), std::size_t{THREADS} * BLOCKS_PER_THREAD * SMALL_BLOCK);
}

TEST(UTHeap, DestroyingAStringFreesTheBlocksOfItsOwnHeapButNotOfABoundOne) {
    UTHeap outside;
    std::optional<UTString> bound(std::in_place, &outside);
    std::optional<UTString> owner(std::in_place);
    owner->heap()->AutoFree(ut_alloc(HEAP_TEST_BLOCK_SIZE));
    outside.AutoFree(ut_alloc(HEAP_TEST_BLOCK_SIZE));

    std::size_t before = live_heap_bytes();
    owner.reset();
    EXPECT_GE(before - live_heap_bytes(), std::size_t{HEAP_TEST_BLOCK_SIZE});

    before = live_heap_bytes();
    bound.reset();
    EXPECT_LT(before - live_heap_bytes(), std::size_t{HEAP_TEST_BLOCK_SIZE});
}

}  // namespace
