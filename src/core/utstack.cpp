// Stack of unsigned long values in a block from ut_alloc.
#include "core/utstack.h"

#include "core/utmem.h"

namespace {

const uint32_t GROWTH_STEP = 5;

// Bytes for slots entries, or 0 when that does not fit in 32 bits.
unsigned bytes_for(uint64_t slots) {
    const uint64_t bytes = slots * sizeof(unsigned long);
    return bytes > UINT32_MAX ? 0 : static_cast<unsigned>(bytes);
}

}  // namespace

ut_stack::ut_stack(unsigned long initial_capacity) : count(0), capacity(0), items(nullptr) {
    const uint64_t slots = initial_capacity == 0 ? GROWTH_STEP : initial_capacity;
    const unsigned bytes = bytes_for(slots);
    if (bytes != 0) {
        items = static_cast<unsigned long*>(ut_alloc(bytes));
    }
    if (items != nullptr) {
        capacity = static_cast<uint32_t>(slots);
    }
}

ut_stack::~ut_stack() { ut_free(items); }

unsigned ut_stack::push(unsigned long value) {
    if (items == nullptr) {
        return 0;
    }
    if (count + 1 == capacity) {
        const uint64_t grown = static_cast<uint64_t>(capacity) + GROWTH_STEP;
        const unsigned bytes = bytes_for(grown);
        void* resized = bytes == 0 ? nullptr : ut_realloc(items, bytes);
        if (resized == nullptr) {
            // The entries are given up; the old block must not leak.
            ut_free(items);
            items = nullptr;
            count = 0;
            capacity = 0;
            return 0;
        }
        items = static_cast<unsigned long*>(resized);
        capacity = static_cast<uint32_t>(grown);
    }
    items[count] = value;
    ++count;
    return 1;
}

unsigned ut_stack::pop(unsigned long* out) {
    if (count == 0 || items == nullptr) {
        return 0;
    }
    --count;
    *out = items[count];
    return 1;
}

unsigned ut_stack::top(unsigned long* out) {
    if (count == 0 || items == nullptr) {
        return 0;
    }
    *out = items[count - 1];
    return 1;
}
