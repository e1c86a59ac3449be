#include "core/utstr.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/utmem.h"

namespace {

// Empties dest when there is a byte to hold the NUL.
void empty_destination(char* dest, unsigned size) {
    if (dest != nullptr && size != 0) {
        dest[0] = '\0';
    }
}

// Copies `taken` bytes of src into (dest, size), cut to size - 1, and writes the NUL.
// size must be non-zero; src may lie inside the same buffer. Returns the number of bytes copied.
unsigned copy_cut(char* dest, unsigned size, const char* src, unsigned taken) {
    unsigned copied = taken < size - 1 ? taken : size - 1;
    memmove(dest, src, copied);
    dest[copied] = '\0';
    return copied;
}

// Continuation of a chaining copy into (dest, size) that copied `copied` bytes: the NUL just
// written and the bytes from it to the end, or one past the buffer and 0 when it is full.
void report_continuation(char* dest, unsigned size, unsigned copied, char** end, unsigned* room) {
    unsigned left = size - copied;
    if (left == 1) {
        left = 0;
    }
    if (end != nullptr) {
        *end = dest + size - left;
    }
    if (room != nullptr) {
        *room = left;
    }
}

// Stores a continuation point and its room, each when asked for.
void report_position(char* position, unsigned left, char** end, unsigned* room) {
    if (end != nullptr) {
        *end = position;
    }
    if (room != nullptr) {
        *room = left;
    }
}

// Length of dest's text within size. A text without a NUL within size is cut to size - 1 bytes
// so that it is terminated inside the buffer; *unterminated says so. size must be non-zero.
unsigned terminated_length(char* dest, unsigned size, bool* unterminated) {
    unsigned length = ut_strnlen(dest, size);
    *unterminated = length == size;
    if (*unterminated) {
        length = size - 1;
        dest[length] = '\0';
    }
    return length;
}

// Appends the `taken` bytes of src after dest's text. Stores the text's length before the call
// in *dest_length and returns the number of bytes copied; *fitted tells whether all were.
unsigned append_cut(char* dest, unsigned size, const char* src, unsigned taken, unsigned* dest_length, bool* fitted) {
    bool unterminated = false;
    unsigned length = terminated_length(dest, size, &unterminated);
    unsigned room_before = size - length - 1;
    unsigned copied = copy_cut(dest + length, size - length, src, taken);
    *dest_length = length;
    *fitted = !unterminated && taken <= room_before;
    return copied;
}

}  // namespace

unsigned ut_strcpy(char* dest, unsigned size, const char* src) {
    if (src == nullptr) {
        empty_destination(dest, size);
        return 0;
    }
    if (size == 0 || dest == nullptr) {
        return src[0] == '\0' ? 1 : 0;
    }
    unsigned taken = ut_strnlen(src, size);
    copy_cut(dest, size, src, taken);
    return taken < size ? 1 : 0;
}

unsigned ut_strcpy(char* dest, unsigned size, const char* src, char** end, unsigned* room) {
    if (src == nullptr) {
        empty_destination(dest, size);
        return 0;
    }
    if (size == 0 || dest == nullptr) {
        report_position(dest, 0, end, room);
        return 0;
    }
    unsigned taken = ut_strnlen(src, size);
    unsigned copied = copy_cut(dest, size, src, taken);
    report_continuation(dest, size, copied, end, room);
    return taken < size ? 1 : 0;
}

unsigned ut_strncpy(char* dest, unsigned size, const char* src, unsigned n, char** end, unsigned* room) {
    if (src == nullptr) {
        report_position(dest, size, end, room);
        return n == 0 ? 1 : 0;
    }
    if (size == 0 || dest == nullptr) {
        report_position(dest, 0, end, room);
        return 0;
    }
    unsigned taken = ut_strnlen(src, n);
    unsigned copied = copy_cut(dest, size, src, taken);
    report_continuation(dest, size, copied, end, room);
    return taken < size ? 1 : 0;
}

unsigned ut_strcat(char* dest, unsigned size, const char* src) { return ut_strcat(dest, size, src, nullptr, nullptr); }

