#pragma once
// The handler instance of one MXF file. Its XMP lives in a sidecar beside the media file (the
// media path with ".xmp" appended); reads complete the sidecar's packet with the file's AS-11
// metadata, and the questions about the asset (files, writability, date) are answered here.

#include "mxfaccess/MXFFileSession.hpp"
#include "plugin/PluginBase.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XMPFiles_IO;

namespace XMP_PLUGIN {

class HostSidecarFile;

// The name the creator is registered under; the manifest declares the same text.
inline constexpr const char* kMXFHandlerName = "velto.brimtarn.xmp.MXF";

// A sidecar of exactly this size is read; one byte more is refused.
inline constexpr std::int64_t kMaxSidecarSize = 0x40000000;

// Open flags of the host beyond the description's: plan a store without writing anything.
inline constexpr std::uint32_t kOpenPlanOnly = 0x00100000;
// Keep what a store overwrote as <media>.mxfxmp-backup.
inline constexpr std::uint32_t kOpenKeepBackup = 0x00200000;
// Put the file back as it was before the store that kept the backup (on the first read).
inline constexpr std::uint32_t kOpenRestoreBackup = 0x00400000;
// A remote file whose listing holds no sidecar object: a read does not ask for one.
inline constexpr std::uint32_t kOpenNoSidecar = 0x00800000;

class MXF_MetaHandler : public PluginBase {
public:
    static constexpr std::uint32_t kHonouredOpenFlags = kOpenPlanOnly | kOpenKeepBackup | kOpenRestoreBackup | kOpenNoSidecar;

    MXF_MetaHandler(std::string filePath, std::uint32_t openFlags, std::uint32_t formatCode,
                    std::uint32_t handlerFlags);
    ~MXF_MetaHandler() override;

    void ReadPacket(XMP_FileRef* file, std::string& packet) override;
    void StorePacket(XMP_FileRef* file, bool safeUpdate, std::string_view packet) override;
    void FillMetadataFiles(std::vector<std::string>& metadataFiles) override;
    void GetAssociatedResources(std::vector<std::string>& resources) override;
    bool QueryFileModDate(XMPDateValue& modDate) override;
    bool IsMetadataWritable() override;

    // Operations of the handler type, reached through its creator.
    // True for a file that starts with a header partition pack, and for a file another process
    // is updating (its bytes cannot be looked at now; opening it says why).
    static bool MatchMXFHeader(const char* path);
    static bool MatchFileFormat(const char* path) { return MatchMXFHeader(path); }
    static bool MatchFolderFormat(const char*, const char*, const char*, const char*) { return false; }
    static bool InitializeHandlerType();
    static void TerminateHandlerType();

    const std::string& SidecarPath() const noexcept { return sidecarPath; }
    bool HoldsSidecarOpen() const noexcept { return sidecarFile != nullptr; }
    // The instance's one load of its media file; null until an operation needed it.
    MXFFileSession* MediaSession() const noexcept { return mediaSession.get(); }

private:
    void ComputeSidecarPath();
    // The media file, opened on first use (for update when the instance is) and kept for every
    // later read and write of the instance.
    MXFFileSession& Media(bool forUpdate);
    // A report to the host through its error notifier, when it gave one.
    void Report(std::int32_t code, const std::string& text) const;

    std::string sidecarPath;
    std::unique_ptr<XMPFiles_IO> sidecarFile;
    // Where the held sidecar was found (the sidecar or its link's target): a store replaces that
    // file.
    std::unique_ptr<HostSidecarFile> sidecarPlace;
    std::unique_ptr<MXFFileSession> mediaSession;
    bool restoreDone = false;
};

} // namespace XMP_PLUGIN
