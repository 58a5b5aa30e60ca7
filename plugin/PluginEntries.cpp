// The twenty-one entries behind the plug-in API table. Each presets its own code, checks its
// pointers, forwards to the creator registry or a handler slot, and converts every exception.

#include "plugin/PluginEntries.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugin/CreatorRegistry.hpp"
#include "plugin/ErrorConversion.hpp"
#include "plugin/HostServices.hpp"
#include "plugin/PluginBase.hpp"
#include "plugin/PluginMetadataBridge.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

namespace {

// Answers the host's calls through C functions whose addresses FillPluginAPI writes into the
// table. Calls that carry a uid look up a creator in CreatorRegistry; calls that carry a handle go
// to the PluginBase that CreateHandlerInstanceCommon stored there. Nearly all work runs inside
// GuardedCall, and a body writes kPluginCode_Success as its last step, so a body that returns
// early leaves the preset failure code standing. Texts and path lists go back through the host's
// own allocator and list callback.
constexpr std::int32_t kNoRecordResult = kXMPErr_BadParam;

// CreateHandlerInstanceCommon stored a PluginBase pointer, so the cast must name that same class,
// not a handler class derived from it.
PluginBase* Instance(XMP_PluginHandle handle)
{
    return static_cast<PluginBase*>(handle);
}

// Hands over what the slot produced in one call, after the host's list was emptied. The host
// copies the texts during the call.
void HandOverList(XMP_ListRef list, SetStringListProc setList,
                  const std::vector<std::string>& paths)
{
    // ListEntry has already emptied the host's list, so no paths means nothing is left to do.
    if (paths.empty())
        return;
    // These pointers lead into the strings of paths, which must stay alive and unchanged until
    // setList returns.
    std::vector<const char*> items;
    items.reserve(paths.size());
    for (const auto& path : paths)
        items.push_back(path.c_str());
    setList(list, items.data(), static_cast<std::uint32_t>(items.size()));
}

// Called inside the guarded body, so that the throw reaches the record with a message; a missing
// handle gets just the preset code.
void RequireList(XMP_ListRef list, SetStringListProc setList)
{
    if (list == nullptr || setList == nullptr)
        throw XMP_Error(kXMPErr_BadParam, "A result file list vector must be provided");
}

// The shape every entry shares: without a record there is no answer; otherwise the entry's
// code is preset, missing pointers leave it standing, and the body's exceptions become the record.
template <typename Body>
std::int32_t RunEntry(ErrorRecord* record, std::int32_t code, bool pointersPresent, Body&& body)
{
    // Without a record there is nowhere to put a code or a message, so the body does not run at
    // all.
    if (record == nullptr)
        return kNoRecordResult;
    record->code = code;
    if (!pointersPresent)
        return record->code;
    return GuardedCall(record, std::forward<Body>(body));
}

// The entries that answer with a list of paths: the host's list is emptied, then filled in one call.
std::int32_t ListEntry(ErrorRecord* record, std::int32_t code, XMP_PluginHandle handle, XMP_ListRef list,
                       SetStringListProc setList, void (PluginBase::*slot)(std::vector<std::string>&))
{
    // Just the handle counts as a needed pointer here; list and setList are checked in the body by
    // RequireList.
    return RunEntry(record, code, handle, [&] {
        RequireList(list, setList);
        std::vector<std::string> paths;
        // Emptied before the slot runs: if the slot throws, the host finds an empty list and not
        // the paths of an earlier call.
        setList(list, nullptr, 0);
        (Instance(handle)->*slot)(paths);
        HandOverList(list, setList, paths);
        record->code = kPluginCode_Success;
    });
}

extern "C" {

// Needs no pointer besides the record, hence the fixed true.
std::int32_t ShutdownPlugin(ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_Shutdown, true, [&] {
        CreatorRegistry::Shutdown();
        record->code = kPluginCode_Success;
    });
}

// Reports through a bare integer and not an ErrorRecord, so it cannot use RunEntry and repeats its
// pattern: preset the code, then overwrite it on success. When SetHostAPI answers false, the
// preset code stays.
std::int32_t SetHostAPIEntry(HostAPI* hostAPI, std::int32_t* code)
{
    if (code == nullptr)
        return kNoRecordResult;
    *code = kPluginCode_SetHostAPI;
    try {
        if (TheHostServices().SetHostAPI(hostAPI))
            *code = kPluginCode_Success;
    } catch (...) {
        // The cell has no room for a message; the preset code says it failed.
    }
    return *code;
}

// Shared body of both creation entries. The handle is cleared before the lookup, so a failed call
// leaves null there and not an old value. The creator may throw, for example when PluginCreator
// refuses an open flag; the exception then ends in the record.
std::int32_t CreateHandlerInstanceCommon(const char* uid, const char* path,
                                         std::uint32_t formatCode, std::uint32_t handlerFlags,
                                         std::uint32_t openFlags, XMP_PluginHandle* handle,
                                         ErrorRecord* record,
                                         const ErrorNotifierRecord* errorNotifier,
                                         const ProgressNotifierRecord* progressNotifier)
{
    return RunEntry(record, kPluginCode_CreateHandler, uid && path && handle, [&] {
        *handle = nullptr;
        // An unknown uid is no exception: the body returns, and the host sees
        // kPluginCode_CreateHandler with a null handle.
        PluginCreatorBase* creator = CreatorRegistry::Find(uid);
        if (creator == nullptr)
            return;
        // The creator takes the open flags before the format code, unlike the entry.
        *handle = creator->CreateHandler(path, openFlags, formatCode, handlerFlags, errorNotifier,
                                         progressNotifier);
        if (*handle != nullptr)
            record->code = kPluginCode_Success;
    });
}

// The form without notifiers passes null for both, and PluginCreator then skips its two setter
// calls.
std::int32_t CreateHandlerInstance(const char* uid, const char* path, std::uint32_t formatCode,
                                   std::uint32_t handlerFlags, std::uint32_t openFlags,
                                   XMP_PluginHandle* handle, ErrorRecord* record)
{
    return CreateHandlerInstanceCommon(uid, path, formatCode, handlerFlags, openFlags, handle,
                                       record, nullptr, nullptr);
}

// PluginCreator attaches the notifiers after it has constructed the handler, so the handler's
// constructor runs without them.
std::int32_t CreateHandlerInstance2(const char* uid, const char* path, std::uint32_t formatCode,
                                    std::uint32_t handlerFlags, std::uint32_t openFlags,
                                    XMP_PluginHandle* handle, ErrorRecord* record,
                                    const ErrorNotifierRecord* errorNotifier,
                                    const ProgressNotifierRecord* progressNotifier)
{
    return CreateHandlerInstanceCommon(uid, path, formatCode, handlerFlags, openFlags, handle,
                                       record, errorNotifier, progressNotifier);
}

// A null handle is accepted and reported as success, since deleting a null pointer does nothing.
// Any other handle is invalid once this returns.
std::int32_t DeleteHandlerInstance(XMP_PluginHandle handle, ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_DeleteHandler, true, [&] {
        delete Instance(handle);
        record->code = kPluginCode_Success;
    });
}

