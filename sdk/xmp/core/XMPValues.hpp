#pragma once
// Text forms of typed values: "True"/"False", decimal integers, ISO 8601 dates.
// Conversions from text never guess: malformed or out-of-range text raises XMP_Error.

#include "sdk/xmp/XMP_Const.hpp"

#include <string>
#include <string_view>

namespace xmp_core {

std::string textFromBool(bool value);
std::string textFromInt64(XMP_Int64 value);
// Throws when the record is not a valid date (no date, fields out of range, no such day).
std::string textFromDate(const XMPDateValue& value);

bool boolFromText(std::string_view text);
XMP_Int32 int32FromText(std::string_view text);
XMP_Int64 int64FromText(std::string_view text);
XMPDateValue dateFromText(std::string_view text);

// Negative, zero or positive. Two dates with zones compare as instants; otherwise the fields
// compare as written, a missing field counting as zero.
int compareDates(const XMPDateValue& left, const XMPDateValue& right);

} // namespace xmp_core
