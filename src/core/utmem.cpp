// The ut_alloc family over the C library's allocator, with one retry when the
// out-of-memory hook asks for it.
#include "core/utmem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/utfatal.h"

unsigned g_utmem_aborted = 0;

namespace {

const a_utmem_backend DEFAULT_BACKEND = {std::malloc, std::realloc, ut_out_of_memory};
const a_utmem_backend* backend = &DEFAULT_BACKEND;

// malloc with the retry rule: one more try only when the hook answers non-zero.
void* malloc_with_retry(unsigned size) {
    void* block = backend->malloc_fn(size);
    if (block == nullptr && backend->out_of_memory_fn() != 0) {
        block = backend->malloc_fn(size);
    }
    return block;
}

// realloc of a non-NULL block to a non-zero size with the retry rule.
void* realloc_with_retry(void* block, unsigned size) {
    void* resized = backend->realloc_fn(block, size);
    if (resized == nullptr && backend->out_of_memory_fn() != 0) {
        resized = backend->realloc_fn(block, size);
    }
    return resized;
}

// Allocates a zero-filled block of size bytes (not 0); NULL on failure.
void* zeroed_block(unsigned size) {
    void* block = malloc_with_retry(size);
    if (block != nullptr) {
        std::memset(block, 0, size);
    }
    return block;
}

}  // namespace

const a_utmem_backend* ut_set_memory_backend(const a_utmem_backend* replacement) {
    const a_utmem_backend* previous = backend;
    backend = replacement != nullptr ? replacement : &DEFAULT_BACKEND;
    return previous;
}

unsigned ut_out_of_memory() { return 0; }

void* ut_alloc(unsigned size) { return ut_alloc_track(size, nullptr, 0); }

void* ut_alloc_track(unsigned size, const char* /*tag*/, unsigned nofail) {
    if (size == 0) {
        return nullptr;
    }
    void* block = malloc_with_retry(size);
    if (block == nullptr && nofail == 0) {
        ut_fatal("Out of memory (ut_alloc)");
    }
    return block;
}

void* ut_malloc(unsigned size) { return size == 0 ? nullptr : malloc_with_retry(size); }

void* uimalloc(unsigned size) { return ut_malloc(size); }

void* ut_calloc(unsigned size) { return size == 0 ? nullptr : zeroed_block(size); }

void* uicalloc(unsigned count, unsigned size) {
    const uint64_t total = static_cast<uint64_t>(count) * size;
    if (total == 0 || total > UINT32_MAX) {
        return nullptr;
    }
    return zeroed_block(static_cast<unsigned>(total));
}

void* ut_memdup(const void* src, unsigned size) {
    if (src == nullptr) {
        return nullptr;
    }
    void* copy = ut_malloc(size);
    if (copy != nullptr) {
        std::memcpy(copy, src, size);
    }
    return copy;
}

void* ut_realloc(void* block, unsigned size) {
    if (block == nullptr) {
        return ut_malloc(size);
    }
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    void* resized = realloc_with_retry(block, size);
    if (resized == nullptr) {
        ut_fatal("Out of memory");
    }
    return resized;
}

void* uirealloc(void* block, unsigned size) { return ut_realloc(block, size); }

void ut_free(void* block) { std::free(block); }

void uifree(void* block) { ut_free(block); }

void utmem_abort() { g_utmem_aborted = 1; }

void ut_start_trackmem() {}

void ut_stop_trackmem() {}

unsigned ut_trackmem() { return 0; }
