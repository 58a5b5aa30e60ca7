#pragma once
// Storing a packet into an MXF file, planned completely before anything is written: which copies
// of the header metadata change, every byte that goes where, in what order, what the file's size
// becomes, and which properties the file will then hold differently. The planner never writes;
// a refusal (a value the file cannot take, damaged metadata, a layout that cannot be rewritten
// safely) is raised with its reason, so that nothing is written at all.

#include "mxfaccess/MXFFileSession.hpp"
#include "sdk/xmp/SXMPMeta.hpp"
#include "update/WritePlan.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

// The XMP toolkit's code for a file whose content is not what its format requires.
inline constexpr std::int32_t kXMPErr_BadFileFormat = 108;

enum class UpdateResult : std::uint8_t {
    NotMaintained, // not an AS-11 file whose metadata this plug-in maintains: left alone
    Unchanged,     // maintained, and every copy already holds exactly these bytes
    InPlace,       // every final copy rewritten over its old metadata and fill
    Footer,        // relocated into the footer partition, the only final copy afterwards
};

struct UpdatePlan {
    UpdateResult result = UpdateResult::NotMaintained;
    // Patches in the order of safety, a truncation when the file ends earlier.
    WritePlan writes;
    // The only byte ranges the patches may touch (checked before the plan is handed out).
    std::vector<WritableRange> writable;
    std::uint64_t fileSizeBefore = 0;
    std::uint64_t fileSizeAfter = 0;
    // Where the final header metadata is afterwards.
    std::uint8_t partitionKind = 0;
    std::uint64_t metadataOffset = 0;
    // Final copies of the header metadata afterwards (all identical).
    std::uint64_t copies = 0;
    // One line per property whose value in the file changes: `prefix:name: old -> new`, in the
    // packet's text forms, "(absent)" for no item.
    std::vector<std::string> changed;
    // The parts the segmentation was rebuilt with; empty when the packet had no parts.
    std::string segmentation;

    std::uint64_t bytesToWrite() const { return writes.bytesWritten(); }
};

// Plans the store of `packet` from the session's load. The session's header metadata objects are
// changed by it (they hold what the file will hold): after a successful write call
// session.AfterWrite(), otherwise session.ForgetLoadedMetadata(). A refusal raises XMP_Error (the
// values' own codes for a refused value, kXMPErr_BadFileFormat for damaged metadata or an unsafe
// layout) with a message naming the cause and, for the file, the offset; the objects are then
// already forgotten.
UpdatePlan PlanMXFUpdate(MXFFileSession& session, std::string_view packet);
// The same from a packet parsed already.
UpdatePlan PlanMXFUpdate(MXFFileSession& session, const SXMPMeta& packet);

// The update report for the host: "mxfxmp-report 1" and its key: value lines. `planOnly` names
// the result "planned-..." (nothing was written).
std::string UpdateReportText(const UpdatePlan& plan, bool planOnly);

const char* UpdateResultName(UpdateResult result);

} // namespace XMP_PLUGIN
