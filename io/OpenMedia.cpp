#include "io/Host_IO.hpp"

#include "io/Host_IO_Errors.hpp"
#include "io/OpenConflict.hpp"

#include <algorithm>
#include <string>
#include <thread>

namespace Host_IO {

FileHandle Open(std::string_view path, bool readOnly)
{
    detail::Holder holder = detail::Holder::None;
    const FileHandle handle = detail::TryOpen(path, readOnly, holder);
    if (holder != detail::Holder::None)
        throw XMP_Error(kXMPErr_ExternalFailure, errors::kOpenOther); // a sharing violation
    return handle;
}

namespace {

FileHandle OpenWaiting(std::string_view path, bool readOnly, bool waitForWriter, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    std::chrono::milliseconds pause{5};
    for (;;) {
        detail::Holder holder = detail::Holder::None;
        const FileHandle handle = detail::TryOpen(path, readOnly, holder);
        if (holder == detail::Holder::None)
            return handle;
        // Two writers never wait for each other: the second one's edit was made on what the first
        // one is about to change. A reader, or a writer behind readers, waits for a store to end.
        const bool giveUp =
            (!readOnly && !waitForWriter && holder == detail::Holder::Writer) || Clock::now() >= deadline;
        if (giveUp) {
            const char* why = holder == detail::Holder::Writer ? errors::kBeingUpdated : errors::kBeingRead;
            throw XMP_Error(kXMPErr_ExternalFailure, std::string(path) + why);
        }
        std::this_thread::sleep_for(std::min(pause, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        deadline - Clock::now() + std::chrono::milliseconds(1))));
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
}

} // namespace

FileHandle OpenMedia(std::string_view path, bool readOnly, std::chrono::milliseconds wait)
{
    return OpenWaiting(path, readOnly, false, wait);
}

FileHandle OpenMediaWhenFree(std::string_view path, std::chrono::milliseconds wait)
{
    return OpenWaiting(path, false, true, wait);
}

bool HeldByAnotherProcess(std::string_view path) noexcept
{
    try {
        detail::Holder holder = detail::Holder::None;
        const FileHandle handle = detail::TryOpen(path, true, holder);
        if (handle != kInvalidFileHandle)
            Close(handle);
        return holder != detail::Holder::None;
    } catch (...) {
        return false; // any other failure is the caller's own to report
    }
}

} // namespace Host_IO
