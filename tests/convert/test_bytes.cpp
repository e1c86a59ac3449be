/*
 * Defines the sample byte strings declared in the header and builds test inputs from them: raw
 * bytes of a string, runs of letters in one-byte and two-byte form, and the concatenation of two
 * inputs. Each builder returns a new vector, so tests can nest calls freely.
 */
#include "test_bytes.h"

const std::vector<unsigned char> MIXED_UTF8 = {0x41, 0xE2, 0x82, 0xAC, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x42};
const std::vector<unsigned char> MIXED_UTF16 = {0x41, 0x00, 0xAC, 0x20, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x42, 0x00};
const std::vector<unsigned char> MIXED_CESU8 = {0x41, 0xE2, 0x82, 0xAC, 0xC3, 0xA9, 0xED,
                                                0xA0, 0xBD, 0xED, 0xB8, 0x80, 0x42};

std::vector<unsigned char> bytes_of(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::vector<unsigned char> letters(size_t count) {
    std::vector<unsigned char> text;
    for (size_t k = 0; k < count; ++k) {
        // k % 26 cycles through the alphabet, so count 28 gives "abc...zab".
        text.push_back(static_cast<unsigned char>('a' + k % 26));
    }
    return text;
}

std::vector<unsigned char> letters_utf16(size_t count) {
    std::vector<unsigned char> text;
    for (size_t k = 0; k < count; ++k) {
        // Each letter is followed by a zero byte, so count 2 gives 61 00 62 00, two bytes per
        // letter of letters(count).
        text.insert(text.end(), {static_cast<unsigned char>('a' + k % 26), 0x00});
    }
    return text;
}

// front is taken by value, so appending to it leaves the caller's vector unchanged.
std::vector<unsigned char> joined(std::vector<unsigned char> front, const std::vector<unsigned char>& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}
