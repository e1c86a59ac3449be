// Parsing schedule texts into the minutes to their next window.
#include "schedule/schedule.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "collate/utcollation.h"
#include "core/stricmp.h"
#include "core/utmem.h"
#include "core/utstr.h"
#include "schedule/schedule_text.h"
#include "schedule/schedule_windows.h"

namespace {

// All ones marks "no window", and it is the result INFINITE gives.
constexpr uint32_t NO_WINDOW = 0xFFFFFFFFu;
constexpr int DAYS_PER_WEEK = 7;
// The second name list starts at entry 8, so entry 7 is never read.
constexpr int SECOND_LIST_OFFSET = 8;
constexpr char ITEM_SEPARATORS[] = ",";

bool starts_with_keyword(const char* text, const char* keyword) {
    const size_t length = std::strlen(keyword);
    // A prefix match over the keyword's length with ASCII case ignored, so "everyday@" counts.
    return strnicmp(text, keyword, static_cast<unsigned>(length)) == 0;
}

// True when the text at cursor starts with a number as strtoul reads it.
bool starts_with_number(const char* cursor) {
    char* after = nullptr;
    (void)std::strtoul(cursor, &after, 10);
    // strtoul skips blanks and a sign first, so " 5" and "-5" count as numbers too.
    return after != cursor;
}

// Whether name followed by "@" stands at cursor: the whole name must lie
// before the text's NUL, so the compare never reads past it.
bool names_day_at(UTCollation& collation, const char* cursor, const char* name) {
    if (name == nullptr || *name == '\0') {
        return false;
    }
    const size_t length = std::strlen(name);
    // Bounds the compare: for the name "Mon" and the text "Mo", strnlen gives 2 < 3 and nothing
    // past the NUL is read. Requiring "@" right after the name keeps "Mon" from matching at
    // "Monday@".
    if (strnlen(cursor, length) < length || cursor[length] != '@') {
        return false;
    }
    return collation->tranncmp(reinterpret_cast<const unsigned char*>(cursor),
                               reinterpret_cast<const unsigned char*>(name), static_cast<unsigned>(length)) == 0;
}

// The weekday (0 = Sunday) whose name, followed by "@", stands at cursor,
// and the name's length; -1 when no name of any language set matches.
int find_day_name(const a_jdate_langstring_set* days, UTCollation* collation, const char* cursor, size_t* name_length) {
    if (days == nullptr || collation == nullptr || days->sets == nullptr) {
        return -1;
    }
    // Sets are tried in order, and within a set each weekday's two names are tried before the next
    // weekday, so the first match wins.
    for (int set = 0; set < days->count; ++set) {
        const char* const* names = days->sets[set];
        if (names == nullptr) {
            continue;
        }
        for (int weekday = 0; weekday < DAYS_PER_WEEK; ++weekday) {
            for (const char* name : {names[weekday], names[weekday + SECOND_LIST_OFFSET]}) {
                if (names_day_at(*collation, cursor, name)) {
                    *name_length = std::strlen(name);
                    return weekday;
                }
            }
        }
    }
    return -1;
}

int parse_interval(const char* text, unsigned* interval, unsigned long* to_start, unsigned long* to_end) {
    *interval = 1;
    unsigned long minutes = 0;
    unsigned char terminator = 0;
    // The text after "EVERY:" is read without strict checks and must end there, since no
    // terminators are given. "EVERY:1:30" gives 90 minutes.
    if (!parseHHMMAA(&text, "", &minutes, 0, &terminator)) {
        *to_end = *to_start;
        return 0;
    }
    *to_start = minutes;
    *to_end = minutes;
    return 1;
}

int parse_list(const a_jdate_langstring_set* days, UTCollation* collation, const char* text, unsigned long now,
               unsigned* interval, unsigned long* to_start, unsigned long* to_end) {
    *interval = 0;
    *to_start = NO_WINDOW;
    *to_end = NO_WINDOW;
    const char* cursor = text;
    unsigned last = 0;
    // Items are read until one ends the text. Any item that fails rejects the whole list.
    while (last == 0) {
        unsigned long item_to_start = 0;
        unsigned long item_to_end = 0;
        if (!parseSingleSchedule(days, collation, &cursor, now, &item_to_start, &item_to_end, &last)) {
            return 0;
        }
        // Both results start at NO_WINDOW, so the first item always wins. Strict < keeps the
        // earlier item when two open at the same moment.
        if (item_to_start < *to_start) {
            *to_start = item_to_start;
            *to_end = item_to_end;
        }
    }
    return 1;
}

}  // namespace

int parseSingleSchedule(const a_jdate_langstring_set* days, UTCollation* collation, const char** cursor,
                        unsigned long now, unsigned long* to_start, unsigned long* to_end, unsigned* last) {
    const char* next = *cursor;
    unsigned long start = 0;
    unsigned long end = 0;
    if (starts_with_keyword(next, "EVERYDAY@")) {
        next += std::strlen("EVERYDAY@");
        if (!parseTimeWindow(&next, ITEM_SEPARATORS, &start, &end, last)) return 0;
        everydaySchedule(now, start, end, to_start, to_end);
    } else if (starts_with_keyword(next, "WEEKDAY@")) {
        next += std::strlen("WEEKDAY@");
        if (!parseTimeWindow(&next, ITEM_SEPARATORS, &start, &end, last)) return 0;
        weekdaySchedule(now, start, end, to_start, to_end);
    } else if (starts_with_number(next)) {
        unsigned long day = 0;
        unsigned char after_day = 0;
        // At most 2 characters followed by "@". A bare "15" ends at the NUL and is rejected.
        if (!scanInt(&next, "@", 2, &day, nullptr, &after_day) || after_day != '@') return 0;
        if (day == 0) {
            // Day 0 becomes the length of now's month, for example 28 in a non-leap February.
            day = lastDayOfMonth(static_cast<jdate>(now));
        } else if (day > 31) {
            return 0;
        }
        if (!parseTimeWindow(&next, ITEM_SEPARATORS, &start, &end, last)) return 0;
        dayOfMonthSchedule(now, day, start, end, to_start, to_end);
    } else {
        size_t name_length = 0;
        const int weekday = find_day_name(days, collation, next, &name_length);
        if (weekday < 0) return 0;
        // The +1 skips the "@" that names_day_at has already checked.
        next += name_length + 1;
        if (!parseTimeWindow(&next, ITEM_SEPARATORS, &start, &end, last)) return 0;
        singleWeekdaySchedule(now, static_cast<unsigned long>(weekday), start, end, to_start, to_end);
    }
    *cursor = next;
    return 1;
}

int parseSchedule(const a_jdate_langstring_set* days, UTCollation* collation, const char* text, unsigned long now,
                  unsigned* interval, unsigned long* to_start, unsigned long* to_end) {
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* copy = ut_strdup(text);
    if (copy == nullptr) {
        return 0;
    }
    int accepted;
    if (starts_with_keyword(copy, "EVERY:")) {
        accepted = parse_interval(copy + std::strlen("EVERY:"), interval, to_start, to_end);
    } else if (stricmp(copy, "INFINITE") == 0) {
        *interval = 1;
        *to_start = NO_WINDOW;
        *to_end = NO_WINDOW;
        accepted = 1;
    } else {
        accepted = parse_list(days, collation, copy, now, interval, to_start, to_end);
    }
    ut_free(copy);
    return accepted;
}
