// Schedule texts: when does the next time window of a schedule open and
// close. A schedule is an interval ("EVERY:" hours ":" minutes), "INFINITE",
// or a comma-separated list of windows: "EVERYDAY@" window, "WEEKDAY@" window
// (Monday to Friday), day-of-month "@" window (0 = the month's last day) or
// day-name "@" window, where a window is hh:mm[AM|PM][-hh:mm[AM|PM]].
// Keywords and AM/PM are matched without regard to ASCII case; day names come
// from the caller's tables and are matched through a collation.
#pragma once

#include <cstdint>

#include "core/time/calendar.h"

class UTCollation;

// The caller's day-name tables: count language sets, each an array of 15
// names: entries 0-6 one list of the day names and entries 8-14 a second
// (say, abbreviations), Sunday first; entry 7 is not read. A NULL set, NULL
// name or empty name names nothing.
struct a_jdate_langstring_set {
    int count;
    const char* const* const* sets;
};

// Reads text and answers for the moment now (a jdate). For "EVERY:" and "INFINITE":
// *interval = 1 and both results are the interval in minutes (0xFFFFFFFF for
// INFINITE). For a list: *interval = 0 and the results are the minutes until
// the soonest-opening window opens (0 when open now) and closes; of windows
// opening together the first listed wins. Returns 1 when the whole text was
// accepted, 0 otherwise (also for NULL, "" and no memory); the results may
// then hold partial values. Never reads past the text's NUL.
int parseSchedule(const a_jdate_langstring_set* days, UTCollation* collation, const char* text, unsigned long now,
                  unsigned* interval, unsigned long* to_start, unsigned long* to_end);

// Reads one list item at *cursor and computes its window for now. Returns 1
// with *cursor after the item (after its ",", or at the NUL with *last = 1),
// or 0 when the item does not fit the grammar or names no known day.
int parseSingleSchedule(const a_jdate_langstring_set* days, UTCollation* collation, const char** cursor,
                        unsigned long now, unsigned long* to_start, unsigned long* to_end, unsigned* last);
