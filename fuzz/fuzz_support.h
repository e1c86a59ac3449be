// What the fuzz targets share: taking typed values off the front of the
// fuzzer's bytes, failing loudly when an oracle does not hold, checking that
// a buffer's guard bytes are intact, and a scratch file for the parsers that
// read from a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Takes values off the front of the input; once it is used up every value is 0
// and every text empty, so any input is a valid input.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : next_(data), end_(data + size) {}

    uint8_t byte();
    uint64_t u64();
    // The bytes up to the next zero byte (which is passed over) or the end.
    std::string text();
    // True once every byte was taken.
    bool exhausted() const { return next_ == end_; }
    // Everything not yet taken.
    std::vector<unsigned char> rest();

private:
    const uint8_t* next_;
    const uint8_t* end_;
};

// Prints "<target>: <what>" on standard error and aborts, which libFuzzer and
// the corpus replay both report as a failure.
[[noreturn]] void fuzz_fail(const char* target, const std::string& what);

// A heap buffer of `size` usable bytes followed by guard bytes, so that a
// write past the usable bytes shows in guard_intact.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size);
    char* data() { return bytes_.data(); }
    size_t size() const { return size_; }
    // True when no byte after the usable ones was changed.
    bool guard_intact() const;

private:
    size_t size_;
    std::vector<char> bytes_;
};

// Writes bytes into a file of its own under a private temporary folder made
// once per process, and returns the file's path.
const std::string& write_scratch_file(const std::vector<unsigned char>& bytes);
