// The offset of local time from UTC: now (with a process-wide cache, no lock)
// and for a given local time.
#pragma once

#include "core/time/calendar.h"

// Re-reads the time zone and returns the seconds local time is ahead of UTC
// now (east positive), as the C library gives it for this moment, so zones
// whose daylight shift is not one hour are right. Stores it in the cache.
int GetCurrentTimeZoneAdjustment();

// The same as GetCurrentTimeZoneAdjustment (recomputes and caches).
int RefreshCurrentTimeZoneAdjustmentCachedValue();

// The cached adjustment, computed (and cached) on first use. Later changes of
// the zone or of daylight saving are seen only after a refresh.
int GetCurrentTimeZoneAdjustmentCachedValue();

// The seconds by which the local time *local (date and time of day) is ahead
// of UTC. Years outside 1970-2038 are answered as the first year from 1970
// whose 1 January falls on the same weekday with the same leap-year status.
long UTCoffset(const datetime* local);

// Empties the cache, so the next cached read computes again. Tests use it to
// start from a first call.
void reset_time_zone_cache_for_testing();
