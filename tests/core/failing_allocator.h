// A memory backend for tests: counts the calls beneath the ut_alloc family
// and makes chosen calls fail.
#pragma once

#include <cstddef>

#include "core/utmem.h"

struct FailingAllocatorState {
    unsigned malloc_calls = 0;
    unsigned realloc_calls = 0;
    unsigned hook_calls = 0;
    std::size_t last_size = 0;   // size asked by the latest malloc or realloc
    unsigned failures_left = 0;  // the next this many malloc/realloc calls fail
    unsigned hook_answer = 0;    // what the out-of-memory hook answers
};

// Installs the counting backend with a fresh state for its lifetime, then
// restores the previous backend.
class FailingAllocator {
public:
    FailingAllocator();
    ~FailingAllocator();
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

    FailingAllocatorState& state();

private:
    const a_utmem_backend* previous_;
};
