// The class-path walk on arbitrary names and class paths, into small buffers.
// Oracles: the answer is 0 or the length of a NUL-terminated result that fits
// the buffer; nothing is written past the buffer; a result found along the
// class path ends with the name, and one found nowhere else is the name.
//
// Input: a room byte, then the name and the class path, each ended by a zero byte.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/lsclasspath.h"
#include "fuzz_support.h"

namespace {

constexpr const char* TARGET_NAME = "class_path";

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const unsigned room = input.byte();
    const std::string name = input.text();
    const std::string class_path = input.text();
    const std::vector<char> exact_path(class_path.c_str(), class_path.c_str() + class_path.size() + 1);

    GuardedBuffer out(room);
    const unsigned length = LS_QualifyFileWithClassPath(name.c_str(), exact_path.data(), out.data(), room);
    if (!out.guard_intact()) fuzz_fail(TARGET_NAME, "result written past its buffer");
    if (room == 0) {
        if (length != 0) fuzz_fail(TARGET_NAME, "an answer without a buffer");
        return 0;
    }
    if (std::memchr(out.data(), '\0', room) == nullptr) fuzz_fail(TARGET_NAME, "result not terminated");
    if (length != std::strlen(out.data())) fuzz_fail(TARGET_NAME, "answer is not the result's length");
    if (length != 0 && !ends_with(out.data(), name)) fuzz_fail(TARGET_NAME, "result does not end with the name");
    return 0;
}
