// The schedule parser. Two ways in:
// - a schedule built from the input by the grammar (INFINITE, EVERY:, or a
//   list of EVERYDAY@, WEEKDAY@, day-of-month and day-name items with one or
//   two times, 24-hour or AM/PM, some of them out of range), at a moment in
//   the minute form. Oracle: the harness's own model of the window rules (the
//   shift of a window across midnight, tomorrow's window, Monday's window for
//   the weekend and after Friday, next week's, the next month that has the
//   day, the first of several items opening soonest) on its own calendar:
//   parseSchedule accepts exactly what the model accepts and answers its
//   interval flag and minutes;
// - any text: it ends in 0 or 1 without a crash or a read past its NUL (the
//   text is an exact-size copy); item by item, the cursor moves forward and stays within the text.
//
// Input: eight bytes of the moment (a jdate), a flags byte (bit 0: the window
// terminators; bit 1: a built schedule), then the text, or for a built
// schedule an item count and each item's bytes.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "collate/utcollation.h"
#include "fuzz_support.h"
#include "schedule/schedule.h"
#include "schedule/schedule_text.h"

namespace {

constexpr const char* TARGET_NAME = "schedule";

const char* const ENGLISH[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", nullptr,
                               "Sun",    "Mon",    "Tue",     "Wed",       "Thu",      "Fri",    "Sat"};
const char* const SHORT_NAMES[] = {"So", "Mo", "",  "Mi", nullptr, "Fr", "Sa", nullptr,
                                   "S",  "M",  "D", "M",  "D",     "F",  "S"};
const char* const* const LANGUAGES[] = {ENGLISH, nullptr, SHORT_NAMES};
const a_jdate_langstring_set DAY_NAMES = {3, LANGUAGES};

// ---- The model, written from the parser's rules. ----

constexpr unsigned long DAY_MINUTES = 1440;
constexpr unsigned long NONE = 0xFFFFFFFF;
constexpr unsigned long FIRST_DAY = 693902;  // 1900-01-01
constexpr unsigned long DAY_SPAN = 300000;   // about 820 years

// Day number of a civil date: 1970-01-01 is day 719,469 (day 1 is 0000-03-01).
unsigned long day_number(long year, unsigned month, unsigned day) {
    year -= month <= 2;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned long year_of_era = static_cast<unsigned long>(year - era * 400);
    const unsigned long day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return static_cast<unsigned long>(era * 146097 + static_cast<long>(day_of_era) - 719468 + 719469);
}

struct CivilDate {
    long year;
    unsigned month;  // 1 to 12
    unsigned day;
};

CivilDate civil_date(unsigned long number) {
    const long z = static_cast<long>(number) - 719469 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned long day_of_era = static_cast<unsigned long>(z - era * 146097);
    const unsigned long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned long mp = (5 * day_of_year + 2) / 153;
    const unsigned day = static_cast<unsigned>(day_of_year - (153 * mp + 2) / 5 + 1);
    const unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<long>(year_of_era) + era * 400 + (month <= 2), month, day};
}

