/*
 * Checks the conversions between local and UTC timestamps and dates, and the reads of the current
 * time, under zones set by ScopedTimeZone and clocks set by FakeClocks. Each conversion shifts by
 * the zone's current offset, which is taken once and cached, not by the offset in force on the
 * value's own date. RefreshCurrentTimeZoneAdjustmentCachedValue takes the offset again. The
 * fixture clears that cache before and after each test, so no test sees another test's zone.
 */
#include "core/time/utc_conversion.h"

#include <gtest/gtest.h>

#include "core/time/time_zone.h"
#include "time_test_support.h"

namespace {

class UtcConversion : public ::testing::Test {
protected:
    UtcConversion() { reset_time_zone_cache_for_testing(); }
    ~UtcConversion() override { reset_time_zone_cache_for_testing(); }
};

TEST_F(UtcConversion, ShiftsByTheCurrentOffsetInWholeMinutes) {
    // In POSIX form the offset is written west-positive, so -5:45 puts local time 5 h 45 min ahead
    // of UTC: local 03:00 on 1 January is 21:15 UTC the day before.
    ScopedTimeZone zone("<+0545>-5:45");
    FakeClocks clocks;
    const a_timestamp local = at(2024, 1, 1, 3, 0, 12345678);
    a_timestamp utc;
    timestamp_local_to_utc(&local, &utc);
    EXPECT_EQ(utc.date, at(2023, 12, 31, 21, 15).date);
    // The sub-minute part passes through unchanged; only the date field moves.
    EXPECT_EQ(utc.sub_minute, 12345678u);
    a_timestamp back;
    timestamp_utc_to_local(&utc, &back);
    EXPECT_EQ(back.date, local.date);
    // jday gives the start of the day: midnight minus 5 h 45 min is 18:15 the day before, and
    // midnight plus that offset is 05:45.
    EXPECT_EQ(date_local_to_utc(jday(1, 1, 2024)), at(2023, 12, 31, 18, 15).date);
    EXPECT_EQ(date_utc_to_local(jday(1, 1, 2024)), at(2024, 1, 1, 5, 45).date);
}

TEST_F(UtcConversion, NoTimestampAndNoDateStayAsTheyAre) {
    ScopedTimeZone zone("IST-5:30");
    // A zero date means no value; it must come back as zero rather than be shifted.
    const a_timestamp none = {0, 0};
    a_timestamp out = {1, 1};
    timestamp_local_to_utc(&none, &out);
    EXPECT_EQ(out.date, 0u);
    EXPECT_EQ(out.sub_minute, 0u);
    timestamp_utc_to_local(&none, &out);
    EXPECT_EQ(out.date, 0u);
    EXPECT_EQ(out.sub_minute, 0u);
    EXPECT_EQ(date_local_to_utc(0), 0u);
    EXPECT_EQ(date_utc_to_local(0), 0u);
}

TEST_F(UtcConversion, UsesTodaysOffsetWhateverTheValuesDate) {
    // Now is summer (EDT, -4 h); a January value is still shifted by 4 hours.
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    FakeClocks clocks;
    clocks.set_wall_microseconds(utc_microseconds(2024, 7, 15, 12, 0, 0));
    const a_timestamp winter_local = at(2024, 1, 15, 12, 0);
    a_timestamp utc;
    timestamp_local_to_utc(&winter_local, &utc);
    EXPECT_EQ(utc.date, at(2024, 1, 15, 16, 0).date);
}

TEST_F(UtcConversion, ConversionsUseTheCachedAdjustment) {
    FakeClocks clocks;
    ScopedTimeZone first("IST-5:30");
    const a_timestamp local = at(2024, 1, 1, 12, 0);
    a_timestamp utc;
    timestamp_local_to_utc(&local, &utc);
    EXPECT_EQ(utc.date, at(2024, 1, 1, 6, 30).date);
    ScopedTimeZone second("<+0545>-5:45");
    // The zone has changed, but the cached 5 h 30 min offset stays in use until the refresh below.
    timestamp_local_to_utc(&local, &utc);
    EXPECT_EQ(utc.date, at(2024, 1, 1, 6, 30).date);
    RefreshCurrentTimeZoneAdjustmentCachedValue();
    timestamp_local_to_utc(&local, &utc);
    EXPECT_EQ(utc.date, at(2024, 1, 1, 6, 15).date);
}

TEST_F(UtcConversion, NowInUtcAndWithTheZoneOffset) {
    ScopedTimeZone zone("LHST-10:30LHDT-11,M10.1.0,M4.1.0");
    FakeClocks clocks;
    // The clock reads 13:00:05 UTC plus 7 µs. The sub-minute field counts microseconds, hence
    // 5000007.
    clocks.set_wall_microseconds(utc_microseconds(2024, 12, 31, 13, 0, 5) + 7);
    a_timestamp now;
    timestamp_utc_now(&now);
    EXPECT_EQ(now.date, at(2024, 12, 31, 13, 0).date);
    EXPECT_EQ(now.sub_minute, 5000007u);
    a_ztimestamp znow;
    ztimestampnow(&znow);
    EXPECT_EQ(znow.timestamp.date, at(2024, 12, 31, 13, 0).date);
    EXPECT_EQ(znow.timestamp.sub_minute, 5000007u);
    // 31 December falls inside the rule's daylight period, so the offset is the 11 h one, given in
    // minutes east of UTC: 660.
    EXPECT_EQ(znow.offset, 660);
}

TEST_F(UtcConversion, ZoneOffsetWestOfUtcIsNegative) {
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    FakeClocks clocks;
    clocks.set_wall_microseconds(utc_microseconds(2024, 1, 1, 2, 30, 0));
    a_ztimestamp znow;
    ztimestampnow(&znow);
    EXPECT_EQ(znow.offset, -300);
    EXPECT_EQ(znow.timestamp.date, at(2024, 1, 1, 2, 30).date);
}

}  // namespace
