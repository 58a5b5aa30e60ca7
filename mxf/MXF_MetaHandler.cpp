#include "mxf/MXF_MetaHandler.hpp"

#include "io/Host_IO.hpp"
#include "io/Host_IO_Errors.hpp"
#include "io/ReadFailure.hpp"
#include "io/UtcDate.hpp"
#include "io/XIO.hpp"
#include "io/XMPFiles_IO.hpp"
#include "mxf/MXFFilePatterns.hpp"
#include "mxf/MXFStoreCommit.hpp"
#include "mxf/RemoteMediaFiles.hpp"
#include "mxf/SidecarPacket.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "mxfaccess/ImportNativeMetadata.hpp"
#include "mxfaccess/PluginStats.hpp"
#include "mxfaccess/ReportText.hpp"
#include "update/HostSidecarFile.hpp"
#include "update/UpdateMXFFile.hpp"
#include "update/ObjectStoreCommit.hpp"
#include "update/UpdatePlan.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <array>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string_view>

namespace XMP_PLUGIN {

namespace {

// Closes a media file opened for a quick check, whatever the check does.
std::unique_ptr<XMPFiles_IO> OpenGuarded(const std::string& path)
{
    const Host_IO::FileHandle handle = Host_IO::Open(path, true);
    if (handle == Host_IO::kInvalidFileHandle)
        return nullptr;
    stats::CountOpen();
    return std::make_unique<XMPFiles_IO>(handle, path, true);
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The format check's open. A file another process is updating cannot be looked at now: it is
// reported as held (`busy`), not as a file that is not MXF, and the session's own open then
// tells the user (a second writer at once, a reader after waiting for the store to end).
std::unique_ptr<XMPFiles_IO> OpenForFormatCheck(const std::string& path, bool& busy)
{
    busy = false;
    Host_IO::FileHandle handle = Host_IO::kInvalidFileHandle;
    try {
        handle = Host_IO::OpenMedia(path, true, std::chrono::milliseconds(0));
    } catch (const XMP_Error& e) {
        const std::string_view message = e.GetErrMsg();
        busy = EndsWith(message, Host_IO::errors::kBeingUpdated) || EndsWith(message, Host_IO::errors::kBeingRead);
        if (busy) return nullptr;
        throw;
    }
    if (handle == Host_IO::kInvalidFileHandle)
        return nullptr;
    stats::CountFormatCheck();
    try {
        return std::make_unique<XMPFiles_IO>(handle, path, true);
    } catch (const XMP_Error& e) {
        // The file is open and cannot be measured: a failure of the medium, not of the format.
        throw Host_IO::ReadFailure(e.GetErrMsg(), 0, path);
    }
}

// The last write time of a file this instance holds, as UTC to the second, from the file
// system's record of it: opening the file again would be refused by the instance's own hold.
bool HeldFileLastWriteTime(const std::string& mediaPath, XMPDateValue& date)
{
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(MediaFileSystemPath(mediaPath), ec);
    if (ec) return false;
    using namespace std::chrono;
    const auto utc = time_point_cast<seconds>(file_clock::to_sys(written));
    const auto day = floor<days>(utc);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> time{utc - day};
    Host_IO::SetUtcDate(date, static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                        static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(time.hours().count()),
                        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return true;
}

// Who owns the media file, which says whose sidecar links may be followed.
std::optional<Host_IO::FileAccess> MediaAccess(const MXFFileSession& media)
{
    return media.IsOpen() ? Host_IO::AccessOf(media.Handle()) : std::nullopt;
}

// An object's backup is put back by a new version of it: what the session had read is gone.
std::string RestoreObject(MXFFileSession& session)
{
    try {
        std::string report = RestoreObjectBackup(session);
        session.AfterWrite();
        return report;
    } catch (...) {
        session.AfterWrite();
        throw;
    }
}

} // namespace

MXF_MetaHandler::MXF_MetaHandler(std::string path, std::uint32_t open, std::uint32_t format,
                                 std::uint32_t handler)
    : PluginBase(std::move(path), open, format, handler)
{
}

MXF_MetaHandler::~MXF_MetaHandler()
{
    sidecarFile.reset();
    sidecarPlace.reset();
    mediaSession.reset();
    sidecarPath.clear();
}

void MXF_MetaHandler::ComputeSidecarPath()
{
    if (!filePath.empty())
        sidecarPath = SidecarPathFor(filePath);
}

MXFFileSession& MXF_MetaHandler::Media(bool forUpdate)
{
    // A read-only load cannot be written through: an update reopens, once, for writing.
    if (mediaSession && forUpdate && !mediaSession->ForUpdate()) mediaSession.reset();
    if (!mediaSession) {
        mediaSession = std::make_unique<MXFFileSession>(filePath, forUpdate);
        // A store that was interrupted is undone before anything reads the file; a file whose
        // journal cannot be applied is not used at all.
        // An object in a bucket has no journal: its new version takes its place in one step or not at all.
        std::optional<std::string> report;
        try {
            if (!mediaSession->IsRemote())
                report = RecoverInterruptedStore(mediaSession, forUpdate);
        } catch (...) {
            mediaSession.reset();
            throw;
        }
        if (report) Report(kReportRecovery, *report);
        if (forUpdate && (openFlags & kOpenRestoreBackup) != 0 && !restoreDone) {
            restoreDone = true;
            Report(kReportRecovery, mediaSession->IsRemote() ? RestoreObject(*mediaSession) : RestoreBackup(*mediaSession));
        }
    }
    return *mediaSession;
}

void MXF_MetaHandler::Report(std::int32_t code, const std::string& text) const
{
    if (errorNotifier.CanReport()) errorNotifier.ForwardToClient(nullptr, 0, code, text.c_str());
}

void MXF_MetaHandler::ReadPacket(XMP_FileRef*, std::string& packet)
{
    packet.clear();
    const bool forUpdate = (openFlags & kXMPFiles_OpenForUpdate) != 0;
    ComputeSidecarPath();
    // The media file first: an update holds it from its first read to its last write.
    MXFFileSession& mediaFile = Media(forUpdate);

    sidecarFile.reset();
    sidecarPlace.reset();
    if (IsRemoteMediaPath(filePath)) {
        // An update asks anyway: what it writes must start from the sidecar there now.
        const bool unlisted = (openFlags & kOpenNoSidecar) != 0 && !forUpdate;
        if (auto sidecar = unlisted ? std::nullopt : ReadRemoteSidecar(filePath, kMaxSidecarSize))
            packet = std::move(*sidecar);
        else
            BuildSidecarPacket(mediaFile, std::string(), packet);
    } else if (!sidecarPath.empty() && Host_IO::Exists(sidecarPath)) {
        // A link there is followed only when it is the media file's owner's (HostSidecarFile).
        auto place = std::make_unique<HostSidecarFile>(sidecarPath, MediaAccess(mediaFile));
        const Host_IO::FileHandle handle = place->open(!forUpdate);
        if (handle == Host_IO::kInvalidFileHandle)
            throw XMP_Error(kXMPErr_ExternalFailure, "Failure opening MXF XMP file");
        sidecarFile = std::make_unique<XMPFiles_IO>(handle, place->path(), !forUpdate);
        if (forUpdate)
            sidecarPlace = std::move(place);
        const std::int64_t length = sidecarFile->Length();
        if (length > kMaxSidecarSize)
            throw XMP_Error(kXMPErr_ExternalFailure, "MXF XMP sidecar file is too large");
        if (length > 0) {
            packet.resize(static_cast<std::size_t>(length));
            sidecarFile->Read(packet.data(), static_cast<std::uint32_t>(length), true);
        }
        // Read-only readers let go at once; an update keeps the sidecar held until StorePacket.
        if (!forUpdate)
            sidecarFile.reset();
    } else {
        std::string fresh;
        BuildSidecarPacket(mediaFile, std::string(), fresh);
        if (!fresh.empty())
            packet = std::move(fresh);
    }

    ImportNativeMetadata(mediaFile, packet);
    if (const auto warning = ReadWarning(mediaFile))
        Report(kReportReadWarning, *warning);
}

void MXF_MetaHandler::StorePacket(XMP_FileRef*, bool /*safeUpdate*/, std::string_view packet)
{
    ComputeSidecarPath();
    MXFFileSession& mediaFile = Media(true);
    const bool planOnly = (openFlags & kOpenPlanOnly) != 0;

    // Everything is decided before anything is written: a packet that does not parse, a refused
    // value, damaged metadata or a layout that cannot take the change raises here (or, for what
    // the serialiser refuses, when the store first makes the new sidecar, before it writes), and
    // neither file changes (an empty sidecar left behind would pass for the file's whole XMP
    // later). One parse serves the plan and the new sidecar, which is serialised from the model
    // as the store writes it, and the model goes once it is on the disk: beside the host's text,
    // a large packet is held once at a time.
    UpdatePlan plan;
    std::unique_ptr<ByteSource> newSidecar;
    {
        if (packet.size() > std::numeric_limits<XMP_StringLen>::max())
            throw XMP_Error(kXMPErr_BadParam, "packet longer than 4 GiB");
        SXMPMeta meta;
        meta.ParsePacket(packet.data(), static_cast<XMP_StringLen>(packet.size()), 0);
        plan = PlanMXFUpdate(mediaFile, meta);
        try {
            // The documents as the store leaves them, not as the packet gave them.
            ImportPlannedDocuments(mediaFile, meta);
            newSidecar = SidecarPacketSource(mediaFile, std::move(meta));
            if (planOnly)
                (void)newSidecar->size();
        } catch (...) {
            mediaFile.ForgetLoadedMetadata();
            throw;
        }
    }
    if (planOnly) {
        mediaFile.ForgetLoadedMetadata();
        // A backed-up store would be refused beside a backup that no longer fits: so is its plan.
        if ((openFlags & kOpenKeepBackup) != 0 && !mediaFile.IsRemote())
            if (const auto refusal = BackupRefusal(mediaFile, sidecarPath, sidecarFile.get()))
                throw XMP_Error(kXMPErr_ExternalFailure, "The MXF file's AS-11 metadata was not updated: " + *refusal);
        Report(kReportUpdate, UpdateReportText(plan, true));
        return;
    }

    if (mediaFile.IsRemote()) {
        // An object is replaced by a new version composed in the store; its sidecar is an object too.
        ObjectStoreOutcome stored;
        try {
            stored = CommitObjectStore(mediaFile, plan.writes, plan.fileSizeAfter, TextOf(*newSidecar),
                                       (openFlags & kOpenKeepBackup) != 0);
        } catch (const XMP_Error& e) {
            mediaFile.AfterWrite();
            const std::string message = e.GetErrMsg();
            if (message.rfind("the MXF object was updated", 0) == 0)
                throw;
            throw XMP_Error(e.GetID(), "The MXF file's AS-11 metadata was not updated: " + message);
        }
        mediaFile.AfterWrite();
        Report(kReportUpdate, UpdateReportText(plan, false) + ObjectReportLines(stored));
        return;
    }

    // The sidecar is always replaced through a new file and a rename, whatever the host asked:
    // rewriting it in place could leave a shorter packet followed by the old one's tail.
    MXFStoreRequest request;
    request.sidecarPath = sidecarPath;
    request.newSidecar = std::move(newSidecar);
    request.heldSidecar = sidecarFile.get();
    request.sidecar = sidecarFile ? sidecarPlace.get() : nullptr;
    request.releaseSidecar = [this] { sidecarFile.reset(); };
    request.keepBackup = (openFlags & kOpenKeepBackup) != 0;
    CommitOutcome outcome;
    try {
        outcome = CommitMXFStore(mediaFile, plan, std::move(request));
    } catch (const XMP_Error& e) {
        throw XMP_Error(e.GetID(), std::string("The MXF file's AS-11 metadata was not updated: ") + e.GetErrMsg());
    }
    sidecarFile.reset();
    sidecarPlace.reset();
    Report(kReportUpdate, UpdateReportText(plan, false) + CommitReportLines(outcome));
}

void MXF_MetaHandler::FillMetadataFiles(std::vector<std::string>& metadataFiles)
{
    if (IsRemoteMediaPath(filePath)) {
        if (const std::string sidecar = RemoteSidecarShown(filePath); !sidecar.empty())
            metadataFiles.push_back(sidecar);
        return;
    }
    ComputeSidecarPath();
    if (!sidecarPath.empty())
        metadataFiles.push_back(sidecarPath);
}

void MXF_MetaHandler::GetAssociatedResources(std::vector<std::string>& resources)
{
    FillMetadataFiles(resources);
    resources.push_back(IsRemoteMediaPath(filePath) ? RemoteShown(filePath) : filePath);
}

bool MXF_MetaHandler::IsMetadataWritable()
{
    if (IsRemoteMediaPath(filePath))
        return IsWritableRemote(filePath);
    std::vector<std::string> metadataFiles;
    FillMetadataFiles(metadataFiles);
    // Without a media path there is no sidecar that could be written.
    if (metadataFiles.empty())
        return false;
    const std::string& sidecar = metadataFiles.front();

    // The answer is whether a store would succeed: the sidecar can be replaced or created (held
    // by this instance, or not held by another, a file and not a dangling link, nor a link that
    // is not followed), and the media file can be opened for writing, which every store does to
    // hold it against other writers, also when only the sidecar changes.
    try {
        if (!sidecarFile && !Host_IO::Writable(sidecar, true))
            return false;
        MXFFileSession& mediaFile = Media((openFlags & kXMPFiles_OpenForUpdate) != 0);
        if (!sidecarFile)
            (void)HostSidecarFile(sidecar, MediaAccess(mediaFile));
        if (mediaFile.IsOpen() && !mediaFile.ForUpdate() && !Host_IO::Writable(filePath, false))
            return false;
    } catch (...) {
        // Every reason a store would be refused (no permission, held by another process, a
        // journal that must not be applied) answers "not writable"; a file or journal that could
        // not be read is an error of its own and is raised.
        Host_IO::RethrowReadFailure();
        return false;
    }
    return true;
}

bool MXF_MetaHandler::QueryFileModDate(XMPDateValue& modDate)
{
    // A store's objects carry no date this plug-in would trust over their content.
    if (IsRemoteMediaPath(filePath))
        return false;
    ComputeSidecarPath();
    XMPDateValue sidecarDate{};
    XMPDateValue mediaDate{};
    const bool haveSidecar = !sidecarPath.empty() && Host_IO::LastWriteTime(sidecarPath, sidecarDate);
    // An instance that holds its media file (an update's session) asks through that hold.
    const bool holding = mediaSession && mediaSession->IsOpen();
    const bool haveMedia = !filePath.empty() && (holding ? HeldFileLastWriteTime(filePath, mediaDate)
                                                         : Host_IO::LastWriteTime(filePath, mediaDate));
    if (!haveSidecar || !haveMedia)
        return false;

    // A media file without a closed, complete footer at its end may still be growing: its own
    // date says nothing about its metadata, so the sidecar's date stands.
    bool useLater = true;
    std::vector<std::uint8_t> tail(kFooterSearchWindow, 0);
    if (holding) {
        auto& source = mediaSession->Source();
        if (source.size() > kFooterSearchWindow) {
            source.seek(source.size() - kFooterSearchWindow);
            source.readExact(tail);
            useLater = FindLastFooterKey(tail).has_value();
        }
    } else {
        const std::unique_ptr<XMPFiles_IO> media = OpenGuarded(filePath);
        if (!media)
            return false;
        const std::int64_t length = media->Length();
        if (length > static_cast<std::int64_t>(kFooterSearchWindow)) {
            media->Seek(-static_cast<std::int64_t>(kFooterSearchWindow), SeekMode::FromEnd);
            media->Read(tail.data(), static_cast<std::uint32_t>(tail.size()), false);
            useLater = FindLastFooterKey(tail).has_value();
        }
    }

    if (useLater && SXMPMeta::CompareDates(mediaDate, sidecarDate) > 0)
        modDate = mediaDate;
    else
        modDate = sidecarDate;
    return true;
}

bool MXF_MetaHandler::MatchMXFHeader(const char* path)
{
    std::unique_ptr<XMPFiles_IO> file;
    try {
        if (path != nullptr && IsRemoteMediaPath(path))
            return MatchRemoteMXFHeader(path);
        if (path == nullptr || Host_IO::GetFileMode(path) != Host_IO::FileMode::IsFile)
            return false;
        bool busy = false;
        file = OpenForFormatCheck(path, busy);
        if (busy)
            return true;
        if (!file)
            return false;
    } catch (const XMP_Error& e) {
        // Kept: a path that cannot be converted, or a file this user may not open, is no file of
        // this format to the host. Any other failure to open or read it is the host's to hear.
        const std::string_view message = e.GetErrMsg();
        if (e.GetID() == kXMPErr_FilePermission || message == Host_IO::errors::kGetFileModeConvert ||
            message == Host_IO::errors::kOpenConvert)
            return false;
        throw;
    }
    // The file is open: what fails from here on is reading it, which says nothing about its
    // format, and the host hears why.
    try {
        const std::int64_t length = file->Length();
        std::array<std::uint8_t, 24> bytes{};
        if (length < 16)
            return false;
        file->Seek(0, SeekMode::FromStart);
        if (file->Read(bytes.data(), 16, false) == 16 &&
            MatchesHeaderPartitionKey(std::span<const std::uint8_t, 16>(bytes.data(), 16)))
            return true;
        // Some writers put a short run-in before the header partition pack.
        if (length < 24)
            return false;
        file->Seek(0, SeekMode::FromStart);
        if (file->Read(bytes.data(), 24, false) == 24 &&
            MatchesHeaderPartitionKey(std::span<const std::uint8_t, 16>(bytes.data() + 8, 16)))
            return true;
        return false;
    } catch (const XMP_Error& e) {
        if (Host_IO::IsReadFailure(e)) throw;
        throw Host_IO::ReadFailure(e.GetErrMsg(), 0, path);
    }
}

bool MXF_MetaHandler::InitializeHandlerType()
{
    return LoadSharedDictionary();
}

void MXF_MetaHandler::TerminateHandlerType()
{
    stats::Flush();
    ReleaseSharedDictionary();
}

} // namespace XMP_PLUGIN
