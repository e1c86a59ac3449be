// Scanning numbers, times of day and windows out of schedule texts.
#include "schedule/schedule_text.h"

#include <cstdlib>
#include <cstring>

#include "core/utmem.h"
#include "platform/ascii.h"

namespace {

constexpr uint32_t MINUTES_PER_HOUR = 60;

// "AM" or "PM" in any case at text: 'a' or 'p', else 0. Never reads past a NUL.
unsigned char am_or_pm(const char* text) {
    const unsigned char first = fold_ascii(static_cast<unsigned char>(text[0]));
    // When text[0] is NUL it is neither 'a' nor 'p', so text[1] is never read.
    if ((first != 'a' && first != 'p') || fold_ascii(static_cast<unsigned char>(text[1])) != 'm') {
        return 0;
    }
    return first;
}

// The end of the text always ends a field, whatever the terminators are.
bool ends_here(unsigned char c, const char* terminators) { return c == '\0' || std::strchr(terminators, c) != nullptr; }

// Hours on the 24-hour clock from a strict reading, or false when out of range.
bool strict_hours(uint32_t hours, unsigned char ampm, uint32_t* out) {
    if (ampm == 0) {
        *out = hours;
        // 24 is accepted, so "24:00" gives 1440.
        return hours <= 24;
    }
    if (hours < 1 || hours > 12) {
        return false;
    }
    *out = hours % 12 + (ampm == 'p' ? 12 : 0);
    return true;
}

}  // namespace

int scanInt(const char** cursor, const char* terminators, unsigned short max_chars, unsigned long* value,
            unsigned char* ampm, unsigned char* terminator) {
    const char* start = *cursor;
    char* after = nullptr;
    const unsigned long number = std::strtoul(start, &after, 10);
    // The limit counts every character strtoul consumed, blanks and sign included. With max_chars
    // 2, "123" is rejected.
    if (after == start || after - start > max_chars) {
        return 0;
    }
    const char* next = after;
    if (ampm != nullptr) {
        *ampm = am_or_pm(next);
        if (*ampm != 0) {
            next += 2;
        }
    }
    const unsigned char end_character = static_cast<unsigned char>(*next);
    if (!ends_here(end_character, terminators == nullptr ? "" : terminators)) {
        return 0;
    }
    // In 32 bits, as the schedule's counts are ("-1" reads as 0xFFFFFFFF).
    *value = static_cast<uint32_t>(number);
    *terminator = end_character;
    *cursor = end_character == '\0' ? next : next + 1;
    return 1;
}

int parseHHMMAA(const char** cursor, const char* terminators, unsigned long* minutes, unsigned strict,
                unsigned char* terminator) {
    const char* next = *cursor;
    unsigned long hours_read = 0;
    unsigned char after_hours = 0;
    // Only ":" may end the hours, and "12" alone is rejected.
    if (!scanInt(&next, ":", strict != 0 ? 2 : 4, &hours_read, nullptr, &after_hours) || after_hours != ':') {
        return 0;
    }
    unsigned long minute_read = 0;
    unsigned char ampm = 0;
    if (!scanInt(&next, terminators, 2, &minute_read, &ampm, terminator)) {
        return 0;
    }
    uint32_t hours = static_cast<uint32_t>(hours_read);
    const uint32_t minute = static_cast<uint32_t>(minute_read);
    if (strict != 0) {
        if (minute >= MINUTES_PER_HOUR || !strict_hours(hours, ampm, &hours)) {
            return 0;
        }
    } else if (ampm != 0) {
        return 0;
    }
    *minutes = hours * MINUTES_PER_HOUR + minute;
    *cursor = next;
    return 1;
}

int parseTimeWindow(const char** cursor, const char* terminators, unsigned long* start, unsigned long* end,
                    unsigned* last) {
    const char* ends = terminators == nullptr ? "" : terminators;
    const size_t length = std::strlen(ends);
    // Room for the terminators, the added "-" and the NUL.
    char* ends_or_dash = static_cast<char*>(ut_alloc(static_cast<unsigned>(length + 2)));
    if (ends_or_dash == nullptr) {
        return 0;
    }
    std::memcpy(ends_or_dash, ends, length);
    ends_or_dash[length] = '-';
    ends_or_dash[length + 1] = '\0';
    const char* next = *cursor;
    unsigned char terminator = 0;
    // The start may end at "-". The end time is read with the plain terminators, so a second "-"
    // is rejected.
    const int read_start = parseHHMMAA(&next, ends_or_dash, start, 1, &terminator);
    // Freed before the result is checked, so neither path leaks.
    ut_free(ends_or_dash);
    if (!read_start) {
        return 0;
    }
    if (terminator == '-') {
        if (!parseHHMMAA(&next, ends, end, 1, &terminator)) {
            return 0;
        }
    } else {
        *end = *start;
    }
    *last = terminator == '\0' ? 1 : 0;
    *cursor = next;
    return 1;
}
