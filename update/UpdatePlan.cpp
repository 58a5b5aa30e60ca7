#include "update/UpdatePlan.hpp"

#include "mapping/AS11Export.hpp"
#include "mxfaccess/GenericStreamText.hpp"
#include "mxfaccess/ReportText.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "update/HeaderMetadataRewrite.hpp"
#include "update/UpdateEndFrame.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace SDK = MXF::SDK;

namespace {

// Bytes the update reads of a copy it rewrites: its metadata and the fill's key and length.
constexpr std::uint64_t kFillHeaderMaximum = 16 + 9;

[[noreturn]] void Refuse(const std::string& cause, std::optional<std::uint64_t> offset)
{
    std::string message = "The MXF file's AS-11 metadata cannot be updated: " + cause;
    if (offset) message += " (offset " + std::to_string(*offset) + ")";
    throw XMP_Error(kXMPErr_BadFileFormat, message + "; nothing was written");
}

// The bytes a copy holds from its first byte: its metadata and the fill's key and length.
std::vector<std::uint8_t> KnownBytesOf(MXFFileSession& session, const MetadataCopy& copy)
{
    std::uint64_t length = copy.metadataLength;
    if (copy.fillLength != 0) length += std::min<std::uint64_t>(kFillHeaderMaximum, 16u + copy.fillBerWidth);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    session.Source().seek(copy.metadataOffset);
    session.Source().readExact(bytes);
    return bytes;
}

// Drops the patches whose bytes the file already holds (relocations only: in place, patches
// are already cut to what differs). A patch that puts back bytes an earlier patch changes (the
// footer pack closed again after it was marked open) is kept: without it the plan would end
// with the earlier patch's bytes.
void DropUnchangedPatches(WritePlan& plan, SDK::DataIO::DataSource& source)
{
    std::vector<Patch> kept;
    std::vector<std::uint8_t> current;
    for (auto& patch : plan.patches) {
        const std::uint64_t end = patch.offset + patch.bytes.size();
        const bool changedBefore = std::any_of(kept.begin(), kept.end(), [&](const Patch& earlier) {
            return earlier.offset < end && patch.offset < earlier.offset + earlier.bytes.size();
        });
        if (!changedBefore && end <= source.size()) {
            current.resize(patch.bytes.size());
            source.seek(patch.offset);
            source.readExact(current);
            if (current == patch.bytes) continue;
        }
        kept.push_back(std::move(patch));
    }
    plan.patches = std::move(kept);
    if (plan.truncateTo && *plan.truncateTo >= source.size()) plan.truncateTo.reset();
}

// Forgets the changed objects unless the plan is handed out.
class ForgetUnlessReleased {
public:
    explicit ForgetUnlessReleased(MXFFileSession& session) : session_(session) {}
    ~ForgetUnlessReleased()
    {
        if (!released_) session_.ForgetLoadedMetadata();
    }
    void release() { released_ = true; }

private:
    MXFFileSession& session_;
    bool released_ = false;
};

} // namespace

const char* UpdateResultName(UpdateResult result)
{
    switch (result) {
    case UpdateResult::NotMaintained: return "not-maintained";
    case UpdateResult::Unchanged: return "unchanged";
    case UpdateResult::InPlace: return "in-place";
    case UpdateResult::Footer: return "footer";
    }
    return "unknown";
}