std::int32_t MatchFileFormat(const char* uid, const char* path, XMP_FileRef file,
                             XMP_Bool* matches, ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_MatchFileFormat, uid && path && matches, [&] {
        bool answer = false;
        // An unknown uid counts as "no match" with a success code, while the creation entry treats
        // it as a failure.
        if (PluginCreatorBase* creator = CreatorRegistry::Find(uid)) {
            // The creator gets the address of a copy, so a change to the reference does not reach
            // the host.
            XMP_FileRef local = file;
            answer = creator->MatchFileFormat(path, &local);
        }
        *matches = answer ? 1 : 0;
        record->code = kPluginCode_Success;
    });
}

std::int32_t MatchFolderFormat(const char* uid, const char* rootPath, const char* gpName,
                               const char* parentName, const char* leafName, XMP_Bool* matches,
                               ErrorRecord* record)
{
    // Follows the same steps as RunEntry, written out for the six pointers this entry needs.
    if (record == nullptr)
        return kNoRecordResult;
    record->code = kPluginCode_MatchFolderFormat;
    // Null is refused, but an empty name passes on to the handler's check.
    if (uid == nullptr || matches == nullptr || rootPath == nullptr || gpName == nullptr ||
        parentName == nullptr || leafName == nullptr)
        return record->code;
    return GuardedCall(record, [&] {
        bool answer = false;
        if (PluginCreatorBase* creator = CreatorRegistry::Find(uid))
            answer = creator->MatchFolderFormat(rootPath, gpName, parentName, leafName);
        *matches = answer ? 1 : 0;
        record->code = kPluginCode_Success;
    });
}

// Two answers travel separately: the code says whether the call ran, *ok whether there is a date.
// PluginBase's own version gives *ok = 0 with a success code for a handler that uses a sidecar,
// for instance.
std::int32_t QueryFileModDate(XMP_PluginHandle handle, XMP_Bool* ok, XMPDateValue* modDate,
                              ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_QueryFileModDate, handle && ok && modDate, [&] {
        *ok = Instance(handle)->QueryFileModDate(*modDate) ? 1 : 0;
        record->code = kPluginCode_Success;
    });
}

