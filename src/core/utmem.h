// Raw memory blocks for the whole library. Every block comes from the C
// library's allocator, so blocks from any of these functions may be given to
// ut_free. A failed allocation asks the out-of-memory hook once and retries
// only when it answers non-zero. Sizes are 32-bit byte counts.
#pragma once

#include <cstddef>

// Set to 1 by utmem_abort; nothing reads it.
extern unsigned g_utmem_aborted;

// Allocates size bytes. Returns NULL for size 0 (no message), and on failure
// reports "Out of memory (ut_alloc)" through ut_fatal and returns NULL.
void* ut_alloc(unsigned size);

// As ut_alloc; tag is ignored. With nofail non-zero a failure returns NULL
// without a message.
void* ut_alloc_track(unsigned size, const char* tag, unsigned nofail);

// Allocates size bytes. Returns NULL for size 0 and on failure, without a message.
void* ut_malloc(unsigned size);

// Same as ut_malloc.
void* uimalloc(unsigned size);

// Allocates size zero-filled bytes (one argument). Returns NULL for size 0 and
// on failure, without a message.
void* ut_calloc(unsigned size);

// Allocates count * size zero-filled bytes. Returns NULL when the product is 0,
// does not fit in 32 bits (nothing is allocated) or the allocation fails.
void* uicalloc(unsigned count, unsigned size);

// Returns a new block holding a copy of the size bytes at src, or NULL when src
// is NULL, size is 0 or the allocation fails (no message).
void* ut_memdup(const void* src, unsigned size);

// Resizes block to size bytes and returns the new block. Size 0 frees block and
// returns NULL. A NULL block is allocated as by ut_malloc. When resizing an
// existing block fails, reports "Out of memory" through ut_fatal and returns
// NULL; the old block then stays allocated and unchanged.
void* ut_realloc(void* block, unsigned size);

// Same as ut_realloc.
void* uirealloc(void* block, unsigned size);

// Releases a block from any function above; NULL is ignored.
void ut_free(void* block);

// Same as ut_free.
void uifree(void* block);

// Sets g_utmem_aborted to 1.
void utmem_abort();

// Memory tracking is not supported: these do nothing, ut_trackmem returns 0.
void ut_start_trackmem();
void ut_stop_trackmem();
unsigned ut_trackmem();

// The out-of-memory hook: a non-zero answer asks for one more try.
// This library has nothing to release, so it always answers 0.
unsigned ut_out_of_memory();

// The allocator beneath the functions above: the C library's malloc and
// realloc and the out-of-memory hook. Tests install another to make
// allocations fail; blocks are always released with the C library's free, so
// a replacement must hand out blocks from malloc/realloc.
struct a_utmem_backend {
    void* (*malloc_fn)(std::size_t size);
    void* (*realloc_fn)(void* block, std::size_t size);
    unsigned (*out_of_memory_fn)();
};

// Installs backend (NULL restores the default) and returns the one it replaces.
// The backend must outlive its use; not synchronised.
const a_utmem_backend* ut_set_memory_backend(const a_utmem_backend* backend);
