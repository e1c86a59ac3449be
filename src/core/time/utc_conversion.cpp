// Shifts between local time and UTC by the current zone adjustment.
#include "core/time/utc_conversion.h"

#include "core/time/date_arithmetic.h"
#include "core/time/time_zone.h"
#include "core/time/timestamp.h"

namespace {

// Moves ts (unless it is {0, 0}) by direction times the current adjustment's
// whole minutes (truncated toward zero).
void shift_by_adjustment(a_timestamp* ts, long direction) {
    if (ts->date == 0 && ts->sub_minute == 0) {
        return;
    }
    timestamp_ADDMINUTES(ts, direction * (GetCurrentTimeZoneAdjustmentCachedValue() / 60));
}

jdate shift_date(jdate j, long direction) {
    a_timestamp ts = {j, 0};
    shift_by_adjustment(&ts, direction);
    return ts.date;
}

}  // namespace

void timestamp_local_to_utc(const a_timestamp* in, a_timestamp* out) {
    *out = *in;
    shift_by_adjustment(out, -1);
}

void timestamp_utc_to_local(const a_timestamp* in, a_timestamp* out) {
    *out = *in;
    shift_by_adjustment(out, 1);
}

jdate date_local_to_utc(jdate j) { return shift_date(j, -1); }

jdate date_utc_to_local(jdate j) { return shift_date(j, 1); }

void timestamp_utc_now(a_timestamp* out) {
    timestampnow(out);
    shift_by_adjustment(out, -1);
}

void ztimestampnow(a_ztimestamp* out) {
    const int adjustment = GetCurrentTimeZoneAdjustment();
    timestampnow(&out->timestamp);
    out->offset = static_cast<int16_t>(adjustment / 60);
    timestamp_ADDMINUTES(&out->timestamp, -out->offset);
}
