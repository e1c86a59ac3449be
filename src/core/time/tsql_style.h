// The format pictures of the T-SQL CONVERT style numbers. In a picture yyyy
// and yy are the year, mm the month number, Mmm the month's abbreviated name,
// dd the day, hh the hour, nn the minute, ss the second, sss the milliseconds
// and AA the AM/PM marker.
#pragma once

// The picture of a timestamp in style (e.g. 120: "yyyy-mm-dd hh:nn:ss"), or
// NULL for a style that has none.
const char* tsql_timestamp_format(unsigned style);

// The picture of a time of day in style (e.g. 108: "hh:nn:ss"); "" for a
// date-only style; NULL for a style that has none.
const char* tsql_time_format(unsigned style);
