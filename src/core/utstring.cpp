/*
 * Every change to the text goes through assign_bytes or append_bytes. Both ask grow_for for room,
 * and grow_for applies the growth rule and hands the size to reallocate, the only caller of
 * ut_realloc. Comparisons first settle the no-buffer cases, then compare bytes. The number appends
 * format into a stack array and append the digits. operator<< forwards to operator+=, and
 * operator+ does the same through concatenated on a copy.
 */
#include "core/utstring.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/native32.h"
#include "core/native64.h"
#include "core/utmem.h"
#include "platform/ascii.h"

namespace {

// Every buffer the growth rule touches holds at least this many text bytes.
constexpr uint64_t MINIMUM_CAPACITY = 15;
// Headroom beyond the needed length is half of it, but never more than this.
constexpr uint64_t MAXIMUM_HEADROOM = 256;
// The allocation (capacity + 1 for the NUL) must fit the allocator's 32-bit size.
constexpr uint64_t MAXIMUM_CAPACITY = UINT32_MAX - 1;
// Room for the decimal text of any 64-bit value, its sign and the NUL.
constexpr size_t DECIMAL_ROOM = 24;

// 1 when both texts are equal ignoring ASCII case, else 0.
unsigned equal_ignoring_case(const char* left, const char* right) {
    const auto* a = reinterpret_cast<const unsigned char*>(left);
    const auto* b = reinterpret_cast<const unsigned char*>(right);
    // The walk stops at the left text's NUL or at the first byte pair that differs after folding.
    // The final test then checks that both texts stopped together: "ab" against "AB" ends on NUL
    // and NUL, giving 1, while "ab" against "abc" ends on NUL and 'c', giving 0.
    while (*a != '\0' && fold_ascii(*a) == fold_ascii(*b)) {
        ++a;
        ++b;
    }
    return fold_ascii(*a) == fold_ascii(*b) ? 1 : 0;
}

}  // namespace

UTString::UTString() { _constructor(nullptr); }

UTString::UTString(UTHeap* heap) { _constructor(heap); }

UTString::UTString(const char* text) {
    _constructor(nullptr);
    _set(text);
}

UTString::UTString(UTHeap* heap, const char* text) {
    _constructor(heap);
    _set(text);
}

UTString::UTString(const UTString& other) {
    _constructor(nullptr);
    _set(other);
}

UTString::UTString(UTHeap* heap, const UTString& other) {
    _constructor(heap);
    _set(other);
}

UTString::~UTString() { clear(); }

void UTString::_constructor(UTHeap* heap) {
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    // The bound heap is never NULL, so callers of heap() need no check.
    heap_ = heap != nullptr ? heap : &own_heap_;
}