unsigned ut_strcat(char* dest, unsigned size, const char* src, char** end, unsigned* room) {
    if (src == nullptr) {
        empty_destination(dest, size);
        return 0;
    }
    if (size == 0 || dest == nullptr) {
        report_position(dest, 0, end, room);
        return src[0] == '\0' ? 1 : 0;
    }
    unsigned dest_length = 0;
    bool fitted = false;
    unsigned taken = ut_strnlen(src, size);
    unsigned copied = append_cut(dest, size, src, taken, &dest_length, &fitted);
    unsigned room_before = size - dest_length - 1;
    unsigned left = copied == room_before ? 0 : room_before - copied + 1;
    report_position(dest + dest_length + copied, left, end, room);
    return fitted ? 1 : 0;
}

unsigned ut_strncat(char* dest, unsigned size, const char* src, unsigned n, char** end, unsigned* room) {
    if (src == nullptr) {
        empty_destination(dest, size);
        return 0;
    }
    if (size == 0 || dest == nullptr) {
        report_position(dest, 0, end, room);
        return 0;
    }
    unsigned dest_length = 0;
    bool fitted = false;
    unsigned taken = ut_strnlen(src, n);
    unsigned copied = append_cut(dest, size, src, taken, &dest_length, &fitted);
    report_continuation(dest + dest_length, size - dest_length, copied, end, room);
    return fitted ? 1 : 0;
}

long ut_vsnprintf(char* buf, unsigned size, const char* fmt, va_list args) {
    if (size == 0) {
        return -1;
    }
    int length = vsnprintf(buf, size, fmt, args);
    buf[size - 1] = '\0';
    if (length < 0 || static_cast<unsigned>(length) >= size) {
        return -1;
    }
    return length;
}

long ut_snprintf(char* buf, unsigned size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    long result = ut_vsnprintf(buf, size, fmt, args);
    va_end(args);
    return result;
}

bool ut_memcpy(void* dest, unsigned size, const void* src, unsigned n, void** end, unsigned* room) {
    unsigned copied = n < size ? n : size;
    if (copied != 0) {
        memcpy(dest, src, copied);
    }
    if (end != nullptr) {
        *end = static_cast<char*>(dest) + copied;
    }
    if (room != nullptr) {
        *room = size - copied;
    }
    return copied == n;
}

unsigned AddCharsToBuffer(char* buf, unsigned size, unsigned length, const char* src) {
    if (src == nullptr || size == 0 || length >= size - 1) {
        return length;
    }
    unsigned copied = ut_strnlen(src, size - length - 1);
    memcpy(buf + length, src, copied);
    buf[length + copied] = '\0';
    return length + copied;
}

char* ut_strdup(const char* s) {
    if (s == nullptr) {
        return nullptr;
    }
    size_t length = strlen(s);
    if (length >= UINT_MAX) {
        return nullptr;
    }
    return ut_strndup(s, static_cast<unsigned>(length));
}

char* ut_strndup(const char* s, unsigned n) {
    if (s == nullptr) {
        return nullptr;
    }
    unsigned length = ut_strnlen(s, n);
    if (length == UINT_MAX) {
        return nullptr;
    }
    char* copy = static_cast<char*>(ut_alloc(length + 1));
    if (copy == nullptr) {
        return nullptr;
    }
    memcpy(copy, s, length);
    copy[length] = '\0';
    return copy;
}

unsigned ut_strnlen(const char* s, unsigned n) {
    const void* nul = memchr(s, '\0', n);
    return nul == nullptr ? n : static_cast<unsigned>(static_cast<const char*>(nul) - s);
}

unsigned ut_wcslen(const unsigned short* s) {
    unsigned length = 0;
    while (s[length] != 0) {
        ++length;
    }
    return length;
}

unsigned isAscii7(const char* s, unsigned n) {
    if (s == nullptr) {
        return 1;
    }
    for (unsigned i = 0; i < n; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0x80) != 0) {
            return 0;
        }
    }
    return 1;
}