namespace {

// The plan around `apply`, which changes the decoded metadata from the packet.
template <class Apply>
UpdatePlan PlanWith(MXFFileSession& session, Apply&& apply)
{
    UpdatePlan plan;
    plan.fileSizeBefore = plan.fileSizeAfter = session.FileSize();
    switch (session.AS11()) {
    case AS11Presence::Absent:
    case AS11Presence::Unsupported:
        return plan;
    case AS11Presence::Damaged: {
        const auto& damage = session.Damage();
        Refuse(damage ? damage->Describe() : "its metadata cannot be decoded", damage ? damage->offset : std::nullopt);
    }
    case AS11Presence::Usable:
        break;
    }

    // Every final copy is rewritten, so every one must be safe to rewrite.
    const std::vector<MetadataCopy> copies = session.FinalCopies();
    for (const MetadataCopy& copy : copies)
        if (copy.fault) Refuse(copy.fault->Describe(), copy.fault->offset);
    const MetadataCopy& chosen = *session.ChosenCopy();

    ForgetUnlessReleased guard(session);
    const SDK::Metadata::PartitionMetadataHandle metadata = session.HeaderMetadata();
    // The chosen copy as the file holds it: unchanged metadata serialises to its own bytes.
    std::vector<std::uint8_t> chosenBytes = SerializeForUpdate(*metadata);
    if (chosenBytes.size() != chosen.metadataLength)
        Refuse("the header metadata does not reproduce its own " + std::to_string(chosen.metadataLength) + " bytes",
               chosen.metadataOffset);

    SDK::Templates::Rational<std::int64_t> programmeSeconds;
    try {
        programmeSeconds = ComputeProgrammeDuration(metadata, session.Reader());
    } catch (const SDK::Exceptions::BaseException& e) {
        // Track durations beyond any programme's length (close to 2^63 edit units).
        Refuse(std::string("the material package's duration cannot be counted: ") + e.what(), std::nullopt);
    }
    const AS11StoreChanges changes = apply(metadata, programmeSeconds);
    const std::vector<std::uint8_t> newMetadata = SerializeForUpdate(*metadata);
    for (const AS11ItemChange& change : changes.changed)
        plan.changed.push_back(change.property + ": " + change.before + " -> " + change.after);
    if (changes.segmentation.partCount != 0)
        plan.segmentation = std::to_string(changes.segmentation.partCount) + " parts, " +
                            std::to_string(changes.segmentation.partsDuration) + " frames";

    // In place when every final copy takes the new metadata; the chosen copy is written last,
    // so until then the copy readers take still holds the old metadata whole.
    std::vector<RewritePlan> inPlace;
    bool allFit = true;
    for (const MetadataCopy& copy : copies) {
        std::vector<std::uint8_t> known = copy.chosen ? chosenBytes : KnownBytesOf(session, copy);
        if (copy.chosen && copy.fillLength != 0) {
            std::vector<std::uint8_t> fillHeader(std::min<std::size_t>(kFillHeaderMaximum, 16u + copy.fillBerWidth));
            session.Source().seek(copy.metadataOffset + copy.metadataLength);
            session.Source().readExact(fillHeader);
            known.insert(known.end(), fillHeader.begin(), fillHeader.end());
        }
        auto rewrite = PlanCopyInPlace(newMetadata, copy.metadataOffset, copy.metadataLength, copy.fillLength,
                                       copy.fillBerWidth, known);
        if (!rewrite) {
            allFit = false;
            break;
        }
        inPlace.push_back(std::move(*rewrite));
    }

    if (allFit) {
        // Order: the other copies in file order, the chosen one last.
        std::stable_partition(inPlace.begin(), inPlace.end(), [&](const RewritePlan& r) {
            return r.writable.front().offset != chosen.metadataOffset;
        });
        for (auto& r : inPlace) {
            for (auto& p : r.plan.patches) plan.writes.patches.push_back(std::move(p));
            plan.writable.insert(plan.writable.end(), r.writable.begin(), r.writable.end());
        }
        plan.result = plan.writes.patches.empty() ? UpdateResult::Unchanged : UpdateResult::InPlace;
        plan.partitionKind = chosen.partitionKind;
        plan.metadataOffset = chosen.metadataOffset;
        plan.copies = copies.size();
    } else {
        RewritePlan relocation;
        try {
            relocation = PlanRelocateToFooter(session.Source(), session.Partitions(), session.Reader().runIn(), newMetadata);
        } catch (const SDK::Exceptions::BaseException& e) {
            Refuse(std::string("the new metadata does not fit in place and cannot be moved into the footer: ") + e.what(),
                   std::nullopt);
        }
        DropUnchangedPatches(relocation.plan, session.Source());
        plan.writes = std::move(relocation.plan);
        plan.writable = std::move(relocation.writable);
        plan.result = plan.writes.patches.empty() && !plan.writes.truncateTo ? UpdateResult::Unchanged : UpdateResult::Footer;
        const auto& [footerOffset, footer] = *session.Partitions().rbegin();
        plan.partitionKind = footer->partitionPack().partitionKind();
        plan.metadataOffset = footer->metadataAbsoluteOffset();
        (void)footerOffset;
        plan.copies = 1;
    }

    const std::string refusal = CheckWritePlan(plan.writes, plan.writable);
    if (!refusal.empty()) Refuse(refusal, std::nullopt);
    plan.fileSizeAfter = plan.writes.truncateTo.value_or(plan.fileSizeBefore);
    for (const auto& p : plan.writes.patches) plan.fileSizeAfter = std::max(plan.fileSizeAfter, p.offset + p.bytes.size());
    guard.release();
    return plan;
}

} // namespace

UpdatePlan PlanMXFUpdate(MXFFileSession& session, std::string_view packet)
{
    return PlanWith(session, [packet, &session](const SDK::Metadata::PartitionMetadataHandle& metadata, auto programmeSeconds) {
        return ApplyPacketToHeaderMetadata(metadata, packet, programmeSeconds, GenericStreamsOf(session));
    });
}

UpdatePlan PlanMXFUpdate(MXFFileSession& session, const SXMPMeta& packet)
{
    return PlanWith(session, [&packet, &session](const SDK::Metadata::PartitionMetadataHandle& metadata, auto programmeSeconds) {
        return ApplyPacketToHeaderMetadata(metadata, packet, programmeSeconds, GenericStreamsOf(session));
    });
}

std::string UpdateReportText(const UpdatePlan& plan, bool planOnly)
{
    ReportText report;
    const std::string result = UpdateResultName(plan.result);
    report.add("result", planOnly && plan.result != UpdateResult::NotMaintained ? "planned-" + result : result);
    if (plan.result != UpdateResult::NotMaintained) {
        report.add("partition", PartitionKindName(plan.partitionKind));
        report.add("offset", plan.metadataOffset);
        report.add("copies", plan.copies);
    }
    report.add("bytes-written", planOnly ? 0 : plan.bytesToWrite());
    if (planOnly) report.add("bytes-planned", plan.bytesToWrite());
    report.add("file-size-before", plan.fileSizeBefore);
    report.add("file-size-after", plan.fileSizeAfter);
    for (const auto& line : plan.changed) report.add("changed", line);
    if (!plan.segmentation.empty()) report.add("segmentation", plan.segmentation);
    return report.str();
}

} // namespace XMP_PLUGIN
