/*
 * Swaps in a memory backend whose malloc and realloc succeed a chosen number of times and then
 * return null, and restores the earlier backend on destruction.
 */
#include "allocation_failure.h"

#include <cstdlib>

namespace {

unsigned successes_left = 0;
bool refused_one = false;

// Each call spends one success. At zero it refuses and notes it, so refused() tells whether a
// failure really happened.
bool may_allocate() {
    if (successes_left == 0) {
        refused_one = true;
        return false;
    }
    --successes_left;
    return true;
}

void* limited_malloc(std::size_t size) { return may_allocate() ? std::malloc(size) : nullptr; }

void* limited_realloc(void* block, std::size_t size) { return may_allocate() ? std::realloc(block, size) : nullptr; }

unsigned never_retry() { return 0; }

const a_utmem_backend LIMITED_BACKEND = {limited_malloc, limited_realloc, never_retry};

}  // namespace

FailAfterAllocations::FailAfterAllocations(unsigned successes) {
    successes_left = successes;
    refused_one = false;
    previous_ = ut_set_memory_backend(&LIMITED_BACKEND);
}

FailAfterAllocations::~FailAfterAllocations() { ut_set_memory_backend(previous_); }

bool FailAfterAllocations::refused() const { return refused_one; }
