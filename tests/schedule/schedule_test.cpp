/*
 * Tests parseSchedule, which reads a schedule text against a moment and reports whether it was
 * accepted, whether it is an interval, and the minutes until the window opens and closes. The
 * tests cover EVERY intervals, INFINITE, EVERYDAY, WEEKDAY, day names and day-of-month items, and
 * comma lists where the soonest item wins. Day names come from a set of language tables matched
 * through a UTCollation, so the collation decides case sensitivity. parseSingleSchedule reads one
 * item through a cursor and reports whether it was the last.
 */
#include "schedule/schedule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collate/utcollation.h"
#include "schedule_test_support.h"

namespace {

// Each language table holds seven full names starting with Sunday, a null separator, then seven
// short names. A name from either list names the day.
const char* const ENGLISH[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", nullptr,
                               "Sun",    "Mon",    "Tue",     "Wed",       "Thu",      "Fri",    "Sat"};
const char* const GERMAN[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", nullptr,
                              "So",      "Mo",     "Di",       "Mi",       "Do",         "Fr",      "Sa"};
const char* const* const BOTH_LANGUAGES[] = {ENGLISH, GERMAN};
// The count 2 tells the parser how many tables BOTH_LANGUAGES holds.
const a_jdate_langstring_set DAY_NAMES = {2, BOTH_LANGUAGES};

struct Answer {
    int accepted;
    unsigned interval;
    unsigned long to_start;
    unsigned long to_end;
};

Answer parse(const char* text, jdate now, UTCollation& collation, const a_jdate_langstring_set* days = &DAY_NAMES) {
    // These starting values show which outputs the parser writes. For example, the failure tests
    // expect interval 1 and to_end equal to to_start instead of 99 and 7, so both are written even
    // on refusal.
    Answer answer = {-1, 99, 7, 7};
    answer.accepted = parseSchedule(days, &collation, text, now, &answer.interval, &answer.to_start, &answer.to_end);
    return answer;
}

// Tuesday 2024-06-11.
const jdate TUESDAY_0600 = moment(2024, 6, 11, 6, 0);
const jdate TUESDAY_NOON = moment(2024, 6, 11, 12, 0);

// An interval gives hours * 60 + minutes for both outputs: 9999:59 gives 9999 * 60 + 59 = 599999.
// Hours take one to four digits and minutes exactly two.
TEST(ParseSchedule, IntervalsGiveTheirLengthInMinutes) {
    UTCollation collation(nullptr);
    struct Case {
        const char* text;
        uint32_t minutes;
    };
    const Case cases[] = {{"EVERY:1:30", 90}, {"every:0001:05", 65}, {"EVERY:0:5", 5}, {"Every:9999:59", 599999}};
    for (const Case& c : cases) {
        const Answer answer = parse(c.text, TUESDAY_NOON, collation);
        EXPECT_EQ(answer.accepted, 1) << c.text;
        EXPECT_EQ(answer.interval, 1u) << c.text;
        EXPECT_EQ(answer.to_start, c.minutes) << c.text;
        EXPECT_EQ(answer.to_end, c.minutes) << c.text;
    }
}

// The refused texts cover trailing text, a five-digit hour, a missing or empty part, and
// three-digit minutes.
TEST(ParseSchedule, IntervalOutsideItsGrammarFailsWithEndSetToStart) {
    UTCollation collation(nullptr);
    for (const char* text : {"EVERY:1:30PM", "EVERY:1:30,", "EVERY:12345:00", "EVERY:", "EVERY:1",
                             "EVERY:1:", "EVERY:1:300", "EVERY:1:30 ", "EVERY::30"}) {
        const Answer answer = parse(text, TUESDAY_NOON, collation);
        EXPECT_EQ(answer.accepted, 0) << text;
        EXPECT_EQ(answer.interval, 1u) << text;
        EXPECT_EQ(answer.to_end, answer.to_start) << text;
    }
}

// INFINITE reports 0xFFFFFFFF for both outputs. It is accepted in any case, but only as the whole
// text, not followed by a comma or inside a list.
TEST(ParseSchedule, InfiniteInAnyCaseAndNotAsAListItem) {
    UTCollation collation(nullptr);
    const Answer answer = parse("infinite", TUESDAY_NOON, collation);
    EXPECT_EQ(answer.accepted, 1);
    EXPECT_EQ(answer.interval, 1u);
    EXPECT_EQ(answer.to_start, 0xFFFFFFFFu);
    EXPECT_EQ(answer.to_end, 0xFFFFFFFFu);
    EXPECT_EQ(parse("INFINITE,", TUESDAY_NOON, collation).accepted, 0);
    EXPECT_EQ(parse("EVERYDAY@10:00,INFINITE", TUESDAY_NOON, collation).accepted, 0);
}

// A window can wrap past midnight. At 23:00 it is already open, so start is 0 and it closes at
// 02:00, 180 minutes on. At 03:00 the next opening is 22:00, 1140 minutes on, and it closes 1380
// minutes on.
TEST(ParseSchedule, EverydayAcrossMidnightAtThreeMoments) {
    UTCollation collation(nullptr);
    struct Case {
        unsigned hour;
        uint32_t to_start;
        uint32_t to_end;
    };
    const Case cases[] = {{23, 0, 180}, {1, 0, 60}, {3, 1140, 1380}};
    for (const Case& c : cases) {
        const Answer answer = parse("EVERYDAY@22:00-02:00", moment(2024, 6, 11, c.hour, 0), collation);
        EXPECT_EQ(answer.accepted, 1) << c.hour;
        EXPECT_EQ(answer.interval, 0u) << c.hour;
        EXPECT_EQ(answer.to_start, c.to_start) << c.hour;
        EXPECT_EQ(answer.to_end, c.to_end) << c.hour;
    }
}

// From 05:00: 9:00AM is 240 minutes on and 5:00PM is 720. 12:00AM is midnight, 1140 minutes on,
// and 12:00PM is noon, 420. 24:00 is also midnight. A time equal to now gives 0, and one space is
// allowed before the time.
TEST(ParseSchedule, TimesOnTheTwelveAndTwentyFourHourClocks) {
    UTCollation collation(nullptr);
    const jdate at_0500 = moment(2024, 6, 11, 5, 0);
    struct Case {
        const char* text;
        uint32_t to_start;
        uint32_t to_end;
    };
    const Case cases[] = {
        {"EVERYDAY@9:00AM-5:00PM", 240, 720}, {"EVERYDAY@09:00-17:00", 240, 720},
        {"everyday@9:00am-5:00pm", 240, 720}, {"EVERYDAY@12:00AM", 1140, 1140},
        {"EVERYDAY@12:00PM", 420, 420},       {"EVERYDAY@12:30AM-1:15AM", 1170, 1215},
        {"EVERYDAY@24:00", 1140, 1140},       {"EVERYDAY@5:00", 0, 0},
        {"EVERYDAY@ 6:00", 60, 60},
    };
    for (const Case& c : cases) {
        const Answer answer = parse(c.text, at_0500, collation);
        EXPECT_EQ(answer.accepted, 1) << c.text;
        EXPECT_EQ(answer.to_start, c.to_start) << c.text;
        EXPECT_EQ(answer.to_end, c.to_end) << c.text;
    }
}

// The refusals include 13:00PM and 0:00AM, a trailing space, a semicolon between items, a
// three-digit day, and a day name without an @ time. A null text is refused as well.
TEST(ParseSchedule, TextsOutsideTheGrammarAreRefused) {
    UTCollation collation(nullptr);
    for (const char* text : {"",
                             "EVERYDAY@13:00PM",
                             "EVERYDAY@0:00AM",
                             "EVERYDAY@25:00",
                             "EVERYDAY@10:60",
                             "EVERYDAY@100:00",
                             "EVERYDAY@10:000",
                             "EVERYDAY@10",
                             "EVERYDAY@10:00 ",
                             "EVERYDAY@10:00;WEEKDAY@11:00",
                             "EVERYDAY@10:00,",
                             "EVERYDAY@10:00-",
                             "EVERYDAY@10:00-11",
                             "EVERYDAY@10:00-11:00-12:00",
                             "EVERYDAY10:00",
                             "WEEKDAYS@10:00",
                             "32@10:00",
                             "123@10:00",
                             "5",
                             "5@",
                             "0",
                             "Funday@10:00",
                             "Monday",
                             "Monday@",
                             "Monday 10:00",
                             "@10:00",
                             ",",
                             "EVERY DAY@10:00"}) {
        EXPECT_EQ(parse(text, TUESDAY_NOON, collation).accepted, 0) << "'" << text << "'";
    }
    unsigned interval = 0;
    unsigned long to_start = 0;
    unsigned long to_end = 0;
    EXPECT_EQ(parseSchedule(&DAY_NAMES, &collation, nullptr, TUESDAY_NOON, &interval, &to_start, &to_end), 0);
}

// From Saturday noon, the next weekday window opens Monday 09:00, 45 hours or 2700 minutes on, and
// closes at 17:00, 3180 minutes on.
TEST(ParseSchedule, WeekdayOnSaturdayNoonGivesMondaysWindow) {
    UTCollation collation(nullptr);
    const Answer answer = parse("WEEKDAY@09:00-17:00", moment(2024, 6, 8, 12, 0), collation);
    EXPECT_EQ(answer.accepted, 1);
    EXPECT_EQ(answer.to_start, 2700u);
    EXPECT_EQ(answer.to_end, 3180u);
}

// April has no 31st, so the next match is 31 May. Day 0 stands for the month's last day: from 3
// February 2024 it is the 29th. From 31 January 11:00 the test expects 31 March. On the 5th at
// 08:30 the 08:00-09:00 window is open: start 0, end 30.
TEST(ParseSchedule, DayOfMonthItemsAndTheLastDayOfTheMonth) {
    UTCollation collation(nullptr);
    const Answer april = parse("31@10:00", moment(2024, 4, 15, 12, 0), collation);
    EXPECT_EQ(april.accepted, 1);
    EXPECT_EQ(april.to_start, minutes_between(2024, 4, 15, 12, 0, 2024, 5, 31, 10, 0));
    const Answer last_of_january = parse("0@10:00", moment(2024, 1, 31, 11, 0), collation);
    EXPECT_EQ(last_of_january.accepted, 1);
    EXPECT_EQ(last_of_january.to_start, minutes_between(2024, 1, 31, 11, 0, 2024, 3, 31, 10, 0));
    const Answer last_of_february = parse("0@10:00", moment(2024, 2, 3, 11, 0), collation);
    EXPECT_EQ(last_of_february.to_start, minutes_between(2024, 2, 3, 11, 0, 2024, 2, 29, 10, 0));
    const Answer fifth = parse("5@08:00-09:00", moment(2024, 6, 5, 8, 30), collation);
    EXPECT_EQ(fifth.to_start, 0u);
    EXPECT_EQ(fifth.to_end, 30u);
}

// At 06:00 the WEEKDAY item opens first, 60 minutes on, ahead of EVERYDAY's 120. When both open at
// 07:00, the item listed first gives the end: 90 in one order, 180 in the other.
TEST(ParseSchedule, TheSoonestOpeningItemWinsAndTheFirstOfATie) {
    UTCollation collation(nullptr);
    const Answer soonest = parse("EVERYDAY@08:00-09:00,WEEKDAY@07:00-08:00", TUESDAY_0600, collation);
    EXPECT_EQ(soonest.accepted, 1);
    EXPECT_EQ(soonest.to_start, 60u);
    EXPECT_EQ(soonest.to_end, 120u);
    const Answer tie = parse("EVERYDAY@07:00-07:30,WEEKDAY@07:00-09:00", TUESDAY_0600, collation);
    EXPECT_EQ(tie.to_start, 60u);
    EXPECT_EQ(tie.to_end, 90u);
    const Answer tie_reversed = parse("WEEKDAY@07:00-09:00,EVERYDAY@07:00-07:30", TUESDAY_0600, collation);
    EXPECT_EQ(tie_reversed.to_end, 180u);
}

// Monday 10:00 is found from English and German, full and short names, in any case under the
// default collation. Di is German for Tuesday, so 13:00 the same day is 60 minutes on.
TEST(ParseSchedule, DayNamesFromEitherListOfAnyLanguageSet) {
    UTCollation collation(nullptr);
    const uint32_t to_monday_10 = minutes_between(2024, 6, 11, 12, 0, 2024, 6, 17, 10, 0);
    for (const char* text : {"Monday@10:00", "Mon@10:00", "Montag@10:00", "Mo@10:00", "monday@10:00", "MO@10:00"}) {
        const Answer answer = parse(text, TUESDAY_NOON, collation);
        EXPECT_EQ(answer.accepted, 1) << text;
        EXPECT_EQ(answer.to_start, to_monday_10) << text;
    }
    const Answer later_today = parse("Di@13:00-14:00", TUESDAY_NOON, collation);
    EXPECT_EQ(later_today.to_start, 60u);
    EXPECT_EQ(later_today.to_end, 120u);
}

// With this C collation set, only the exact case of a stored name matches.
TEST(ParseSchedule, ACaseSensitiveCollationMatchesOnlyTheNamesCase) {
    UTCollation collation(nullptr);
    ASSERT_EQ(collation.set_c_collation(CASE_UPPER_FIRST), 1u);
    EXPECT_EQ(parse("Monday@10:00", TUESDAY_NOON, collation).accepted, 1);
    EXPECT_EQ(parse("monday@10:00", TUESDAY_NOON, collation).accepted, 0);
}

// A null table inside the set is skipped. An empty set, a null table array or a null set finds no
// day, and so does a null collation. EVERYDAY still parses without a collation, so keywords do not
// need it.
TEST(ParseSchedule, MissingDayNameTablesNameNoDay) {
    UTCollation collation(nullptr);
    const char* const* const with_null[] = {nullptr, ENGLISH};
    const a_jdate_langstring_set null_first = {2, with_null};
    const a_jdate_langstring_set none = {0, nullptr};
    const a_jdate_langstring_set null_sets = {3, nullptr};
    EXPECT_EQ(parse("Monday@10:00", TUESDAY_NOON, collation, &null_first).accepted, 1);
    EXPECT_EQ(parse("Monday@10:00", TUESDAY_NOON, collation, &none).accepted, 0);
    EXPECT_EQ(parse("Monday@10:00", TUESDAY_NOON, collation, &null_sets).accepted, 0);
    EXPECT_EQ(parse("Monday@10:00", TUESDAY_NOON, collation, nullptr).accepted, 0);
    unsigned interval = 0;
    unsigned long to_start = 0;
    unsigned long to_end = 0;
    EXPECT_EQ(parseSchedule(&DAY_NAMES, nullptr, "Monday@10:00", TUESDAY_NOON, &interval, &to_start, &to_end), 0);
    EXPECT_EQ(parseSchedule(&DAY_NAMES, nullptr, "EVERYDAY@10:00", TUESDAY_NOON, &interval, &to_start, &to_end), 1);
}

// Empty names never match, so an item with nothing before @ names no day.
TEST(ParseSchedule, EmptyNamesNameNoDay) {
    UTCollation collation(nullptr);
    const char* const blanks[] = {"", "", "", "", "", "", "", nullptr, "", "", "", "", "", "", ""};
    const char* const* const sets[] = {blanks};
    const a_jdate_langstring_set empty_names = {1, sets};
    EXPECT_EQ(parse("@10:00", TUESDAY_NOON, collation, &empty_names).accepted, 0);
}

// Each text is a name or part of one with no @ time after it, so the parser must stop at the NUL.
TEST(ParseSingleSchedule, DayNameLongerThanTheRestOfTheTextIsNoMatch) {
    UTCollation collation(nullptr);
    // Exact-size copies, so a read past the NUL shows to the address sanitizer.
    for (const char* text : {"Mon", "Monda", "Thu", "Donner", "S"}) {
        std::vector<char> exact(text, text + std::strlen(text) + 1);
        const char* cursor = exact.data();
        unsigned long to_start = 0;
        unsigned long to_end = 0;
        unsigned last = 0;
        EXPECT_EQ(parseSingleSchedule(&DAY_NAMES, &collation, &cursor, TUESDAY_NOON, &to_start, &to_end, &last), 0)
            << text;
    }
}

// The cursor moves past the item and its comma: "Fr@10:00," is 9 characters. last is 0 while more
// items follow and 1 after the final item. EVERYDAY@11:00 from noon is 23 hours, 1380 minutes,
// away.
TEST(ParseSingleSchedule, CursorStopsAfterTheItemAndNeverPassesTheEnd) {
    UTCollation collation(nullptr);
    const std::string text = "Fr@10:00,EVERYDAY@11:00";
    const char* cursor = text.c_str();
    unsigned long to_start = 0;
    unsigned long to_end = 0;
    unsigned last = 7;
    ASSERT_EQ(parseSingleSchedule(&DAY_NAMES, &collation, &cursor, TUESDAY_NOON, &to_start, &to_end, &last), 1);
    EXPECT_EQ(cursor, text.c_str() + 9);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(to_start, minutes_between(2024, 6, 11, 12, 0, 2024, 6, 14, 10, 0));
    ASSERT_EQ(parseSingleSchedule(&DAY_NAMES, &collation, &cursor, TUESDAY_NOON, &to_start, &to_end, &last), 1);
    EXPECT_EQ(cursor, text.c_str() + text.size());
    EXPECT_EQ(last, 1u);
    EXPECT_EQ(to_start, 1380u);
}

}  // namespace
