// Local time and UTC. Every conversion shifts by the current (cached) zone
// adjustment in whole minutes, whatever the date of the value: a value from
// the other side of a daylight-saving change is shifted by today's offset.
#pragma once

#include "core/time/calendar.h"

// *out = *in moved from local time to UTC; {0, 0} stays {0, 0}.
void timestamp_local_to_utc(const a_timestamp* in, a_timestamp* out);

// *out = *in moved from UTC to local time; {0, 0} stays {0, 0}.
void timestamp_utc_to_local(const a_timestamp* in, a_timestamp* out);

// The date j moved from local time to UTC; 0 stays 0.
jdate date_local_to_utc(jdate j);

// The date j moved from UTC to local time; 0 stays 0.
jdate date_utc_to_local(jdate j);

// Fills *out with the current time in UTC.
void timestamp_utc_now(a_timestamp* out);

// Fills *out with the current time in UTC and the current offset of local
// time in minutes (the adjustment is read afresh first).
void ztimestampnow(a_ztimestamp* out);
