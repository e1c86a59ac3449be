/*
 * Installs a counting memory backend beneath the ut_alloc family. Each malloc and realloc is
 * counted and records its size, and it fails while failures_left is nonzero, taking one off per
 * failure. The out-of-memory hook counts its calls and answers hook_answer. A single file-scope
 * state serves every FailingAllocator, which resets that state when it is built and restores the
 * previous backend when it is destroyed.
 */
#include "failing_allocator.h"

#include <cstdlib>

namespace {

FailingAllocatorState current;

bool fail_this_call() {
    if (current.failures_left == 0) return false;
    --current.failures_left;
    return true;
}

void* counting_malloc(std::size_t size) {
    ++current.malloc_calls;
    current.last_size = size;
    return fail_this_call() ? nullptr : std::malloc(size);
}

void* counting_realloc(void* block, std::size_t size) {
    ++current.realloc_calls;
    current.last_size = size;
    return fail_this_call() ? nullptr : std::realloc(block, size);
}

unsigned counting_hook() {
    ++current.hook_calls;
    return current.hook_answer;
}

const a_utmem_backend COUNTING_BACKEND = {counting_malloc, counting_realloc, counting_hook};

}  // namespace

FailingAllocator::FailingAllocator() : previous_(nullptr) {
    current = FailingAllocatorState();
    previous_ = ut_set_memory_backend(&COUNTING_BACKEND);
}

FailingAllocator::~FailingAllocator() { ut_set_memory_backend(previous_); }

FailingAllocatorState& FailingAllocator::state() { return current; }
