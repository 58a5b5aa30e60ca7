#pragma once
// Turns whatever a forwarded call throws into the host's error record: exceptions never cross
// the C boundary.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "plugin/PluginAPI.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

inline constexpr const char* kUnknownExceptionMessage = "Caught unknown exception";

// The record points at this text after the entry has returned, when the exception that carried
// it (and any message it owned) is gone. Each distinct text is kept once, until the library is
// unloaded, whatever the host calls meanwhile and on whichever thread. The store is bounded: past
// kKeptMessageBytes of distinct texts, a new one is answered with kMessageNotKept.
inline constexpr std::size_t kKeptMessageBytes = std::size_t{16} << 20;
inline constexpr const char* kMessageNotKept = "(message not kept: too many distinct messages)";
const char* KeepMessageText(const char* text);

// Writes the exception being handled into the record; the entry's preset code stays unless the
// exception is an XMP_Error. Call only inside a catch block.
void ConvertCurrentException(ErrorRecord* record) noexcept;

// Runs call() and converts anything it throws; returns the record's final code.
template <class Call>
std::int32_t GuardedCall(ErrorRecord* record, Call&& call) noexcept
{
    try {
        call();
    } catch (...) {
        ConvertCurrentException(record);
    }
    return record->code;
}

} // namespace XMP_PLUGIN