void UTString::clear() {
    ut_free(buffer_);
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

void UTString::_set(const char* text, unsigned count) { assign_bytes(text, count); }

void UTString::assign_bytes(const char* text, uint64_t count) {
    // The new buffer is filled before the old one is freed, so the text may come from it.
    char* old_buffer = buffer_;
    // With the old buffer set aside, capacity is 0 and grow_for always allocates afresh. For count
    // 10 it gives 10 + 5 = 15 bytes; for count 1000 it gives 1000 + 256 = 1256 bytes.
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    if (text != nullptr && grow_for(count)) {
        memcpy(buffer_, text, count);
        buffer_[count] = '\0';
        // Fits 32 bits: grow_for succeeded, so count is at most MAXIMUM_CAPACITY.
        length_ = static_cast<uint32_t>(count);
    }
    ut_free(old_buffer);
}

void UTString::_set(const char* text) {
    if (text == nullptr) {
        clear();
        return;
    }
    assign_bytes(text, strlen(text));
}

void UTString::_set(const UTString& other) {
    if (other.buffer_ == nullptr) {
        clear();
        return;
    }
    // Passes the stored length rather than strlen, so NUL bytes inside the other's text are copied
    // too.
    _set(other.buffer_, other.length_);
}

UTString& UTString::operator=(const char* text) {
    _set(text);
    return *this;
}

UTString& UTString::operator=(const UTString& other) {
    if (this != &other) {
        _set(other);
    }
    return *this;
}

unsigned UTString::eqi(const char* text) const {
    if (buffer_ == nullptr || text == nullptr) {
        return buffer_ == nullptr && text == nullptr ? 1 : 0;
    }
    return equal_ignoring_case(buffer_, text);
}

unsigned UTString::eqi(const UTString& other) const { return eqi(other.buffer_); }

int UTString::operator==(const char* text) const {
    if (buffer_ == nullptr || text == nullptr) {
        return buffer_ == nullptr && text == nullptr ? 1 : 0;
    }
    return strcmp(buffer_, text) == 0 ? 1 : 0;
}

int UTString::operator==(const UTString& other) const { return *this == other.buffer_; }

int UTString::operator!=(const char* text) const { return *this == text ? 0 : 1; }

int UTString::operator!=(const UTString& other) const { return *this == other ? 0 : 1; }

char UTString::operator[](int index) const {
    const auto position = static_cast<unsigned>(index);
    // A negative index becomes a huge unsigned value and fails the test. A string without buffer
    // has length 0, so buffer_ is never read then.
    return position < length_ ? buffer_[position] : '\0';
}

bool UTString::lies_in_buffer(const char* text) const {
    if (buffer_ == nullptr) {
        return false;
    }
    // std::less_equal gives a total order even for pointers into unrelated arrays, where the
    // built-in <= has no defined result. The end bound buffer_ + capacity_ is included.
    std::less_equal<const char*> not_after;
    return not_after(buffer_, text) && not_after(text, buffer_ + capacity_);
}

UTString& UTString::append(const char* text, unsigned count) { return append_bytes(text, count); }

UTString& UTString::append_bytes(const char* text, uint64_t count) {
    if (text == nullptr || count == 0) {
        return *this;
    }
    if (buffer_ == nullptr) {
        assign_bytes(text, count);
        return *this;
    }
    // Growing may move the buffer; text taken from it is found again by its offset.
    const bool from_own_buffer = lies_in_buffer(text);
    // The offset is taken before growth, because reallocation may move the buffer and leave text
    // pointing at freed memory.
    const auto offset = from_own_buffer ? static_cast<size_t>(text - buffer_) : 0;
    const uint64_t need = uint64_t{length_} + count;
    if (!grow_for(need)) {
        return *this;
    }
    if (from_own_buffer) {
        text = buffer_ + offset;
    }
    // memmove rather than memcpy, because the source may overlap the destination when it lies in
    // this buffer.
    memmove(buffer_ + length_, text, count);
    length_ = static_cast<uint32_t>(need);
    buffer_[length_] = '\0';
    return *this;
}

UTString& UTString::append_decimal(const char* digits) { return append_bytes(digits, strlen(digits)); }

UTString& UTString::operator+=(const char* text) {
    if (text == nullptr) {
        return *this;
    }
    return append_bytes(text, strlen(text));
}

UTString& UTString::operator+=(const UTString& other) {
    if (other.buffer_ == nullptr) {
        return *this;
    }
    // strlen is taken before appending, so appending a string to itself uses its old length.
    return append_bytes(other.buffer_, strlen(other.buffer_));
}

UTString& UTString::operator+=(int value) {
    char digits[DECIMAL_ROOM];
    i32toa(value, digits, 10);
    return append_decimal(digits);
}

UTString& UTString::operator+=(unsigned value) {
    char digits[DECIMAL_ROOM];
    u32toa(value, digits, 10);
    return append_decimal(digits);
}

UTString& UTString::operator+=(long value) {
    char digits[DECIMAL_ROOM];
    i64toa(value, digits, 10);
    return append_decimal(digits);
}

UTString& UTString::operator+=(unsigned long value) {
    char digits[DECIMAL_ROOM];
    u64toa(value, digits, 10);
    return append_decimal(digits);
}

UTString& UTString::operator+=(long long value) {
    char digits[DECIMAL_ROOM];
    i64toa(value, digits, 10);
    return append_decimal(digits);
}

UTString& UTString::operator+=(unsigned long long value) {
    char digits[DECIMAL_ROOM];
    u64toa(value, digits, 10);
    return append_decimal(digits);
}

// The address of the local byte is passed with count 1, so even a NUL byte is appended and counted
// in the length.
UTString& UTString::operator+=(char byte) { return append(&byte, 1); }

UTString& UTString::operator<<(const char* text) { return *this += text; }
UTString& UTString::operator<<(const UTString& other) { return *this += other; }
UTString& UTString::operator<<(int value) { return *this += value; }
UTString& UTString::operator<<(unsigned value) { return *this += value; }
UTString& UTString::operator<<(long value) { return *this += value; }
UTString& UTString::operator<<(unsigned long value) { return *this += value; }
UTString& UTString::operator<<(long long value) { return *this += value; }
UTString& UTString::operator<<(unsigned long long value) { return *this += value; }
UTString& UTString::operator<<(char byte) { return *this += byte; }

template <typename Argument>
const UTString UTString::concatenated(Argument argument) const {
    UTString result(*this);
    result += argument;
    return result;
}

const UTString UTString::operator+(const char* text) const { return concatenated(text); }
// The explicit argument type makes the template take the other string by reference instead of
// copying it.
const UTString UTString::operator+(const UTString& other) const { return concatenated<const UTString&>(other); }
const UTString UTString::operator+(int value) const { return concatenated(value); }
const UTString UTString::operator+(unsigned value) const { return concatenated(value); }
const UTString UTString::operator+(long value) const { return concatenated(value); }
const UTString UTString::operator+(unsigned long value) const { return concatenated(value); }
const UTString UTString::operator+(long long value) const { return concatenated(value); }
const UTString UTString::operator+(unsigned long long value) const { return concatenated(value); }
const UTString UTString::operator+(char byte) const { return concatenated(byte); }

bool UTString::reallocate(uint64_t new_capacity) {
    // The cap keeps new_capacity + 1 within the 32-bit size handed to ut_realloc: at most
    // UINT32_MAX.
    if (new_capacity > MAXIMUM_CAPACITY) {
        return false;
    }
    auto* grown = static_cast<char*>(ut_realloc(buffer_, static_cast<unsigned>(new_capacity + 1)));
    if (grown == nullptr) {
        return false;
    }
    // A fresh block holds no terminator yet. Writing one keeps c_str and the comparisons valid for
    // an empty buffer made by reserve or predictive_reserve.
    if (buffer_ == nullptr) {
        grown[0] = '\0';
    }
    buffer_ = grown;
    capacity_ = static_cast<uint32_t>(new_capacity);
    return true;
}

bool UTString::grow_for(uint64_t need) {
    // The capacity test also sends buffers under 15 bytes to be grown. For example, one made by
    // reserve(3) grows to at least 15 at the next append.
    if (need <= capacity_ && capacity_ >= MINIMUM_CAPACITY) {
        return true;
    }
    uint64_t target = need + std::min(need / 2, MAXIMUM_HEADROOM);
    // Taking length into account means the target never falls below the text already held.
    target = std::max({target, MINIMUM_CAPACITY, uint64_t{length_}});
    if (target <= capacity_) {
        return true;
    }
    return reallocate(target);
}

bool UTString::predictive_reserve(unsigned need) { return grow_for(need); }

bool UTString::reserve(unsigned count) {
    // Never shrinks: a count below the length is raised to the length, so the text is kept.
    const uint64_t wanted = std::max(count, length_);
    if (wanted <= capacity_) {
        return true;
    }
    return reallocate(wanted);
}

bool UTString::resize(unsigned count, char fill) {
    if (!reserve(count)) {
        return false;
    }
    if (count > length_) {
        memset(buffer_ + length_, fill, count - length_);
    }
    // When shortening, only the length and the terminator move; the bytes past it stay in the
    // buffer. For count 0 with no buffer, reserve does nothing and the buffer stays absent.
    length_ = count;
    if (buffer_ != nullptr) {
        buffer_[length_] = '\0';
    }
    return true;
}

char* UTString::steal() {
    char* stolen = buffer_;
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    return stolen;
}

void UTString::trim() {
    if (buffer_ == nullptr) {
        return;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(buffer_);
    uint32_t start = 0;
    uint32_t remaining = length_;
    while (remaining > 0 && is_ascii_space(text[start])) {
        ++start;
        --remaining;
    }
    // For "  ab " the first loop gives start 2 and remaining 3; the second gives remaining 2, so
    // "ab" moves to the front. An all-space text ends with length 0 but keeps its buffer.
    while (remaining > 0 && is_ascii_space(text[start + remaining - 1])) {
        --remaining;
    }
    // When start is 0 the text is already in place, so nothing needs to move.
    if (start > 0 && remaining > 0) {
        memmove(buffer_, buffer_ + start, remaining);
    }
    length_ = remaining;
    buffer_[length_] = '\0';
}

const char* UTString::c_str() const { return buffer_ != nullptr ? buffer_ : ""; }
