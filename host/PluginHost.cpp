// Loading the plug-in and driving its API table.

#include "host/PluginHost.hpp"

#include <cstring>

#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "host/HostTable.hpp"

namespace mxfxmp::host {

namespace {

// Starts a record in the state RequireSuccess reads as success, with a null message, so a message
// found after a call was put there by that call.
ErrorRecord FreshRecord()
{
    return ErrorRecord{-1, 0, nullptr};
}

// Checks a table entry before it is called. api_ starts zeroed, so an entry the plug-in did not
// fill is null and ends in a HostError rather than a call through a null pointer.
template <class Proc>
Proc Require(Proc proc, const char* entry)
{
    if (proc == nullptr)
        throw HostError("using the plug-in", std::string("its table lacks ") + entry);
    return proc;
}

} // namespace

void RequireSuccess(std::int32_t result, const ErrorRecord& record, const std::string& what)
{
    // Success is -1, not 0; other values, 0 included, are error codes and end up in the message.
    if (result == -1)
        return;
    std::string why = record.message != nullptr && *record.message != '\0'
                          ? std::string(record.message)
                          : std::string("the plug-in reported an error");
    throw HostError(what, why + " (code " + std::to_string(result) + ")");
}

// Loads the library, finds its entry point and lets the plug-in fill api_. If a step throws, the
// destructor body does not run, so shutdownPlugin is not called for a plug-in that failed to
// initialise.
PluginHost::PluginHost(const std::filesystem::path& library, PluginManifest manifest)
    : manifest_(std::move(manifest)), library_(library)
{
    shared_ = std::make_unique<SharedLibrary>(library);
    auto initialize =
        reinterpret_cast<InitializePlugin2Proc>(shared_->Symbol("InitializePlugin2"));
    if (initialize == nullptr)
        throw HostError("loading the plug-in " + Utf8Path(library), "it exports no InitializePlugin2");
    // The size is set before the call, so the plug-in can read how large a table the host offers.
    api_.size = sizeof(PluginAPI);
    ErrorRecord record = FreshRecord();
    // The identifier comes from manifest_, since the parameter has been moved from by now.
    const std::int32_t result =
        initialize(manifest_.moduleIdentifier.c_str(), TheHostTable(), &api_, &record);
    RequireSuccess(result, record, "initialising the plug-in " + Utf8Path(library));
}

PluginHost::~PluginHost()
{
    // Members are destroyed after this body, so shared_ still holds the library while its code
    // runs. Instances refer to api_ and must be gone before the host is.
    if (api_.shutdownPlugin != nullptr) {
        ErrorRecord record = FreshRecord();
        api_.shutdownPlugin(&record);
    }
}

bool PluginHost::MatchFileFormat(const std::filesystem::path& file)
{
    auto match = Require(api_.matchFileFormat, "MatchFileFormat");
    XMP_Bool matches = 0;
    ErrorRecord record = FreshRecord();
    const std::string path = Utf8Path(file);
    const std::int32_t result = match(manifest_.handler.name.c_str(), path.c_str(), nullptr,
                                      &matches, &record);
    RequireSuccess(result, record, "checking the format");
    return matches != 0;
}

std::unique_ptr<HandlerInstance> PluginHost::OpenInstance(const std::filesystem::path& file,
                                                          std::uint32_t openFlags)
{
    auto create = Require(api_.createHandlerInstance2, "CreateHandlerInstance2");
    // The instance is made before the plug-in is called, because the call takes the addresses of
    // its handle_ and notifier_. If a later check throws, the unique_ptr destroys it, and its
    // destructor gives back a handle that was already set.
    auto instance = std::make_unique<HandlerInstance>(api_);
    ErrorRecord record = FreshRecord();
    const std::string path = Utf8Path(file);
    const std::int32_t result =
        create(manifest_.handler.name.c_str(), path.c_str(), manifest_.handler.formatCode,
               manifest_.handler.handlerFlags, openFlags, &instance->handle_, &record,
               &instance->notifier_, nullptr);
    // This test comes before RequireSuccess, which would raise for the same code. A message from
    // the plug-in means a real failure, so that case goes on to be raised.
    if (instance->handle_ == nullptr && result == kPluginCode_CreateHandler && record.message == nullptr)
        return nullptr; // no such handler in this plug-in
    RequireSuccess(result, record, "opening it");
    if (instance->handle_ == nullptr)
        throw HostError("opening it", "the plug-in returned no instance");
    return instance;
}

HandlerInstance::HandlerInstance(const PluginAPI& api) : api_(api)
{
    // Any non-null client procedure asks for reports; the collector is the context.
    notifier_.wrapperProc = &CollectNotice;
    notifier_.clientProc = this;
    // CollectNotice casts this pointer back, so the object must keep its address; copying is
    // deleted for both constructor and assignment.
    notifier_.clientContext = this;
    notifier_.limit = 0;
}

HandlerInstance::~HandlerInstance()
{
    // The handle is null when the plug-in created no instance. The result of the call is dropped,
    // as a destructor has no caller to report to.
    if (handle_ != nullptr && api_.deleteHandlerInstance != nullptr) {
        ErrorRecord record = FreshRecord();
        api_.deleteHandlerInstance(handle_, &record);
    }
}

XMP_Bool HandlerInstance::CollectNotice(void*, void* clientContext, const char* path,
                                        std::uint8_t severity, std::int32_t code,
                                        const char* message)
{
    try {
        // Null texts become empty strings, since building a std::string from a null pointer is
        // undefined.
        static_cast<HandlerInstance*>(clientContext)
            ->notices_.push_back(PluginNotice{severity, code, path != nullptr ? path : "",
                                              message != nullptr ? message : ""});
        return 1;
    } catch (...) {
        return 0; // never let an exception cross into the plug-in
    }
}

std::string HandlerInstance::ReadPacket()
{
    auto read = Require(api_.readPacket, "ReadPacket");
    const char* packet = nullptr;
    ErrorRecord record = FreshRecord();
    const std::int32_t result = read(handle_, nullptr, &packet, &record);
    // The text is copied and the buffer freed before the result is checked, so a failed read that
    // still set a packet frees it too. A null packet gives an empty text.
    std::string text = packet != nullptr ? std::string(packet) : std::string();
    FreeHostBuffer(packet);
    RequireSuccess(result, record, "reading the XMP");
    return text;
}

void HandlerInstance::StorePacket(const std::string& packet, bool safeUpdate)
{
    auto store = Require(api_.storePacket, "StorePacket");
    ErrorRecord record = FreshRecord();
    const std::int32_t result =
        store(handle_, nullptr, safeUpdate ? 1 : 0, packet.c_str(), &record);
    RequireSuccess(result, record, "storing the XMP");
}

std::vector<std::string> HandlerInstance::MetadataFiles()
{
    auto fill = Require(api_.fillMetadataFiles, "FillMetadataFiles");
    std::vector<std::string> files;
    ErrorRecord record = FreshRecord();
    // RequireSuccess takes the record by reference and so reads it after the call has filled it.
    // The plug-in passes its names through SetStringList, with files as the target.
    RequireSuccess(fill(handle_, &files, &SetStringList, &record), record,
                   "listing the metadata files");
    return files;
}

std::vector<std::string> HandlerInstance::AssociatedResources()
{
    auto get = Require(api_.getAssociatedResources, "GetAssociatedResources");
    std::vector<std::string> files;
    ErrorRecord record = FreshRecord();
    RequireSuccess(get(handle_, &files, &SetStringList, &record), record,
                   "listing the associated resources");
    return files;
}

std::optional<HostDateValue> HandlerInstance::ModificationDate()
{
    auto query = Require(api_.queryFileModDate, "QueryFileModDate");
    HostDateValue date;
    XMP_Bool ok = 0;
    ErrorRecord record = FreshRecord();
    // The cast requires HostDateValue to have the layout of XMPDateValue, as the plug-in writes
    // straight into it.
    RequireSuccess(query(handle_, &ok, reinterpret_cast<XMPDateValue*>(&date), &record), record,
                   "asking the modification date");
    // The call can succeed and still have no date to give; that is an empty result, not an error.
    if (ok == 0)
        return std::nullopt;
    return date;
}

bool HandlerInstance::IsMetadataWritable()
{
    auto writable = Require(api_.isMetadataWritable, "IsMetadataWritable");
    XMP_Bool answer = 0;
    ErrorRecord record = FreshRecord();
    RequireSuccess(writable(handle_, &answer, &record), record,
                   "asking whether the metadata can be written");
    return answer != 0;
}

} // namespace mxfxmp::host
