// The value record of the key=value parser.
#include "core/stringparms.h"

#include <cstring>

#include "core/buffer_sizes.h"
#include "core/utmem.h"

void wipe_and_free(void* block, std::size_t length) {
    if (block == nullptr) return;
    // Writing through a volatile pointer keeps the zeroing from being dropped as a dead store
    // before the free.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(block);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = 0;
    ut_free(block);
}

unsigned InitSizedStringParms(a_string_parms* parms, unsigned short n) {
    // One entry more than n holds the error-text buffer: for n = 3, four pointers, with values[3]
    // the buffer.
    const unsigned entries = static_cast<unsigned>(n) + 1;
    char** values = static_cast<char**>(ut_alloc(entries * static_cast<unsigned>(sizeof(char*))));
    char* error_text = static_cast<char*>(ut_alloc(KEY_VALUE_ERROR_TEXT_SIZE));
    // If either allocation fails, both are released, so no half-built record is kept.
    if (values == nullptr || error_text == nullptr) {
        ut_free(values);
        ut_free(error_text);
        parms->values = nullptr;
        return 0;
    }
    for (unsigned i = 0; i < n; ++i)
        values[i] = nullptr;
    error_text[0] = '\0';
    values[n] = error_text;
    parms->values = values;
    parms->count = n;
    parms->flags &= static_cast<uint8_t>(~1u);
    return 1;
}

void FreeStringParms(a_string_parms* parms) {
    if (parms->values == nullptr) return;
    // The test i-- > 0 walks from count - 1 down to 0, and it ends at once when count is 0.
    for (unsigned i = parms->count; i-- > 0;) {
        char* value = parms->values[i];
        if (value != nullptr) {
            wipe_and_free(value, std::strlen(value));
            parms->values[i] = nullptr;
        }
    }
    // The error text is wiped across its whole buffer size, not just up to its NUL.
    wipe_and_free(parms->values[parms->count], KEY_VALUE_ERROR_TEXT_SIZE);
    ut_free(parms->values);
    parms->values = nullptr;
}
