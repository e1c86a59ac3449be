/*
 * Implements the shared fuzz helpers. FuzzInput walks from next_ to end_ and gives zeros once past
 * the end. GuardedBuffer fills usable and guard bytes alike with GUARD_BYTE. write_scratch_file
 * makes the folder on its first call and rewrites the same file on every call, so the returned
 * path only ever holds the latest bytes.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr char GUARD_BYTE = '\x5A';
constexpr size_t GUARD_SIZE = 16;

// A private folder under TMPDIR (or /tmp) holding one file, both removed when
// the process ends.
struct ScratchFolder {
    std::string folder;
    std::string file;

    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korva-fuzz-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place, so it is given folder's own writable
        // buffer.
        if (mkdtemp(folder.data()) == nullptr) fuzz_fail("scratch file", "cannot make a temporary folder");
        file = folder + "/input";
    }
    ~ScratchFolder() {
        std::remove(file.c_str());
        std::remove(folder.c_str());
    }
};

}  // namespace

// At the end it returns 0 without moving next_.
uint8_t FuzzInput::byte() { return next_ < end_ ? *next_++ : 0; }

uint64_t FuzzInput::u64() {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        // The first byte taken ends up most significant, so bytes 01 02 followed by nothing give
        // 0x0102000000000000.
        value = value << 8 | byte();
    }
    return value;
}

std::string FuzzInput::text() {
    // An empty input may come as a null pointer, which memchr must not see.
    const uint8_t* zero =
        next_ < end_ ? static_cast<const uint8_t*>(std::memchr(next_, 0, static_cast<size_t>(end_ - next_))) : nullptr;
    const uint8_t* stop = zero != nullptr ? zero : end_;
    std::string taken(next_, stop);
    // The zero byte is passed over so the next text starts after it.
    next_ = zero != nullptr ? zero + 1 : end_;
    return taken;
}

std::vector<unsigned char> FuzzInput::rest() {
    std::vector<unsigned char> taken(next_, end_);
    next_ = end_;
    return taken;
}

void fuzz_fail(const char* target, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

GuardedBuffer::GuardedBuffer(size_t size) : size_(size), bytes_(size + GUARD_SIZE, GUARD_BYTE) {}

bool GuardedBuffer::guard_intact() const {
    for (size_t i = size_; i < bytes_.size(); ++i) {
        if (bytes_[i] != GUARD_BYTE) return false;
    }
    return true;
}

const std::string& write_scratch_file(const std::vector<unsigned char>& bytes) {
    // The static is built on first use and destroyed at exit, which removes the file and then the
    // folder.
    static const ScratchFolder scratch;
    // Truncating keeps a shorter input from leaving bytes of the previous one behind.
    std::ofstream file(scratch.file, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) fuzz_fail("scratch file", "cannot write " + scratch.file);
    return scratch.file;
}
