#include "mxfaccess/ImportNativeMetadata.hpp"

#include "mapping/AS11Import.hpp"
#include "mxfaccess/MXFFileSession.hpp"
#include "mxfaccess/ReportText.hpp"

namespace XMP_PLUGIN {

namespace {
// Same form as every packet the handler produces: compact, no packet wrapper.
constexpr XMP_OptionBits kPacketSerializeOptions = kXMP_OmitPacketWrapper | kXMP_UseCompactFormat;
} // namespace

bool ImportNativeMetadata(MXFFileSession& session, std::string& packet) noexcept
{
    try {
        if (session.AS11() != AS11Presence::Usable) return false;
        SXMPMeta meta;
        meta.ParsePacket(packet, 0);
        ImportAS11Metadata(session.HeaderMetadata(), meta);
        std::string updated;
        meta.SerializePacket(&updated, kPacketSerializeOptions, 0);
        packet = std::move(updated);
        return true;
    } catch (...) {
        return false;
    }
}

bool ImportNativeMetadata(std::string_view mediaPath, std::string& packet) noexcept
{
    try {
        MXFFileSession session(std::string(mediaPath), false);
        return ImportNativeMetadata(session, packet);
    } catch (...) {
        return false;
    }
}

std::optional<std::string> ReadWarning(MXFFileSession& session) noexcept
{
    try {
        const MXFLoadError* fault = nullptr;
        std::string partition;
        if (session.AS11() == AS11Presence::Damaged && session.Damage()) {
            fault = &*session.Damage();
        } else if (const MetadataCopy* copy = session.ChosenCopy(); copy && copy->fault) {
            fault = &*copy->fault;
        }
        if (!fault) return std::nullopt;
        ReportText report;
        report.add("warning", session.AS11() == AS11Presence::Damaged ? "damaged" : "unsafe-layout");
        if (const MetadataCopy* copy = session.ChosenCopy()) report.add("partition", PartitionKindName(copy->partitionKind));
        report.add("cause", fault->Describe());
        if (fault->offset) report.add("offset", *fault->offset);
        return report.str();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace XMP_PLUGIN
