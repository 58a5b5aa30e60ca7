#pragma once
// A file time as the host sees it: a UTC date-time to the second, whatever the platform. The
// sub-second field is not the file time's to set and is left as the caller had it.

#include "sdk/xmp/XMP_Const.hpp"

namespace Host_IO {

inline void SetUtcDate(XMPDateValue& date, int year, int month, int day, int hour, int minute, int second)
{
    date.year = year;
    date.month = month;
    date.day = day;
    date.hour = hour;
    date.minute = minute;
    date.second = second;
    date.hasDate = 1;
    date.hasTime = 1;
    date.hasTimeZone = 1;
    date.tzSign = kXMP_TimeIsUTC;
    date.tzHour = 0;
    date.tzMinute = 0;
}

} // namespace Host_IO
