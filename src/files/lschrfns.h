// The process-wide character table LSCharFunctions: for every byte value its
// upper- and lower-case form and the byte length of a character that starts
// with it. The split functions step through path text with these lengths.
#pragma once

#include <cstdint>

class LS_CharFunctions {
public:
    // Entry bits 0-7: upper-case form of the byte; bits 8-15: lower-case form
    // (both 0 for a byte that is not a letter); bits 16-18: the byte length of
    // a character that starts with this byte. Every other bit is 0.
    static constexpr uint32_t UPPER_MASK = 0xFFu;
    static constexpr uint32_t LOWER_SHIFT = 8;
    static constexpr uint32_t LENGTH_SHIFT = 16;
    static constexpr uint32_t LENGTH_MASK = 0x7u;

    // Clears the table: every entry 0 (byte length 0) until init runs.
    constexpr LS_CharFunctions() : entry{}, initialized(0), multibyte(0) {}

    // Fills the table once, from the C library's isalpha/toupper/tolower in the
    // locale in effect, with a byte length of 1 for every byte. Later calls do
    // nothing. Not thread-safe: call it before a second thread reads the table.
    void init();

    // Does nothing; the table stays filled.
    void fini() {}

    // Start of the character before p in the text that begins at start. p == start
    // gives start; with multibyte 0 the result is p - 1; otherwise the text is
    // walked forward from start and the start of the last character that begins
    // before p is returned.
    unsigned char* prevChar(const unsigned char* start, const unsigned char* p) const;

    // Byte length of a character that starts with lead. A table not yet filled
    // by init answers 1, so a reader never stalls on a length of 0.
    unsigned char_length(unsigned char lead) const {
        unsigned length = (entry[lead] >> LENGTH_SHIFT) & LENGTH_MASK;
        return length == 0 ? 1 : length;
    }

    uint32_t entry[256];
    uint8_t initialized;
    uint8_t multibyte;
};

// The one table of the process, constant-initialised (usable before main).
extern constinit LS_CharFunctions LSCharFunctions;
