// Exception to error-record conversion shared by every entry.

#include "plugin/ErrorConversion.hpp"

#include <array>
#include <new>

namespace XMP_PLUGIN {

const char* KeepMessageText(const char* text)
{
    thread_local std::array<std::string, kKeptMessageCount> kept;
    thread_local std::size_t next = 0;
    std::string& slot = kept[next];
    next = (next + 1) % kKeptMessageCount;
    slot.assign(text != nullptr ? text : "");
    return slot.c_str();
}

void ConvertCurrentException(ErrorRecord* record) noexcept
{
    try {
        throw;
    } catch (const XMP_Error& error) {
        record->code = error.GetID();
        // A message built at run time dies with the last copy of the error.
        try {
            record->message = KeepMessageText(error.GetErrMsg());
        } catch (...) {
            record->message = kUnknownExceptionMessage;
        }
    } catch (const std::bad_alloc&) {
        // Copying the text could fail as well; the literal needs no memory.
        record->message = "std::bad_alloc";
    } catch (const std::exception& error) {
        try {
            record->message = KeepMessageText(error.what());
        } catch (...) {
            record->message = kUnknownExceptionMessage;
        }
    } catch (...) {
        record->message = kUnknownExceptionMessage;
    }
}

} // namespace XMP_PLUGIN
