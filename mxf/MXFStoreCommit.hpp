#pragma once
// The handler's side of a crash-safe store: the planned MXF bytes and the new sidecar go through
// CommitStore (journal, space first, syncs, sidecar by rename) on the session's own handle; an
// interrupted store found beside the file is rolled back before the file is used.

#include "update/CommitStore.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class XMP_IO;

namespace XMP_PLUGIN {

class MXFFileSession;
struct UpdatePlan;

struct MXFStoreRequest {
    std::string sidecarPath;
    std::unique_ptr<ByteSource> newSidecar; // none: the sidecar stays as it is
    XMP_IO* heldSidecar = nullptr;       // the instance's open sidecar, read for the journal
    SidecarFile* sidecar = nullptr;      // where it was found; null: the store finds the sidecar
    std::function<void()> releaseSidecar; // lets it go before the sidecar is replaced
    bool keepBackup = false;
};

// Writes `plan` and the sidecar all together or not at all. Raises XMP_Error with the true cause
// when the store did not happen (both files are then as they were); the session loads afresh.
// The request's new sidecar is taken over, and released once it is on the disk.
CommitOutcome CommitMXFStore(MXFFileSession& session, const UpdatePlan& plan, MXFStoreRequest&& request);

// Right after an instance's session opened its media file: when a store of it was interrupted
// (its journal beside this name, or named by the marker on the file), the file and its sidecar
// are put back and the report text for the host returned. An update does it through its own
// hold; a reader, which holds the file shared, takes it for writing (waiting briefly for other
// readers) and then opens its session again. Raises when a journal is there that cannot be
// applied, and, for a user who may not write the file, names the interrupted update.
std::optional<std::string> RecoverInterruptedStore(std::unique_ptr<MXFFileSession>& session, bool forUpdate);

// Why a store that keeps a backup would be refused now (a backup beside the file that no longer
// undoes what it holds); none when it would not. For a dry run, which plans as a store would.
// The sidecar is read through `heldSidecar` when the instance holds it.
std::optional<std::string> BackupRefusal(MXFFileSession& session, const std::string& sidecarPath, XMP_IO* heldSidecar);

// Puts back the file's state before the store that kept <media>.mxfxmp-backup; the report text.
std::string RestoreBackup(MXFFileSession& session);

// The update report's lines on what the commit cost.
std::string CommitReportLines(const CommitOutcome& outcome);

} // namespace XMP_PLUGIN
