// Walking path text one character at a time with a collation's character
// lengths, for the path functions of this folder.
#pragma once

#include "collate/utcollation.h"

class PathCharWalk {
public:
    // Starts at the first character of text; a NULL text is walked as "".
    PathCharWalk(const UTCollation& collation, const char* text)
        : implementation_(collation.implementation()), position_(text ? text : "") {
        measure();
    }

    // True while the walk stands on a character (not on the terminating NUL).
    explicit operator bool() const { return *position_ != '\0'; }

    // The first byte of the current character.
    char operator*() const { return *position_; }

    const char* position() const { return position_; }

    // Byte length of the current character: the collation's length, cut short at
    // a NUL so that a lead byte at the end of the text never steps past it.
    unsigned length() const { return length_; }

    // True when the current character is one byte long, so it may be compared
    // with '/', '.', '\\' or ':'.
    bool single_byte() const { return single_byte_; }

    void next() {
        position_ += length_;
        measure();
    }

private:
    void measure() {
        if (*position_ == '\0') {
            length_ = 0;
            single_byte_ = false;
            return;
        }
        unsigned length = implementation_.character_length(static_cast<unsigned char>(*position_));
        single_byte_ = length == 1;
        length_ = 1;
        while (length_ < length && position_[length_] != '\0') {
            ++length_;
        }
    }

    const UTCollationImplementationBase& implementation_;
    const char* position_;
    unsigned length_;
    bool single_byte_;
};
