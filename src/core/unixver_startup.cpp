// The start-up line of a program: its build host's description, on request.
#include "core/unixver.h"

#include <cstdio>
#include <cstring>

#include "core/utenv.h"

namespace {

// The string of the record that the start-up line shows: the fifteenth from the
// marker on, the UNAME entry of every program's record.
constexpr unsigned STARTUP_LINE_STRING = 14;

// The index-th NUL-terminated string of record[0, size), or NULL when the record
// ends before it.
const char* nth_string(const char* record, unsigned size, unsigned index) {
    unsigned position = 0;
    for (unsigned i = 0; i < index; ++i) {
        const void* end = std::memchr(record + position, '\0', size - position);
        if (end == nullptr) return nullptr;
        position = static_cast<unsigned>(static_cast<const char*>(end) - record) + 1;
        if (position >= size) return nullptr;
    }
    return std::memchr(record + position, '\0', size - position) != nullptr ? record + position : nullptr;
}

}  // namespace

dbversion_info::dbversion_info(const char* record, unsigned size) {
    char value[2];
    if (record == nullptr || ut_getenv("VORNA_VERSION_INFO", value, sizeof value) == nullptr) return;
    const char* line = nth_string(record, size, STARTUP_LINE_STRING);
    if (line != nullptr) std::printf("%s\n", line);
}
