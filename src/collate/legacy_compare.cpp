// LegacyCollation: comparison of texts, characters and prefixes. Every form
// follows one rule: lead bytes compare by weight; in multibyte mode the trail
// bytes that a's lead byte announces then compare by raw value; a text that
// ends first sorts first.
#include "collate/legacy_collation.h"

#include <algorithm>

namespace {

// Sources of the bytes of one text. next() delivers the next byte, or false
// once the text has ended (and keeps answering false).
struct NulTerminatedText {
    const unsigned char* text;
    bool next(unsigned char& byte) {
        // A NUL byte ends the text without being delivered. The pointer stays on it, so later
        // calls keep returning false.
        if (*text == 0) {
            return false;
        }
        byte = *text++;
        return true;
    }
};

// Ends after left bytes or at a NUL, whichever comes first. The count is of bytes, so a multibyte
// character cut by the limit compares as if the text ended there.
struct BoundedNulTerminatedText {
    const unsigned char* text;
    unsigned left;
    bool next(unsigned char& byte) {
        if (left == 0 || *text == 0) {
            return false;
        }
        --left;
        byte = *text++;
        return true;
    }
};

// Only end stops this text, so NUL bytes inside the range compare as ordinary bytes.
struct ByteRangeText {
    const unsigned char* text;
    const unsigned char* end;
    bool next(unsigned char& byte) {
        if (text >= end) {
            return false;
        }
        byte = *text++;
        return true;
    }
};

struct StreamText {
    UTIStream& stream;
    // Any short read ends the text.
    bool next(unsigned char& byte) { return stream_read(stream, &byte, 1) == 1; }
};

struct BoundedStreamText {
    UTIStream& stream;
    unsigned left;
    bool next(unsigned char& byte) {
        // Nothing is read once left is 0, so bytes beyond the limit stay in the stream.
        if (left == 0 || stream_read(stream, &byte, 1) != 1) {
            return false;
        }
        --left;
        return true;
    }
};

// The outcome when a has ended: 0 when b has ended too, else a sorts first.
template <class B>
int after_end_of_a(B& b) {
    // Consumes one byte of b when b has one. Callers return at once, so no later read depends on
    // b's position.
    unsigned char ignored;
    return b.next(ignored) ? -1 : 0;
}

// Compares one character at a time and returns the difference of the first unequal weights or
// trail bytes, not just -1, 0 or 1. With case-insensitive byte-order weights, "Ab" against "aC"
// finds 'A' and 'a' both at 97, then 'b' 98 against 'C' folded to 99, and returns -1.
template <class A, class B>
int compare_texts(const LegacyCollation& collation, A a, B b) {
    const uint8_t* weights = collation.weights;
    for (;;) {
        unsigned char lead_a;
        unsigned char lead_b;
        if (!a.next(lead_a)) {
            return after_end_of_a(b);
        }
        // a still has a byte but b has ended, so a is the longer text and sorts after.
        if (!b.next(lead_b)) {
            return 1;
        }
        if (weights[lead_a] != weights[lead_b]) {
            return static_cast<int>(weights[lead_a]) - static_cast<int>(weights[lead_b]);
        }
        // The trail count comes from a's lead byte alone. Equal weights do not make b's lead
        // announce the same count, and b's next bytes are read as trail bytes either way.
        const unsigned trail_bytes = collation.multibyte ? collation.character_length(lead_a) - 1 : 0;
        for (unsigned i = 0; i < trail_bytes; ++i) {
            unsigned char trail_a;
            unsigned char trail_b;
            if (!a.next(trail_a)) {
                return after_end_of_a(b);
            }
            if (!b.next(trail_b)) {
                return 1;
            }
            // Trail bytes compare by raw value, not by weight.
            if (trail_a != trail_b) {
                return static_cast<int>(trail_a) - static_cast<int>(trail_b);
            }
        }
    }
}

}  // namespace

int LegacyCollation::trancmp(const unsigned char* a, const unsigned char* b) const {
    return compare_texts(*this, NulTerminatedText{a}, NulTerminatedText{b});
}

