// The schedule parser. Oracles: any text ends in 0 or 1 without a crash or a
// read past its NUL (the text is an exact-size copy); an accepted list never
// opens after it closes; item by item, the cursor moves forward and stays
// within the text.
//
// Input: eight bytes of the moment (a jdate), a flags byte, then the text.
#include <cstdint>
#include <cstring>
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

void check_whole_parse(UTCollation& collation, const std::vector<char>& exact, jdate now) {
    unsigned interval = 7;
    unsigned long to_start = 0;
    unsigned long to_end = 0;
    const int accepted = parseSchedule(&DAY_NAMES, &collation, exact.data(), now, &interval, &to_start, &to_end);
    if (accepted != 0 && accepted != 1) fuzz_fail(TARGET_NAME, "answer neither 0 nor 1");
    if (accepted == 1 && interval == 0 && to_start > to_end) fuzz_fail(TARGET_NAME, "a window opens after it closes");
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
    const jdate now = static_cast<jdate>(input.u64());
    const uint8_t flags = input.byte();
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
