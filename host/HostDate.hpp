#pragma once
// The date-time record the plug-in fills, as laid out at the C boundary.

#include <cstdint>
#include <string>

namespace mxfxmp::host {

struct HostDateValue {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::uint8_t hasDate = 0, hasTime = 0, hasTimeZone = 0;
    std::int8_t tzSign = 0;
    std::int32_t tzHour = 0, tzMinute = 0, nanoSecond = 0;
};
static_assert(sizeof(HostDateValue) == 40);

// ISO 8601, as far as the record has parts: "2026-12-31T05:42:03Z".
std::string FormatDate(const HostDateValue& date);

} // namespace mxfxmp::host
