// Base behaviour of the handler slots that a derived handler does not override.

#include "plugin/PluginBase.hpp"

#include <utility>

#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

// The arguments arrive as open, format, handler, but handlerFlags is declared and initialised
// first of the three; all are 32-bit integers, so a swapped pair would still compile.
PluginBase::PluginBase(std::string path, std::uint32_t open, std::uint32_t format,
                       std::uint32_t handler)
    : filePath(std::move(path)), handlerFlags(handler), openFlags(open), formatCode(format)
{
}

PluginBase::~PluginBase() = default;

bool PluginBase::IsEmbeddingHandler() const noexcept
{
    // One of the two bits is enough for false, as with 0x1000; 0x100 alone gives true, which is
    // why GetAssociatedResources tests kXMPFiles_HandlerOwnsFile itself.
    return (handlerFlags & (kXMPFiles_UsesSidecarXMP | kXMPFiles_FolderBasedFormat)) == 0;
}

void PluginBase::StorePacketCopy(XMP_FileRef*, XMP_FileRef*, const std::string&) {}

void PluginBase::FillMetadataFiles(std::vector<std::string>& metadataFiles)
{
    if (!IsEmbeddingHandler())
        throw XMP_Error(kPluginCode_FillMetadataFiles,
                        "Base implementation of FillMetadataFiles only for embedding handlers");
    // Appends, so entries the caller already holds stay; the throw above comes before any change
    // to the list.
    metadataFiles.push_back(filePath);
}

void PluginBase::GetAssociatedResources(std::vector<std::string>& resources)
{
    if (!IsEmbeddingHandler() || (handlerFlags & kXMPFiles_HandlerOwnsFile) != 0)
        throw XMP_Error(kPluginCode_GetAssociatedResources,
                        "GetAssociatedResources is not implemented for this file format");
    resources.push_back(filePath);
}

void PluginBase::ImportNativeToMeta(SXMPMeta&) {}

void PluginBase::ImportNativeToTextEx(const char** packet, void* further1, void* further2)
{
    // Goes through the virtual slot, so a handler that overrides only ImportNativeToText serves
    // both entries.
    ImportNativeToText(packet, further1, further2);
}

void PluginBase::ExportMetaToNative(SXMPMeta&) {}

void PluginBase::SetErrorNotifier(ErrorWrapperProc wrapperProc, void* clientProc,
                                  void* clientContext, std::uint32_t limit)
{
    // Count and top severity start afresh with each notifier. The reportPath set below is the
    // fallback NotifyHost relies on, since it passes no path.
    errorNotifier.limit = limit;
    errorNotifier.notificationCount = 0;
    errorNotifier.topSeverity = 0;
    errorNotifier.wrapperProc = wrapperProc;
    errorNotifier.clientProc = clientProc;
    errorNotifier.clientContext = clientContext;
    errorNotifier.reportPath = filePath;
}

void PluginBase::NotifyHost(std::int32_t code, const std::string& message) const noexcept
{
    // Looks only at clientProc; a null wrapperProc makes ForwardToClient return false without
    // calling anything.
    if (!errorNotifier.CanReport())
        return;
    try {
        errorNotifier.ForwardToClient(nullptr, 0, code, message.c_str());
    } catch (...) {
        // A host's procedure that throws across the boundary loses its report, nothing more.
    }
}

void PluginBase::SetProgressNotifier(const ProgressNotifierRecord*, void*, void*) {}

} // namespace XMP_PLUGIN
