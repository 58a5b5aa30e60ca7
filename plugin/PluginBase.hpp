#pragma once
// The abstract handler instance: one per file the host opens, reached through its virtual slots.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/ErrorCallbackInfo.hpp"
#include "plugin/PluginAPI.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace XMP_PLUGIN {

// Handler flag bits the base operations look at, and the open flag of an update.
inline constexpr std::uint32_t kXMPFiles_HandlerOwnsFile = 0x100;
inline constexpr std::uint32_t kXMPFiles_UsesSidecarXMP = 0x800;
inline constexpr std::uint32_t kXMPFiles_FolderBasedFormat = 0x1000;
inline constexpr std::uint32_t kXMPFiles_OpenForUpdate = 0x2;

class PluginBase {
public:
    PluginBase(std::string filePath, std::uint32_t openFlags, std::uint32_t formatCode,
               std::uint32_t handlerFlags);
    PluginBase(const PluginBase&) = delete;
    PluginBase& operator=(const PluginBase&) = delete;
    virtual ~PluginBase();

    virtual void ReadPacket(XMP_FileRef* file, std::string& packet) = 0;
    // The packet is the host's text, valid for the call: a large packet is not copied first.
    virtual void StorePacket(XMP_FileRef* file, bool safeUpdate, std::string_view packet) = 0;
    virtual void StorePacketCopy(XMP_FileRef* source, XMP_FileRef* copy,
                                 const std::string& packet);
    virtual void FillMetadataFiles(std::vector<std::string>& metadataFiles);
    virtual void GetAssociatedResources(std::vector<std::string>& resources);
    virtual void ImportNativeToMeta(SXMPMeta& meta);
    virtual void ImportNativeToText(const char** packet, void* further1, void* further2);
    virtual void ImportNativeToTextEx(const char** packet, void* further1, void* further2);
    virtual void ExportMetaToNative(SXMPMeta& meta);
    virtual void ExportTextToNative(const char* packet, void* further1, void* further2);
    virtual bool QueryFileModDate(XMPDateValue& modDate);
    virtual bool IsMetadataWritable();
    virtual void SetErrorNotifier(ErrorWrapperProc wrapperProc, void* clientProc,
                                  void* clientContext, std::uint32_t limit);
    virtual void SetProgressNotifier(const ProgressNotifierRecord* progress, void* further1,
                                     void* further2);

    const std::string& FilePath() const noexcept { return filePath; }
    std::uint32_t HandlerFlags() const noexcept { return handlerFlags; }
    std::uint32_t OpenFlags() const noexcept { return openFlags; }
    std::uint32_t FormatCode() const noexcept { return formatCode; }
    const ErrorCallbackInfo& ErrorNotifier() const noexcept { return errorNotifier; }

    // Tells the host something through its error notifier, when it gave one with a client
    // procedure: a report (kPluginReport_*, text built with PluginReport) at severity 0. Reports
    // are not errors and do not count against the notifier's limit. Never throws; what the
    // host's wrapper answers is not used.
    void NotifyHost(std::int32_t code, const std::string& message) const noexcept;

protected:
    // Sidecar, owning and folder handlers keep their metadata elsewhere than in filePath.
    bool IsEmbeddingHandler() const noexcept;

    std::string filePath;
    std::uint32_t handlerFlags;
    std::uint32_t openFlags;
    std::uint32_t formatCode;
    ErrorCallbackInfo errorNotifier;
};

} // namespace XMP_PLUGIN
