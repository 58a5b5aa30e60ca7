#pragma once
// The one kind of error for bytes that could not be read: a failed system call on a file, a range
// a remote store would not give. It is an XMP_Error with code kXMPErr_ReadError, and its message
// names the operation that failed and the offset it read at. Damaged bytes are another matter:
// they were read, and the readers report them as damage. Nothing that absorbs damage, absence or
// an unknown format absorbs this: a file that could not be read fails, whatever layer meets it,
// and the code reaches the host's error record unchanged.

#include "sdk/xmp/XMP_Error.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace Host_IO {

// "[source: ]operation at offset N", e.g. "Host_IO::Read, ReadFile failure at offset 16384".
inline XMP_Error ReadFailure(std::string_view operation, std::uint64_t offset, std::string_view source = {})
{
    std::string message;
    if (!source.empty()) {
        message.append(source);
        message += ": ";
    }
    message.append(operation);
    message += " at offset " + std::to_string(offset);
    return XMP_Error(kXMPErr_ReadError, std::move(message));
}

inline bool IsReadFailure(const XMP_Error& error) noexcept { return error.GetID() == kXMPErr_ReadError; }

// For a `catch (...)` that stands for a documented answer ("not this format", "not writable"):
// a read failure in flight is raised again instead of becoming that answer.
inline void RethrowReadFailure()
{
    try {
        throw;
    } catch (const XMP_Error& error) {
        if (IsReadFailure(error)) throw;
    } catch (...) {
    }
}

} // namespace Host_IO
