// The scanners of schedule texts: numbers, times of day and time windows.
// Each reads from *cursor in a NUL-terminated text, moves *cursor past what
// it accepted (never past the NUL) and answers 1, or 0 when the text does not
// fit (the cursor and the results are then unspecified).
#pragma once

#include <cstdint>

// Reads a number as strtoul does (blanks and a sign first are accepted),
// consuming at most max_chars characters, then an optional "AM" or "PM" (any
// case) when ampm is not NULL (*ampm = 'a', 'p' or 0), then one character that
// is in terminators or is the end of the text, which goes to *terminator.
// The cursor moves past that character unless it is the end of the text.
int scanInt(const char** cursor, const char* terminators, unsigned short max_chars, unsigned long* value,
            unsigned char* ampm, unsigned char* terminator);

// Reads hours ":" minutes [AM|PM] and a character from terminators or the end
// of the text (into *terminator); *minutes = hours * 60 + minutes. strict
// non-zero: at most 2 hour characters, minutes below 60, hours 1-12 with
// AM/PM (12AM is 0, PM adds 12 except to 12), else at most 24. strict 0: at
// most 4 hour characters, no AM/PM, no range checks.
int parseHHMMAA(const char** cursor, const char* terminators, unsigned long* minutes, unsigned strict,
                unsigned char* terminator);

// Reads a window: a time, optionally "-" and an end time, then a character
// from terminators or the end of the text. A single time is a window of
// length 0 (*end = *start). *last = 1 when the window ended the text.
int parseTimeWindow(const char** cursor, const char* terminators, unsigned long* start, unsigned long* end,
                    unsigned* last);
