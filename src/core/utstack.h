// A growable stack of unsigned long values, grown in steps of 5 slots.
#pragma once

#include <cstdint>

class ut_stack {
public:
    // Makes an empty stack of capacity slots (5 when capacity is 0). When the
    // block cannot be allocated every later operation fails.
    explicit ut_stack(unsigned long capacity);
    ~ut_stack();
    ut_stack(const ut_stack&) = delete;
    ut_stack& operator=(const ut_stack&) = delete;

    // Pushes value; returns 1, or 0 when the stack has no block. The block
    // always keeps one free slot: it grows by 5 slots when a push would fill
    // it. A failed growth releases the block and its entries and returns 0.
    unsigned push(unsigned long value);

    // Removes the top entry into out and returns 1; returns 0, leaving out
    // untouched, when the stack is empty or has no block.
    unsigned pop(unsigned long* out);

    // Copies the top entry into out and returns 1; returns 0, leaving out
    // untouched, when the stack is empty or has no block.
    unsigned top(unsigned long* out);

private:
    uint32_t count;
    uint32_t capacity;
    unsigned long* items;
};