// An empty packet is a success that leaves *packet untouched, so the host should set it to null
// before the call, as read_packet.c does, to tell "no packet" from a packet.
std::int32_t ReadPacket(XMP_PluginHandle handle, XMP_FileRef file, const char** packet,
                        ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_ReadPacket, handle && packet, [&] {
        XMP_FileRef local = file;
        std::string text;
        Instance(handle)->ReadPacket(&local, text);
        if (!text.empty()) {
            // The buffer comes from the host's allocator because the host frees it. A text of 5
            // characters takes 6 bytes, the last one for the terminating zero.
            void* buffer = TheHostServices().AllocateText(text.size() + 1);
            std::memcpy(buffer, text.c_str(), text.size() + 1);
            *packet = static_cast<const char*>(buffer);
        }
        record->code = kPluginCode_Success;
    });
}

std::int32_t StorePacket(XMP_PluginHandle handle, XMP_FileRef file, XMP_Bool safeUpdate,
                         const char* packet, ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_StorePacket, handle && packet, [&] {
        XMP_FileRef local = file;
        // The view covers the host's own text up to its first zero byte and copies nothing, so it
        // is valid for this call; a slot that needs the packet later must copy it.
        Instance(handle)->StorePacket(&local, safeUpdate != 0, std::string_view(packet));
        record->code = kPluginCode_Success;
    });
}

std::int32_t StorePacketCopy(XMP_PluginHandle handle, XMP_FileRef source, XMP_FileRef copy,
                             const char* packet, ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_StorePacketCopy, handle && packet, [&] {
        XMP_FileRef localSource = source;
        XMP_FileRef localCopy = copy;
        // Unlike StorePacket, this entry hands the slot a std::string copy, which lives until the
        // body ends.
        const std::string text(packet);
        Instance(handle)->StorePacketCopy(&localSource, &localCopy, text);
        record->code = kPluginCode_Success;
    });
}

// The slot works on the host's own metadata object, so changes it made before a throw remain there
// although the call reports failure.
std::int32_t ImportNativeToMeta(XMP_PluginHandle handle, XMP_MetaRef meta, ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_Import, handle && meta, [&] {
        WithHostMetadata(meta, [&](SXMPMeta& shared) { Instance(handle)->ImportNativeToMeta(shared); });
        record->code = kPluginCode_Success;
    });
}

// Lends the object in the same way as the import; the slot receives it as a non-const reference,
// so changes to it would be the host's too.
std::int32_t ExportMetaToNative(XMP_PluginHandle handle, XMP_MetaRef meta, ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_Export, handle && meta, [&] {
        WithHostMetadata(meta, [&](SXMPMeta& shared) { Instance(handle)->ExportMetaToNative(shared); });
        record->code = kPluginCode_Success;
    });
}

std::int32_t FillMetadataFiles(XMP_PluginHandle handle, XMP_ListRef list,
                               SetStringListProc setList, ErrorRecord* record)
{
    // The member pointer selects the slot; checks, emptying and handing over are the same for both
    // list entries.
    return ListEntry(record, kPluginCode_FillMetadataFiles, handle, list, setList,
                     &PluginBase::FillMetadataFiles);
}

std::int32_t GetAssociatedResources(XMP_PluginHandle handle, XMP_ListRef list,
                                    SetStringListProc setList, ErrorRecord* record)
{
    return ListEntry(record, kPluginCode_GetAssociatedResources, handle, list, setList,
                     &PluginBase::GetAssociatedResources);
}

// *packet is input and output. PluginBase's version parses the text it points to, then replaces
// the pointer with a buffer from the host's allocator; it does not free the incoming text, which
// remains the caller's concern.
std::int32_t ImportNativeToText(XMP_PluginHandle handle, const char** packet, ErrorRecord* record,
                                void* further)
{
    return RunEntry(record, kPluginCode_Import, handle && packet, [&] {
        Instance(handle)->ImportNativeToText(packet, record, further);
        record->code = kPluginCode_Success;
    });
}

// Here the packet is input alone. The record and the further pointer are passed on to the slot,
// and PluginBase's version ignores both.
std::int32_t ExportTextToNative(XMP_PluginHandle handle, const char* packet, ErrorRecord* record,
                                void* further)
{
    return RunEntry(record, kPluginCode_Export, handle && packet, [&] {
        Instance(handle)->ExportTextToNative(packet, record, further);
        record->code = kPluginCode_Success;
    });
}

std::int32_t IsMetadataWritable(XMP_PluginHandle handle, XMP_Bool* writable, ErrorRecord* record)
{
    // A missing result cell is answered like a missing record: the record, if there is one, is not
    // touched.
    if (record == nullptr || writable == nullptr)
        return kNoRecordResult;
    record->code = kPluginCode_IsMetadataWritable;
    if (handle == nullptr)
        return record->code;
    // The cell is set to 0 before the slot is asked, because the slot may throw, as PluginBase's
    // version does for formats that own their file; the host then reads "not writable" beside the
    // error.
    return GuardedCall(record, [&] {
        *writable = 0;
        *writable = Instance(handle)->IsMetadataWritable() ? 1 : 0;
        record->code = kPluginCode_Success;
    });
}

