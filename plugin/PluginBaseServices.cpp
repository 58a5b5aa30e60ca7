// Base slots that need the XMP core and the file primitives. Until those libraries are part of
// the build, the text round trip refuses and the file questions answer conservatively.

#include "plugin/PluginBase.hpp"

#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

namespace {
constexpr std::int32_t kXMPErr_Unavailable = 10;
}

void PluginBase::ImportNativeToText(const char**, void*, void*)
{
    throw XMP_Error(kXMPErr_Unavailable, "ImportNativeToText needs the XMP core");
}

void PluginBase::ExportTextToNative(const char*, void*, void*)
{
    throw XMP_Error(kXMPErr_Unavailable, "ExportTextToNative needs the XMP core");
}

bool PluginBase::QueryFileModDate(XMPDateValue&)
{
    return false;
}

bool PluginBase::IsMetadataWritable()
{
    if ((handlerFlags & (kXMPFiles_HandlerOwnsFile | kXMPFiles_UsesSidecarXMP |
                         kXMPFiles_FolderBasedFormat)) != 0 ||
        filePath.empty())
        throw XMP_Error(kPluginCode_IsMetadataWritable,
                        "IsMetadataWritable is not implemented for this file format");
    return false;
}

} // namespace XMP_PLUGIN