unsigned days_in_month(long year, unsigned month) {
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

struct Minutes {
    unsigned long to_start;
    unsigned long to_end;
};

enum class ItemKind { EVERYDAY, WEEKDAY, DAY_OF_MONTH, DAY_NAME };

// Minutes to the window [start, end] of the kind at now (a minute-form jdate);
// target is the day of the month or the weekday.
Minutes model_window(ItemKind kind, unsigned long now, unsigned long target, unsigned long start, unsigned long end) {
    if (end < start) {
        now -= end;
        start -= end;
        end = DAY_MINUTES;
    }
    const unsigned long m = now % DAY_MINUTES;
    const unsigned long day = now / DAY_MINUTES;
    const unsigned long weekday = (day + 2) % 7;
    auto ahead = [](unsigned long position, unsigned long s, unsigned long e) {
        return Minutes{s > position ? s - position : 0, e - position};
    };
    switch (kind) {
        case ItemKind::EVERYDAY:
            if (end < m) start += DAY_MINUTES, end += DAY_MINUTES;
            return ahead(m, start, end);
        case ItemKind::WEEKDAY: {
            unsigned long shift = 0;
            if (weekday == 0)
                shift = DAY_MINUTES;
            else if (weekday == 6)
                shift = 2 * DAY_MINUTES;
            else if (end < m)
                shift = weekday == 5 ? 3 * DAY_MINUTES : DAY_MINUTES;
            return ahead(m, start + shift, end + shift);
        }
        case ItemKind::DAY_NAME: {
            const unsigned long p = weekday * DAY_MINUTES + m;
            unsigned long s = target * DAY_MINUTES + start;
            unsigned long e = target * DAY_MINUTES + end;
            if (e < p) s += 7 * DAY_MINUTES, e += 7 * DAY_MINUTES;
            return ahead(p, s, e);
        }
        case ItemKind::DAY_OF_MONTH: {
            const CivilDate date = civil_date(day);
            const unsigned long q = (date.day - 1) * DAY_MINUTES + m;
            const bool has_day = target <= days_in_month(date.year, date.month);
            if (has_day) {
                const unsigned long s = (target - 1) * DAY_MINUTES + start;
                const unsigned long e = (target - 1) * DAY_MINUTES + end;
                if (e >= q) return ahead(q, s, e);
            }
            long year = date.year;
            unsigned month = date.month;
            auto next_month = [&] {
                if (++month > 12) month = 1, ++year;
            };
            next_month();
            if (has_day && target > days_in_month(year, month)) next_month();
            const unsigned long at = day_number(year, month, static_cast<unsigned>(target)) * DAY_MINUTES + end;
            const unsigned long to_end = at - now;
            return {to_end - (end - start), to_end};
        }
    }
    return {};
}

// ---- Building schedules from the input. ----

const char* const AM_PM[] = {"", "AM", "PM", "am", "pM"};

// Writes a time and gives its minutes, or nothing when the parser must refuse it.
std::optional<unsigned long> build_time(FuzzInput& input, std::string& text) {
    const unsigned hours = input.byte() % 26;
    const unsigned minutes = input.byte() % 64;
    const uint8_t style = input.byte();
    const unsigned suffix = (style >> 2) % 5;
    text += ((style & 1) != 0 || hours >= 10 ? (hours < 10 ? "0" : "") : "") + std::to_string(hours) + ":";
    text += ((style & 2) != 0 || minutes >= 10 ? (minutes < 10 ? "0" : "") : "") + std::to_string(minutes);
    text += AM_PM[suffix];
    if (minutes >= 60) return std::nullopt;
    if (suffix == 0) {
        if (hours > 24) return std::nullopt;
        return hours * 60ul + minutes;
    }
    if (hours < 1 || hours > 12) return std::nullopt;
    const bool pm = suffix == 2 || suffix == 4;
    const unsigned h = hours == 12 ? (pm ? 12 : 0) : (pm ? hours + 12 : hours);
    return h * 60ul + minutes;
}

struct Expected {
    bool accepted = true;
    unsigned interval = 0;
    Minutes minutes{NONE, NONE};
};

// The weekday the parser finds for a day-name item written with name: the first entry in table
// order with the same text; 7 for none. An empty name names no day (the table's holes).
unsigned weekday_found_for(const char* name) {
    if (*name == '\0') return 7;
    for (int set = 0; set < DAY_NAMES.count; ++set) {
        const char* const* names = DAY_NAMES.sets[set];
        if (names == nullptr) continue;
        for (unsigned d = 0; d < 7; ++d)
            for (unsigned list : {0u, 8u})
                if (names[d + list] != nullptr && std::strcmp(names[d + list], name) == 0) return d;
    }
    return 7;
}

// Builds a schedule from the input into text and gives what the model answers for it at now.
Expected build_schedule(FuzzInput& input, jdate now, std::string& text) {
    Expected expected;
    const unsigned count = input.byte() % 4;
    const uint8_t first = input.byte();
    if (count == 0 && (first & 1) == 0) {
        text = (first & 2) != 0 ? "INFINITE" : "infinite";
        expected.interval = 1;
        return expected;
    }
    if (count == 0) {
        const unsigned hours = (input.byte() | input.byte() << 8) % 10000;
        const unsigned minutes = input.byte() % 100;
        text = "EVERY:" + std::to_string(hours) + ":" + std::to_string(minutes);
        expected.interval = 1;
        expected.minutes = {hours * 60ul + minutes, hours * 60ul + minutes};
        return expected;
    }
    for (unsigned item = 0; item < count; ++item) {
        if (item > 0) text += ",";
        const uint8_t kind_byte = input.byte();
        const auto kind = static_cast<ItemKind>(kind_byte % 4);
        unsigned long target = 0;
        bool item_accepted = true;
        switch (kind) {
            case ItemKind::EVERYDAY:
                text += "EVERYDAY@";
                break;
            case ItemKind::WEEKDAY:
                text += "WEEKDAY@";
                break;
            case ItemKind::DAY_OF_MONTH: {
                const unsigned day = input.byte() % 34;
                text += ((kind_byte & 4) != 0 && day < 10 ? "0" : "") + std::to_string(day) + "@";
                if (day > 31) item_accepted = false;
                const CivilDate date = civil_date((now / DAY_MINUTES));
                target = day == 0 ? days_in_month(date.year, date.month) : day;
                break;
            }
            case ItemKind::DAY_NAME: {
                const int set = (kind_byte & 4) != 0 ? 2 : 0;
                const unsigned entry = input.byte() % 15;
                const char* name = DAY_NAMES.sets[set][entry];
                if (name == nullptr) name = DAY_NAMES.sets[0][0];
                text += std::string(name) + "@";
                target = weekday_found_for(name);
                if (target == 7) item_accepted = false;
                break;
            }
        }
        const std::optional<unsigned long> start = build_time(input, text);
        std::optional<unsigned long> end = start;
        if ((kind_byte & 8) != 0) {
            text += "-";
            end = build_time(input, text);
        }
        if (!start || !end || !item_accepted) {
            expected.accepted = false;
            continue;
        }
        if (!expected.accepted) continue;
        const Minutes minutes = model_window(kind, now, target, *start, *end);
        if (minutes.to_start < expected.minutes.to_start) expected.minutes = minutes;
    }
    return expected;
}

void check_built(UTCollation& collation, FuzzInput& input, uint64_t moment) {
    // A moment in the minute form, from 1900 on.
    const jdate now =
        static_cast<jdate>((FIRST_DAY + moment / DAY_MINUTES % DAY_SPAN) * DAY_MINUTES + moment % DAY_MINUTES);
    std::string text;
    const Expected expected = build_schedule(input, now, text);
    unsigned interval = 7;
    unsigned long to_start = 0;
    unsigned long to_end = 0;
    const int accepted = parseSchedule(&DAY_NAMES, &collation, text.c_str(), now, &interval, &to_start, &to_end);
    if (accepted != (expected.accepted ? 1 : 0))
        fuzz_fail(TARGET_NAME, "\"" + text + "\" accepted " + std::to_string(accepted) + " against the model");
    if (accepted != 1) return;
    if (interval != expected.interval || to_start != expected.minutes.to_start || to_end != expected.minutes.to_end) {
        fuzz_fail(TARGET_NAME, "\"" + text + "\" at " + std::to_string(now) + ": interval " + std::to_string(interval) +
                                   ", minutes " + std::to_string(to_start) + " and " + std::to_string(to_end) +
                                   "; the model: " + std::to_string(expected.interval) + ", " +
                                   std::to_string(expected.minutes.to_start) + " and " +
                                   std::to_string(expected.minutes.to_end));
    }
}

void check_whole_parse(UTCollation& collation, const std::vector<char>& exact, jdate now) {
    unsigned interval = 7;
    unsigned long to_start = 0;
    unsigned long to_end = 0;
    const int accepted = parseSchedule(&DAY_NAMES, &collation, exact.data(), now, &interval, &to_start, &to_end);
    if (accepted != 0 && accepted != 1) fuzz_fail(TARGET_NAME, "answer neither 0 nor 1");
}

void check_items(UTCollation& collation, const std::vector<char>& exact, jdate now) {
    const char* cursor = exact.data();
    const char* const end = exact.data() + exact.size() - 1;
    unsigned last = 0;
    while (last == 0) {
        const char* before = cursor;
        unsigned long to_start = 0;
        unsigned long to_end = 0;
        if (!parseSingleSchedule(&DAY_NAMES, &collation, &cursor, now, &to_start, &to_end, &last)) return;
        if (cursor <= before || cursor > end) fuzz_fail(TARGET_NAME, "item cursor did not move forward in the text");
        if (last == 1 && cursor != end) fuzz_fail(TARGET_NAME, "last item did not end at the NUL");
    }
}

void check_window(const std::vector<char>& exact, const std::string& terminators) {
    const char* cursor = exact.data();
    unsigned long start = 0;
    unsigned long end = 0;
    unsigned last = 0;
    if (parseTimeWindow(&cursor, terminators.c_str(), &start, &end, &last) &&
        (cursor < exact.data() || cursor > exact.data() + exact.size() - 1)) {
        fuzz_fail(TARGET_NAME, "window cursor outside the text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static UTCollation collation(nullptr);
    FuzzInput input(data, size);
    const uint64_t moment = input.u64();
    const jdate now = static_cast<jdate>(moment);
    const uint8_t flags = input.byte();
    if ((flags & 2) != 0) {
        check_built(collation, input, moment);
        return 0;
    }
    const std::vector<unsigned char> rest = input.rest();
    std::vector<char> exact(rest.begin(), rest.end());
    // The text ends at its first NUL; an exact-size copy of it.
    exact.resize(std::strlen(std::string(exact.begin(), exact.end()).c_str()));
    exact.push_back('\0');
    check_whole_parse(collation, exact, now);
    check_items(collation, exact, now);
    check_window(exact, (flags & 1) != 0 ? ",;" : "");
    return 0;
}