// Passes two further pointers to the slot and keeps the record to itself, unlike
// ImportNativeToText, which hands the record on.
std::int32_t ImportNativeToTextEx(XMP_PluginHandle handle, const char** packet,
                                  ErrorRecord* record, void* further1, void* further2)
{
    return RunEntry(record, kPluginCode_Import, handle && packet, [&] {
        Instance(handle)->ImportNativeToTextEx(packet, further1, further2);
        record->code = kPluginCode_Success;
    });
}

// Requires a notifier, while creation accepts null for it. The four fields are passed on singly,
// so the slot does not see the host's record itself.
std::int32_t SetErrorNotifier(XMP_PluginHandle handle, const ErrorNotifierRecord* notifier,
                              ErrorRecord* record)
{
    return RunEntry(record, kPluginCode_Import, handle && notifier, [&] {
        Instance(handle)->SetErrorNotifier(notifier->wrapperProc, notifier->clientProc,
                                           notifier->clientContext, notifier->limit);
        record->code = kPluginCode_Success;
    });
}

// Just the handle is required: a null progress record goes through to the slot.
std::int32_t SetProgressNotifier(XMP_PluginHandle handle, const ProgressNotifierRecord* progress,
                                 ErrorRecord* record, void* further)
{
    return RunEntry(record, kPluginCode_Import, handle, [&] {
        Instance(handle)->SetProgressNotifier(progress, record, further);
        record->code = kPluginCode_Success;
    });
}

} // extern "C"

} // namespace

void FillPluginAPI(PluginAPI* table) noexcept
{
    // The host must have set the size before the call, since it decides which fields may be
    // written.
    const std::uint32_t size = table->size;
    // An entry is written only when it lies wholly inside the size the host declared: a host
    // with a table of an odd size has no room behind it. For the sizes of real table versions
    // (104, 136, 144, 176) this is exactly the groups of entries each version adds.
    auto put = [&](auto PluginAPI::*slot, auto entry) {
        // The slot arrives as a member pointer, which offsetof cannot take, so the offset is
        // measured from the addresses. With a size of 104, an 8-byte entry at offset 96 ends at
        // 104 and is written; one at offset 104 would end at 112 and is left alone.
        const auto offset = reinterpret_cast<std::uintptr_t>(&(table->*slot)) -
                            reinterpret_cast<std::uintptr_t>(table);
        if (offset + sizeof(entry) <= size)
            table->*slot = entry;
    };
    // The version field passes the same size test. A size of 104 yields version 1, and 136 or more
    // yields 4.
    if (size >= offsetof(PluginAPI, version) + sizeof(table->version))
        table->version = size > 104 ? 4 : 1;
    // Each call tests its own offset, so the order of this list does not matter. A new entry needs
    // its own line here, or its slot keeps whatever the host had in it. The assignment in put also
    // makes the compiler check the function's signature against the slot's type.
    put(&PluginAPI::shutdownPlugin, &ShutdownPlugin);
    put(&PluginAPI::setHostAPI, &SetHostAPIEntry);
    put(&PluginAPI::createHandlerInstance, &CreateHandlerInstance);
    put(&PluginAPI::deleteHandlerInstance, &DeleteHandlerInstance);
    put(&PluginAPI::matchFileFormat, &MatchFileFormat);
    put(&PluginAPI::matchFolderFormat, &MatchFolderFormat);
    put(&PluginAPI::queryFileModDate, &QueryFileModDate);
    put(&PluginAPI::readPacket, &ReadPacket);
    put(&PluginAPI::storePacket, &StorePacket);
    put(&PluginAPI::storePacketCopy, &StorePacketCopy);
    put(&PluginAPI::importNativeToMeta, &ImportNativeToMeta);
    put(&PluginAPI::exportMetaToNative, &ExportMetaToNative);
    put(&PluginAPI::fillMetadataFiles, &FillMetadataFiles);
    put(&PluginAPI::importNativeToText, &ImportNativeToText);
    put(&PluginAPI::exportTextToNative, &ExportTextToNative);
    put(&PluginAPI::getAssociatedResources, &GetAssociatedResources);
    put(&PluginAPI::isMetadataWritable, &IsMetadataWritable);
    put(&PluginAPI::importNativeToTextEx, &ImportNativeToTextEx);
    put(&PluginAPI::setErrorNotifier, &SetErrorNotifier);
    put(&PluginAPI::createHandlerInstance2, &CreateHandlerInstance2);
    put(&PluginAPI::setProgressNotifier, &SetProgressNotifier);
}

} // namespace XMP_PLUGIN
