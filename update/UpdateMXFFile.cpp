#include "update/UpdateMXFFile.hpp"

#include "update/FilePatchTarget.hpp"
#include "update/HeaderMetadataRewrite.hpp"
#include "update/UpdateEndFrame.hpp"

#include "mxfaccess/AS11Presence.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "mxfaccess/Partitions.hpp"
#include "mapping/AS11Export.hpp"
#include "mapping/AS11Import.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <cstdio>
#include <exception>
#include <memory>

namespace XMP_PLUGIN {

namespace SDK = MXF::SDK;

namespace {

// Drops the patches whose bytes the file already holds, so storing the same packet twice
// writes nothing the second time.
void DropUnchangedPatches(WritePlan& plan, SDK::DataIO::DataSource& source)
{
    std::vector<Patch> kept;
    std::vector<std::uint8_t> current;
    for (auto& patch : plan.patches) {
        const std::uint64_t end = patch.offset + patch.bytes.size();
        if (end <= source.size()) {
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

} // namespace

UpdateOutcome UpdateMXFFileDetailed(const char* mediaPathUtf8, std::string_view packet) noexcept
{
    UpdateOutcome outcome;
    std::wstring path;
    try {
        path = SDK::Utils::stringToWstring(mediaPathUtf8 ? mediaPathUtf8 : "");
        const std::u16string path16 = SDK::Utils::Utf8ToUtf16(mediaPathUtf8 ? mediaPathUtf8 : "");
        if (path16.empty() || !HasAS11Framework(path16.c_str())) return outcome;
    } catch (...) {
        return outcome; // a path that cannot be named cannot hold AS-11 metadata we maintain
    }

    // From here on the file carries AS-11 metadata: a failure is the user's edit not reaching it.
    RewritePlan plan;
    try {
        const DictionaryHandle dictionary = GetDictionary(kDictionaryAS11);
        auto source = std::make_unique<SDK::DataIO::File::FileDataSource>(path, -1);
        outcome.fileSizeBefore = source->size();
        SDK::MXFIO::Reader2 reader(*source, dictionary, 65536);
        (void)reader.loadRIP();
        PartitionMap partitions;
        CollectPartitions(reader, partitions);
        SDK::MXFIO::Partition* final = reader.firstPartitionWithFinalMetadata();
        if (!final) return outcome;
        const auto metadata = final->headerMetadata();
        if (!metadata || !IsSupportedAS11File(metadata)) return outcome;

        const auto programmeSeconds = ComputeProgrammeDuration(metadata, reader);
        const FollowingFill fill = MeasureFollowingFill(*source, *metadata, *final);
        const std::uint64_t oldMetadataSize = metadata->serializedSize(true, true);
        ApplyPacketToHeaderMetadata(metadata, packet, programmeSeconds);
        const std::vector<std::uint8_t> newMetadata = SerializeForUpdate(*metadata);

        if (auto inPlace = PlanRewriteInPlace(newMetadata, oldMetadataSize, fill)) {
            plan = std::move(*inPlace);
        } else {
            try {
                plan = PlanRelocateToFooter(*source, partitions, reader.runIn(), newMetadata);
            } catch (const SDK::Exceptions::BaseException& e) {
                if (std::string_view(e.what()) == "Last map iterator partition must be a footer partition")
                    std::fprintf(stderr, "%s\n", e.what());
                throw;
            }
        }
        const std::string refusal = CheckWritePlan(plan.plan, plan.writable);
        if (!refusal.empty()) throw SDK::Exceptions::BaseException(refusal);
        DropUnchangedPatches(plan.plan, *source);
        // Everything the writes need is computed; no read handle stays open while writing.
    } catch (const std::exception& e) {
        outcome.result = UpdateOutcome::Result::Failed;
        outcome.cause = e.what();
        return outcome;
    } catch (const XMP_Error& e) {
        // A refused value names the property, the value and the rule.
        outcome.result = UpdateOutcome::Result::Failed;
        outcome.cause = e.GetErrMsg();
        return outcome;
    } catch (...) {
        outcome.result = UpdateOutcome::Result::Failed;
        outcome.cause = "unexpected failure while preparing the update";
        return outcome;
    }

    const bool inPlace = plan.where == RewritePlan::Where::InPlace;
    outcome.bytesWritten = plan.plan.bytesWritten();
    outcome.fileSizeAfter = plan.plan.truncateTo.value_or(outcome.fileSizeBefore);
    if (plan.plan.patches.empty() && !plan.plan.truncateTo) {
        outcome.result = UpdateOutcome::Result::Unchanged;
        return outcome;
    }
    try {
        FilePatchTarget target(path);
        ApplyWritePlan(plan.plan, target);
        for (const auto& p : plan.plan.patches)
            outcome.fileSizeAfter = std::max(outcome.fileSizeAfter, p.offset + p.bytes.size());
        outcome.result = inPlace ? UpdateOutcome::Result::InPlace : UpdateOutcome::Result::Footer;
    } catch (const std::exception& e) {
        outcome.result = UpdateOutcome::Result::Failed;
        outcome.failedWhileWriting = true;
        outcome.cause = e.what();
    } catch (...) {
        outcome.result = UpdateOutcome::Result::Failed;
        outcome.failedWhileWriting = true;
        outcome.cause = "unexpected failure while writing";
    }
    return outcome;
}

bool UpdateMXFFile(const void* /*fileReferenceHolder*/, const char* mediaPathUtf8, bool /*safeUpdate*/,
                   const std::string& packet) noexcept
{
    const auto outcome = UpdateMXFFileDetailed(mediaPathUtf8, packet);
    return outcome.result == UpdateOutcome::Result::InPlace || outcome.result == UpdateOutcome::Result::Footer;
}

} // namespace XMP_PLUGIN
