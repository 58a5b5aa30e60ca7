// Text form of a modification date.

#include "host/HostDate.hpp"

#include <cstdio>

namespace mxfxmp::host {

// Appends the parts while their flags hold: a time shows only after a date, a zone only after a
// time.
std::string FormatDate(const HostDateValue& date)
{
    // Three 32-bit numbers take at most 11 characters each, so n stays below the buffer's size.
    char text[64];
    if (date.hasDate == 0)
        return "(no date)";
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    std::string out(text, static_cast<std::size_t>(n));
    if (date.hasTime != 0) {
        n = std::snprintf(text, sizeof text, "T%02d:%02d:%02d", date.hour, date.minute,
                          date.second);
        out.append(text, static_cast<std::size_t>(n));
        if (date.hasTimeZone != 0) {
            // tzSign alone gives the sign: -1, 5, 30 becomes "-05:30"; 0 becomes Z.
            if (date.tzSign == 0) {
                out += 'Z';
            } else {
                n = std::snprintf(text, sizeof text, "%c%02d:%02d", date.tzSign < 0 ? '-' : '+',
                                  date.tzHour, date.tzMinute);
                out.append(text, static_cast<std::size_t>(n));
            }
        }
    }
    return out;
}

} // namespace mxfxmp::host
