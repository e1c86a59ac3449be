// The record that receives the values of a key=value parse: one heap-owned
// value slot per accepted key, plus a buffer that names the text a failed
// parse stopped at.
#pragma once

#include <cstddef>
#include <cstdint>

struct a_string_parms {
    uint16_t count;  // number of value slots
    // count + 1 entries: values[0..count-1] are NULL or ut_alloc copies owned
    // by the record; values[count] is the KEY_VALUE_ERROR_TEXT_SIZE-byte
    // error-text buffer.
    char** values;
    uint8_t flags;  // bit 0 is cleared by InitSizedStringParms; otherwise unused
};

// Prepares parms with n empty value slots and an empty ("") error-text
// buffer; clears bit 0 of flags. Returns 1; returns 0 when an allocation
// fails, after freeing what it allocated, with values NULL.
unsigned InitSizedStringParms(a_string_parms* parms, unsigned short n);

// Wipes every stored value with zero bytes, frees it and sets its slot NULL,
// from the last slot down; then wipes and frees the error-text buffer and the
// array, and sets values NULL (count is kept). Does nothing when values is NULL.
void FreeStringParms(a_string_parms* parms);

// Overwrites length bytes of block with zero bytes (a store the compiler
// keeps), then releases the block with ut_free. A NULL block is ignored.
void wipe_and_free(void* block, std::size_t length);
