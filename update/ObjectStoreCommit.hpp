#pragma once
// The commit of a store into an S3 object: the planned bytes become a new version of the object,
// composed in the store by one multipart upload (changed regions uploaded, everything else copied
// from the version that was read), which takes the object's place in one step or not at all, so
// no journal is needed. Every copy is of the version read (its version id on a versioned bucket);
// the object's ETag is checked again right before completion and the upload aborted when it
// changed; the completion asks the store to complete only over that version (stores that ignore
// the condition let the last writer win). A completion whose answer is lost is looked up (the
// object's ETag, and whether the upload is still open) before it is asked again. Then the sidecar
// object KEY.xmp is written.
//
// With a backup, the object KEY.mxfxmp-backup (ObjectBackup.hpp) is written after the parts and
// before the completion, only where none is (or over the one read, when it adds to it): two
// backed-up writers of one object exclude each other there, on any store.

#include "update/WritePlan.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

class MXFFileSession;

struct ObjectStoreOutcome {
    std::uint64_t bytesUploaded = 0;
    std::uint64_t bytesCopied = 0;   // by the store itself
    std::uint64_t bytesDownloaded = 0;
    std::uint64_t requests = 0;
    unsigned parts = 0;
    std::string backup; // the backup object's name, when one was kept
    std::vector<std::string> warnings; // the store happened; these did not
};

// Raises XMP_Error with the cause when the object was not replaced (it is then as it was), and
// when the object was replaced but its sidecar could not be written (saying so).
ObjectStoreOutcome CommitObjectStore(MXFFileSession& session, const WritePlan& plan, std::uint64_t newSize,
                                     const std::string& newSidecar, bool keepBackup);

// Puts the object back as it was before the first store that kept KEY.mxfxmp-backup, when it
// still is what the last such store made, and its sidecar; removes the backup. The report text.
std::string RestoreObjectBackup(MXFFileSession& session);

// The update report's lines on what the store cost.
std::string ObjectReportLines(const ObjectStoreOutcome& outcome);

} // namespace XMP_PLUGIN
