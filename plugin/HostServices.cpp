// Recording of the host table and the calls into the host's services.

#include "plugin/HostServices.hpp"

#include <limits>

#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

namespace {

constexpr const char* kStandardHandlerSuite = "StandardHandler";
constexpr std::uint32_t kStandardHandlerSuiteVersion = 3;

// Success is preset, so a host function that leaves the record alone counts as having succeeded.
ErrorRecord PresetRecord()
{
    return ErrorRecord{kPluginCode_Success, 0, nullptr};
}

[[noreturn]] void RaiseHostFailure(const ErrorRecord& record)
{
    // The host's message belongs to the host; copy it so it outlives the host's next call.
    if (record.message == nullptr)
        throw XMP_Error(record.code, "");
    throw XMP_Error(record.code, std::string(record.message));
}

} // namespace

bool HostServices::SetHostAPI(const HostAPI* hostAPI)
{
    // The checks come before any assignment, so a table rejected here changes nothing. A version 3
    // table passes without requestAPISuite; from version 4 on it is required.
    if (hostAPI == nullptr || hostAPI->version == 0)
        return false;
    if (hostAPI->fileIOSuite == nullptr || hostAPI->textBufferSuite == nullptr ||
        hostAPI->errorSuite == nullptr || hostAPI->progressSuite == nullptr)
        return false;
    if (hostAPI->version >= 4 && hostAPI->requestAPISuite == nullptr)
        return false;

    // RequestSuite reads table_, so the table has to be recorded before the request below.
    table_ = hostAPI;
    version_ = hostAPI->version;
    // Once a suite is held, a later call replaces only the table and the version.
    if (version_ < 4 || standardHandlerSuite_ != nullptr)
        return true;

    standardHandlerSuite_ = RequestSuite(kStandardHandlerSuite, kStandardHandlerSuiteVersion);
    return standardHandlerSuite_ != nullptr;
}

void* HostServices::AllocateText(std::size_t size) const
{
    if (table_ == nullptr || table_->textBufferSuite == nullptr ||
        table_->textBufferSuite->allocateBuffer == nullptr)
        throw XMP_Error(kXMPErr_InternalFailure, "No host buffer allocator available");
    // The host takes a 32-bit size; without this check 4294967296 would be cast to 0 and the host
    // asked for no bytes.
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw XMP_Error(kXMPErr_BadParam, "Returned text is too large for the host buffer");

    ErrorRecord record = PresetRecord();
    void* buffer = nullptr;
    table_->textBufferSuite->allocateBuffer(&buffer, static_cast<std::uint32_t>(size), &record);
    if (record.code != kPluginCode_Success)
        RaiseHostFailure(record);
    // A host may report success and still hand back null; callers get a non-null pointer or an
    // exception.
    if (buffer == nullptr)
        throw XMP_Error(kXMPErr_InternalFailure, "Host buffer allocator returned no buffer");
    return buffer;
}

void* HostServices::RequestSuite(const char* name, std::uint32_t version) const
{
    if (table_ == nullptr || table_->requestAPISuite == nullptr)
        throw XMP_Error(kXMPErr_InternalFailure, "No host suite request available");

    ErrorRecord record = PresetRecord();
    void* suite = nullptr;
    table_->requestAPISuite(name, version, &suite, &record);
    if (record.code != kPluginCode_Success)
        RaiseHostFailure(record);
    // Null is passed on here, unlike in AllocateText; SetHostAPI turns it into false.
    return suite;
}

HostServices& TheHostServices()
{
    static HostServices services;
    return services;
}

} // namespace XMP_PLUGIN
