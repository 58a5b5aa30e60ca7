// The host table's services.

#include "host/HostTable.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace mxfxmp::host {

namespace {

// Provides the services the plug-in calls in the host and two helpers the host uses on what comes
// back. The table's entries report failure by filling the caller's error record, not by throwing,
// and leave that record untouched on success. Buffers come from malloc here, so they have to go
// back through FreeHostBuffer, which ends in free.
constexpr std::int32_t kHostNoMemory = 15;
constexpr std::int32_t kHostBadParam = 4;

// The suites this host has; the plug-in only needs them to be there.
struct StandardHandlerSuite {
    std::uint32_t version = 3;
};
struct PlaceholderSuite {
    std::uint32_t version = 1;
};

StandardHandlerSuite standardHandlerSuite;
PlaceholderSuite fileIOSuite, errorSuite, progressSuite;

void AllocateBuffer(void** buffer, std::uint32_t size, ErrorRecord* record)
{
    if (buffer == nullptr) {
        record->code = kHostBadParam;
        record->message = "no place for the buffer";
        return;
    }
    *buffer = std::malloc(size == 0 ? 1 : size);
    // The size was raised from 0 to 1 because malloc(0) may return null; null here therefore means
    // that memory ran out.
    if (*buffer == nullptr) {
        record->code = kHostNoMemory;
        record->message = "the host is out of memory";
    }
}

void RequestAPISuite(const char* name, std::uint32_t version, void** suite, ErrorRecord* record)
{
    if (name == nullptr || suite == nullptr) {
        record->code = kHostBadParam;
        record->message = "RequestAPISuite needs a name and a place for the suite";
        return;
    }
    // Name and version must both match; otherwise the suite pointer stays unwritten and the record
    // carries the error.
    if (std::string_view(name) == "StandardHandler" && version == standardHandlerSuite.version) {
        *suite = &standardHandlerSuite;
        return;
    }
    record->code = kHostBadParam;
    record->message = "the host has no such suite";
}

TextBufferSuite textBufferSuite{&AllocateBuffer};

HostAPI hostTable{sizeof(HostAPI), 4,           &fileIOSuite,
                  &textBufferSuite, &errorSuite, &progressSuite,
                  &RequestAPISuite};

} // namespace

HostAPI* TheHostTable()
{
    return &hostTable;
}

void FreeHostBuffer(const void* buffer) noexcept
{
    std::free(const_cast<void*>(buffer));
}

// Replaces the whole list. A null item becomes an empty string, so later items keep their
// positions.
void SetStringList(XMP_ListRef list, const char* const* items, std::uint32_t count)
{
    auto& strings = *static_cast<std::vector<std::string>*>(list);
    strings.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        strings.emplace_back(items[i] != nullptr ? items[i] : "");
}

} // namespace mxfxmp::host
