// UTString: the library's growable byte string. It holds bytes (NUL bytes
// included), keeps them NUL-terminated and knows nothing of character sets.
//
// Two empty states differ in comparisons: no buffer at all (default
// construction, clear, steal, assigning NULL) equals a NULL pointer, while a
// buffer holding zero bytes (assigning "") equals "" and never NULL.
//
// Growth rule: room for `need` text bytes is made as
// max(need + min(need / 2, 256), 15, length) bytes of capacity (plus one byte for
// the NUL), so short texts get half again as headroom and long texts at most 256
// spare bytes. Lengths and capacities are 32-bit; a size that does not fit is a
// failed allocation. A failed allocation never throws: assignments end without a
// buffer, appends leave the string unchanged, the bool operations answer false.
#pragma once

#include <cstdint>

#include "core/utheap.h"

class UTString {
public:
    // An empty string without buffer, bound to its own embedded heap.
    UTString();

    // An empty string without buffer, bound to `heap` (its own heap when NULL).
    explicit UTString(UTHeap* heap);

    // A copy of the C string's strlen bytes, bound to its own heap. NULL, or a
    // failed allocation, gives a string without buffer.
    UTString(const char* text);

    // As UTString(const char*), bound to `heap` (its own heap when NULL).
    UTString(UTHeap* heap, const char* text);

    // A copy of the other's whole length (NUL bytes inside included), bound to
    // the new string's own heap. An other without buffer, or a failed
    // allocation, gives a string without buffer.
    UTString(const UTString& other);

    // As the copy constructor, bound to `heap` (its own heap when NULL).
    UTString(UTHeap* heap, const UTString& other);

    // Frees the buffer, then every block registered with the embedded heap.
    virtual ~UTString();

    // Frees the buffer; the string is left without buffer.
    void clear();

    // Replaces the text with `count` bytes from `text` (NUL bytes allowed), in a
    // fresh buffer of capacity max(count + min(count / 2, 256), 15). The text may
    // lie in this string's own buffer. NULL, or a failed allocation, leaves the
    // string without buffer.
    void _set(const char* text, unsigned count);

    // As _set(text, strlen(text)); NULL leaves the string without buffer.
    void _set(const char* text);

    // As _set(other's text, other's length); an other without buffer leaves
    // this string without buffer.
    void _set(const UTString& other);

    // As _set(text); returns this string.
    UTString& operator=(const char* text);

    // As _set(other); assigning a string to itself changes nothing. Returns this string.
    UTString& operator=(const UTString& other);

    // 1 when the texts, up to their first NUL, are equal ignoring ASCII case,
    // else 0. A string without buffer equals only NULL and a string without
    // buffer; a string with a buffer never equals either.
    unsigned eqi(const char* text) const;
    unsigned eqi(const UTString& other) const;

    // 1 when the texts, up to their first NUL, are byte-equal, else 0; the same
    // rule for strings without buffer and NULL as eqi.
    int operator==(const char* text) const;
    int operator==(const UTString& other) const;

    // The negation of operator==.
    int operator!=(const char* text) const;
    int operator!=(const UTString& other) const;

    // The byte at `index`, or 0 when the index, taken as unsigned, is not below
    // the length (so a negative index gives 0).
    char operator[](int index) const;

    // Appends `count` bytes from `text` (NUL bytes allowed); the text may lie in
    // this string's own buffer. NULL or count 0 appends nothing. A failed
    // growth leaves the string unchanged. Returns this string.
    UTString& append(const char* text, unsigned count);

    // Append, each returning this string (operator<< is the same as operator+=):
    // a C string's strlen bytes (NULL appends nothing); another string's text up
    // to its first NUL (it may be this string); the decimal text of a number
    // ('-' before a negative one); exactly one byte, also a NUL byte.
    UTString& operator+=(const char* text);
    UTString& operator+=(const UTString& other);
    UTString& operator+=(int value);
    UTString& operator+=(unsigned value);
    UTString& operator+=(long value);
    UTString& operator+=(unsigned long value);
    UTString& operator+=(long long value);
    UTString& operator+=(unsigned long long value);
    UTString& operator+=(char byte);
    UTString& operator<<(const char* text);
    UTString& operator<<(const UTString& other);
    UTString& operator<<(int value);
    UTString& operator<<(unsigned value);
    UTString& operator<<(long value);
    UTString& operator<<(unsigned long value);
    UTString& operator<<(long long value);
    UTString& operator<<(unsigned long long value);
    UTString& operator<<(char byte);

    // A new string: a copy of this one by length with the argument appended as
    // operator+= appends it, bound to its own heap. This string is not changed.
    const UTString operator+(const char* text) const;
    const UTString operator+(const UTString& other) const;
    const UTString operator+(int value) const;
    const UTString operator+(unsigned value) const;
    const UTString operator+(long value) const;
    const UTString operator+(unsigned long value) const;
    const UTString operator+(long long value) const;
    const UTString operator+(unsigned long long value) const;
    const UTString operator+(char byte) const;

    // Byte-sized values are ambiguous between a character and a number: say which.
    UTString& operator+=(bool) = delete;
    UTString& operator+=(signed char) = delete;
    UTString& operator+=(unsigned char) = delete;
    UTString& operator<<(bool) = delete;
    UTString& operator<<(signed char) = delete;
    UTString& operator<<(unsigned char) = delete;
    const UTString operator+(bool) const = delete;
    const UTString operator+(signed char) const = delete;
    const UTString operator+(unsigned char) const = delete;

    // Makes room for `need` text bytes by the growth rule (creating an empty
    // buffer when there is none). False only when the allocation fails; the
    // string is then unchanged.
    bool predictive_reserve(unsigned need);

    // When max(count, length) exceeds the capacity, reallocates to exactly that
    // capacity (creating an empty buffer when there is none); otherwise does
    // nothing. False when the allocation fails; the string is then unchanged.
    bool reserve(unsigned count);

    // Makes the length `count`: a longer text is filled with `fill` bytes, a
    // shorter one is cut without reallocating; the capacity grows as
    // reserve(count). False when the allocation fails; the string is then unchanged.
    bool resize(unsigned count, char fill);

    // Hands the buffer (NULL when there is none) to the caller, who frees it
    // with ut_free; the string is left without buffer.
    char* steal();

    // Strips white space (blank, tab, line feed, vertical tab, form feed,
    // carriage return) from both ends in place; never reallocates. Does
    // nothing to a string without buffer.
    void trim();

    // The text, NUL-terminated; "" when the string holds no buffer.
    const char* c_str() const;

    // Number of text bytes (NUL bytes inside included).
    unsigned length() const { return length_; }

    // Number of text bytes the buffer holds without growing.
    unsigned capacity() const { return capacity_; }

    // True when the string holds a buffer (possibly with zero bytes of text).
    bool has_buffer() const { return buffer_ != nullptr; }

    // The heap this string is bound to: the one given at construction, or its own.
    UTHeap* heap() const { return heap_; }

private:
    void _constructor(UTHeap* heap);
    void assign_bytes(const char* text, uint64_t count);
    UTString& append_bytes(const char* text, uint64_t count);
    bool grow_for(uint64_t need);
    bool reallocate(uint64_t new_capacity);
    bool lies_in_buffer(const char* text) const;
    UTString& append_decimal(const char* digits);
    template <typename Argument>
    const UTString concatenated(Argument argument) const;

    char* buffer_;
    uint32_t length_;
    uint32_t capacity_;
    UTHeap* heap_;
    UTHeap own_heap_;
};
