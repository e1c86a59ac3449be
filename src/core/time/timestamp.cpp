// Timestamps and their comparisons.
#include "core/time/timestamp.h"

#include "core/time/current_time.h"
#include "platform/time_units.h"

namespace {

// Bit 31 of a sub-minute part or of a datetime fraction marks the 100-ns form.
constexpr uint32_t HUNDRED_NS_FLAG = 0x80000000u;
constexpr uint32_t HUNDRED_NS_PER_SECOND = 10000000;

// Second and fraction of a sub-minute part, in the form it is in.
void split_sub_minute(uint32_t sub_minute, datetime* dt) {
    if ((sub_minute & HUNDRED_NS_FLAG) != 0) {
        const uint32_t units = sub_minute & ~HUNDRED_NS_FLAG;
        dt->second = static_cast<uint8_t>(units / HUNDRED_NS_PER_SECOND);
        // The flag is set again on the fraction so that timetotimestamp recognises the form: units
        // 305,000,000 give second 30 and fraction flag | 5,000,000.
        dt->fraction = static_cast<int32_t>((units % HUNDRED_NS_PER_SECOND) | HUNDRED_NS_FLAG);
    } else {
        dt->second = static_cast<uint8_t>(sub_minute / MICROSECONDS_PER_SECOND);
        dt->fraction = static_cast<int32_t>(sub_minute % MICROSECONDS_PER_SECOND);
    }
}

}  // namespace

void timetotimestamp(const datetime* dt, a_timestamp* out) {
    out->date = timetojdate(dt);
    const uint32_t fraction = static_cast<uint32_t>(dt->fraction);
    // A negative fraction is one with bit 31 set; its flag carries into the sum, so second 30 and
    // fraction flag | 5,000,000 give flag | 305,000,000.
    if (dt->fraction < 0) {
        out->sub_minute = fraction + dt->second * HUNDRED_NS_PER_SECOND;
    } else {
        out->sub_minute = fraction + static_cast<uint32_t>(dt->second * MICROSECONDS_PER_SECOND);
    }
}

void timestamptotime(const a_timestamp* ts, datetime* dt) {
    jdatetotime(ts->date, dt);
    split_sub_minute(ts->sub_minute, dt);
}

void timestampnow(a_timestamp* out) {
    datetime now;
    timenow(&now);
    timetotimestamp(&now, out);
}

void timestampnow_truncated(a_timestamp* out) {
    datetime now;
    timenow(&now);
    now.fraction = 0;
    timetotimestamp(&now, out);
}

void truncate_timestamp(a_timestamp* ts) {
    datetime dt;
    // The round trip through datetime with a zero fraction yields the microsecond form, whatever
    // form *ts was in.
    timestamptotime(ts, &dt);
    dt.fraction = 0;
    timetotimestamp(&dt, ts);
}

void mergedatetime(jdate date, const a_timestamp* time, a_timestamp* out) {
    datetime date_part;
    datetime merged;
    jdatetotime(date, &date_part);
    timestamptotime(time, &merged);
    // Only year, month and day come from date; the time of day and the sub-minute part come from
    // *time.
    merged.year = date_part.year;
    merged.month = date_part.month;
    merged.day = date_part.day;
    timetotimestamp(&merged, out);
}

int timestamp_CMP(const a_timestamp* a, const a_timestamp* b) {
    if (a->date != b->date) {
        return a->date > b->date ? 1 : 2;
    }
    // Compared as unsigned numbers, a 100-ns-form part is above every microsecond-form part.
    if (a->sub_minute != b->sub_minute) {
        return a->sub_minute > b->sub_minute ? 1 : 2;
    }
    return 0;
}

int timestamp_TOLERABLE_CMP(const a_timestamp* a, const a_timestamp* b, unsigned tolerance) {
    // Wide arithmetic, so that neither a date at the end of the range nor a
    // large tolerance wraps around.
    const uint64_t date_a = a->date;
    const uint64_t date_b = b->date;
    // Dates more than one minute apart decide the result without the tolerance.
    if (date_a > date_b + 1) {
        return 1;
    }
    if (date_a + 1 < date_b) {
        return 2;
    }
    uint64_t from_earlier_a = a->sub_minute;
    uint64_t from_earlier_b = b->sub_minute;
    // For adjacent minutes the later one's part gains a full minute, so both count from the start
    // of the earlier minute. For example, a at 10:01 with 100 and b at 10:00 with 59,999,950
    // become 60,000,100 and 59,999,950. They are 150 apart, so a tolerance of 200 answers 3.
    if (date_a == date_b + 1) {
        from_earlier_a += MICROSECONDS_PER_MINUTE;
    } else if (date_b == date_a + 1) {
        from_earlier_b += MICROSECONDS_PER_MINUTE;
    }
    if (from_earlier_a == from_earlier_b) {
        return 0;
    }
    if (from_earlier_a > from_earlier_b + tolerance) {
        return 1;
    }
    if (from_earlier_a > from_earlier_b) {
        return 3;
    }
    if (from_earlier_a + tolerance < from_earlier_b) {
        return 2;
    }
    return 4;
}
