// Intrusive list node and list head.
#include "core/utlist.h"

#include <cstdint>

#include "core/utmem.h"

namespace {

// ut_alloc for a class-level operator new: NULL when the size does not fit in 32 bits.
void* allocate_object(std::size_t size) { return size > UINT32_MAX ? nullptr : ut_alloc(static_cast<unsigned>(size)); }

}  // namespace

c_utils_link::~c_utils_link() { unlink(); }

void c_utils_link::unlink() {
    prev->next = next;
    next->prev = prev;
    next = this;
    prev = this;
}

void* c_utils_link::operator new(std::size_t size) noexcept { return allocate_object(size); }

void c_utils_link::operator delete(void* block) noexcept { ut_free(block); }

c_utils_list_base::~c_utils_list_base() = default;

void* c_utils_list_base::operator new(std::size_t size) noexcept { return allocate_object(size); }

void c_utils_list_base::operator delete(void* block) noexcept { ut_free(block); }