// The limit n applies to each text separately.
int LegacyCollation::tranncmp(const unsigned char* a, const unsigned char* b, unsigned n) const {
    return compare_texts(*this, BoundedNulTerminatedText{a, n}, BoundedNulTerminatedText{b, n});
}

int LegacyCollation::trancmp(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) const {
    return compare_texts(*this, ByteRangeText{a, a + a_len}, ByteRangeText{b, b + b_len});
}

int LegacyCollation::trancmp(UTIStream& a, UTIStream& b) const {
    return compare_texts(*this, StreamText{a}, StreamText{b});
}

int LegacyCollation::trancmp(UTBufferedIStream& a, unsigned a_len, UTBufferedIStream& b, unsigned b_len) const {
    return compare_texts(*this, BoundedStreamText{a, a_len}, BoundedStreamText{b, b_len});
}

int LegacyCollation::compare_character(const unsigned char* a, const unsigned char* a_end, const unsigned char** a_next,
                                       const unsigned char* b, const unsigned char* b_end,
                                       const unsigned char** b_next) const {
    // A text at (or past) its end holds an empty character: nothing of it is read.
    const unsigned a_length = a < a_end ? std::min<unsigned>(trail_count(*a) + 1, static_cast<unsigned>(a_end - a)) : 0;
    // A lead announcing two trail bytes with only two bytes before a_end gives a_length 2, so
    // reading never passes the end.
    const unsigned b_length = b < b_end ? std::min<unsigned>(trail_count(*b) + 1, static_cast<unsigned>(b_end - b)) : 0;
    // The next positions are stored before any comparison, so they are set even when the
    // characters differ.
    if (a_next != nullptr) {
        *a_next = a + a_length;
    }
    if (b_next != nullptr) {
        *b_next = b + b_length;
    }
    // If either character is empty the result is the difference of lengths: 0 when both are empty,
    // negative when only a is.
    if (a_length == 0 || b_length == 0) {
        return static_cast<int>(a_length) - static_cast<int>(b_length);
    }
    if (weights[*a] != weights[*b]) {
        return static_cast<int>(weights[*a]) - static_cast<int>(weights[*b]);
    }
    // Trail bytes compare raw over the shorter length; when they agree the longer character sorts
    // after. For example, lengths 3 and 2 with equal bytes return 1.
    unsigned i = 1;
    for (; i < a_length && i < b_length; ++i) {
        if (a[i] != b[i]) {
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        }
    }
    return static_cast<int>(a_length - i) - static_cast<int>(b_length - i);
}

// Walks p and s together character by character, taking each trail count from p's lead, and
// returns 1 when all of p matches the start of s. On success rest receives the position just after
// the matched part; on failure it receives the start of the character in s that did not match.
unsigned LegacyCollation::is_prefix(const unsigned char* p, const unsigned char* p_end, const unsigned char* s,
                                    const unsigned char* s_end, const unsigned char** rest) const {
    auto answer = [rest](const unsigned char* position, unsigned result) {
        if (rest != nullptr) {
            *rest = position;
        }
        return result;
    };
    while (p < p_end && s < s_end) {
        const unsigned char* character_start = s;
        if (weights[*p] != weights[*s]) {
            return answer(s, 0);
        }
        const unsigned trail_bytes = trail_count(*p);
        ++p;
        ++s;
        for (unsigned i = 0; i < trail_bytes; ++i) {
            if (p == p_end) {
                // p ending inside its own character counts as a prefix only when s ends at the
                // same point.
                return s == s_end ? answer(s, 1) : answer(character_start, 0);
            }
            if (s == s_end || *p != *s) {
                return answer(character_start, 0);
            }
            ++p;
            ++s;
        }
    }
    // The loop stops when either text ends, and only an exhausted p is a prefix. So an empty p
    // always matches with rest at s, and s ending first fails with rest at s_end.
    return answer(s, p == p_end ? 1 : 0);
}
