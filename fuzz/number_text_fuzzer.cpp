// Number text: the 32- and 64-bit readers and writers and gfmt. Oracles: a
// reader stops inside the text and changes errno only as its contract says;
// a written number reads back to the same value in its radix; no writer goes
// past the room its contract names, and gfmt never past its width.
//
// Input: a radix byte, a width byte, eight value bytes, then the text.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/gfmt.h"
#include "core/native32.h"
#include "core/native64.h"
#include "fuzz_support.h"

namespace {

constexpr const char* TARGET_NAME = "number_text";

template <typename Reader>
void check_reader(const std::vector<char>& text, int radix, Reader read) {
    char* end = nullptr;
    errno = 0;
    read(text.data(), &end, radix);
    if (end < text.data() || end > text.data() + text.size() - 1) fuzz_fail(TARGET_NAME, "reader stopped outside");
    if (errno != 0 && errno != ERANGE && errno != EINVAL) fuzz_fail(TARGET_NAME, "reader set an unexpected errno");
    const bool radix_ok = radix == 0 || (radix >= 2 && radix <= 36);
    if (errno == EINVAL && radix_ok) fuzz_fail(TARGET_NAME, "EINVAL for a valid radix");
}

// Writes value in radix and reads it back: the signed form in radix 10, the
// bits as an unsigned number in every other radix.
void check_round_trip(uint64_t bits, int radix) {
    GuardedBuffer buffer(65);
    i64toa(static_cast<int64_t>(bits), buffer.data(), radix);
    if (!buffer.guard_intact()) fuzz_fail(TARGET_NAME, "i64toa wrote past 65 bytes");
    char* end = nullptr;
    errno = 0;
    const bool radix_ok = radix >= 2 && radix <= 36;
    if (!radix_ok) {
        if (buffer.data()[0] != '\0') fuzz_fail(TARGET_NAME, "i64toa wrote digits for a bad radix");
        return;
    }
    uint64_t back = radix == 10 ? static_cast<uint64_t>(strtoi64(buffer.data(), &end, radix))
                                : strtou64(buffer.data(), &end, radix);
    if (back != bits || *end != '\0' || errno != 0) fuzz_fail(TARGET_NAME, "64-bit text did not read back");

    GuardedBuffer small(33);
    const uint32_t low = static_cast<uint32_t>(bits);
    i32toa(static_cast<int32_t>(low), small.data(), radix);
    if (!small.guard_intact()) fuzz_fail(TARGET_NAME, "i32toa wrote past 33 bytes");
    uint32_t back32 =
        radix == 10 ? static_cast<uint32_t>(strtoi32(small.data(), &end, radix)) : strtou32(small.data(), &end, radix);
    if (back32 != low || *end != '\0' || errno != 0) fuzz_fail(TARGET_NAME, "32-bit text did not read back");
    u32toa(low, small.data(), radix);
    if (!small.guard_intact() || strtou32(small.data(), &end, radix) != low) {
        fuzz_fail(TARGET_NAME, "u32toa text did not read back");
    }
    u64toa(bits, buffer.data(), radix);
    if (!buffer.guard_intact() || strtou64(buffer.data(), &end, radix) != bits) {
        fuzz_fail(TARGET_NAME, "u64toa text did not read back");
    }
}

void check_gfmt(uint64_t bits, int width) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    GuardedBuffer out(width > 0 ? static_cast<size_t>(width) : 0);
    int written = gfmt(x, out.data(), width);
    if (!out.guard_intact()) fuzz_fail(TARGET_NAME, "gfmt wrote past its width");
    if (written < 0 || written > (width > 0 ? width : 0)) fuzz_fail(TARGET_NAME, "gfmt count outside its width");
    if (written > 0 && !std::isfinite(x)) fuzz_fail(TARGET_NAME, "gfmt wrote an infinity or NaN");
    for (int i = 0; i < written; ++i) {
        if (std::strchr("0123456789.-E", out.data()[i]) == nullptr) fuzz_fail(TARGET_NAME, "gfmt wrote a stray byte");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const int radix = static_cast<int>(input.byte() % 40) - 1;
    const int width = static_cast<int>(input.byte() % 48) - 2;
    const uint64_t bits = input.u64();
    const std::string text = input.text();
    const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);

    check_reader(exact, radix, strtou32);
    check_reader(exact, radix, strtoi32);
    check_reader(exact, radix, strtou64);
    check_reader(exact, radix, strtoi64);
    check_round_trip(bits, radix);
    check_gfmt(bits, width);
    return 0;
}
