// Base slots that need the XMP core, the host's allocator or the file primitives.

#include <cstring>
#include <string>

#include "io/Host_IO.hpp"
#include "plugin/HostServices.hpp"
#include "plugin/PluginBase.hpp"
#include "sdk/xmp/XMP_Const.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

namespace {

// Provides slot bodies that lean on other methods of PluginBase or on Host_IO. The two text slots
// parse the packet into an SXMPMeta and pass it to the metadata-object method of the same
// direction; a null packet is parsed as empty text. The two file queries look at handlerFlags and
// filePath first and touch the file afterwards.
SXMPMeta ParsedPacket(const char* packet)
{
    SXMPMeta meta;
    meta.ParsePacket(std::string(packet != nullptr ? packet : ""), 0);
    return meta;
}

bool OwnsOrDelegatesItsMetadata(std::uint32_t handlerFlags)
{
    return (handlerFlags & (kXMPFiles_HandlerOwnsFile | kXMPFiles_UsesSidecarXMP |
                            kXMPFiles_FolderBasedFormat)) != 0;
}

} // namespace

void PluginBase::ImportNativeToText(const char** packet, void*, void*)
{
    SXMPMeta meta = ParsedPacket(*packet);
    ImportNativeToMeta(meta);
    std::string text;
    meta.SerializePacket(&text, 0, 0, "", "", 0);
    // One byte more than the text, so that the copy below takes the terminating zero along.
    void* buffer = TheHostServices().AllocateText(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *packet = static_cast<const char*>(buffer); // the host owns it now
}

void PluginBase::ExportTextToNative(const char* packet, void*, void*)
{
    // The parsed object is local: what ExportMetaToNative changes in it is dropped on return.
    SXMPMeta meta = ParsedPacket(packet);
    ExportMetaToNative(meta);
}

bool PluginBase::QueryFileModDate(XMPDateValue& modDate)
{
    if (OwnsOrDelegatesItsMetadata(handlerFlags) || filePath.empty())
        return false;
    try {
        XMPDateValue date{};
        if (!Host_IO::LastWriteTime(filePath, date))
            return false;
        date.nanoSecond = 0;
        // Assigned after the lookup has succeeded, so a false answer leaves the caller's date as
        // it was.
        modDate = date;
        return true;
    } catch (...) {
        return false; // a path that cannot be converted, or a failing close
    }
}

bool PluginBase::IsMetadataWritable()
{
    // Throws where QueryFileModDate answers false, so "not implemented" stays distinct from "not
    // writable".
    if (OwnsOrDelegatesItsMetadata(handlerFlags) || filePath.empty())
        throw XMP_Error(kPluginCode_IsMetadataWritable,
                        "IsMetadataWritable is not implemented for this file format");
    try {
        return Host_IO::Writable(filePath, false);
    } catch (...) {
        return false;
    }
}

} // namespace XMP_PLUGIN
