#include "mxfaccess/ImportNativeMetadata.hpp"

#include "mapping/AS11Import.hpp"
#include "mapping/DocumentImport.hpp"
#include "mxfaccess/GenericStreamText.hpp"
#include "mxfaccess/MXFFileSession.hpp"
#include "mxfaccess/ReportText.hpp"
#include "io/ReadFailure.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

namespace {
// Same form as every packet the handler produces: compact, no packet wrapper.
constexpr XMP_OptionBits kPacketSerializeOptions = kXMP_OmitPacketWrapper | kXMP_UseCompactFormat;
// Documents of the file that could not be read into the packet: one warning naming each.
std::optional<std::string> DocumentWarning(MXFFileSession& session)
{
    const auto metadata = session.HeaderMetadata();
    if (!metadata) return std::nullopt;
    std::string causes;
    try {
        for (const LoadedDocument& doc : LoadEmbeddedDocuments(*metadata, GenericStreamsOf(session)))
            if (!doc.problem.empty()) causes += (causes.empty() ? "" : "; ") + doc.problem;
    } catch (...) {
        // Decoded metadata whose structure does not lead to its documents: the import said as much.
        Host_IO::RethrowReadFailure();
        return std::nullopt;
    }
    if (causes.empty()) return std::nullopt;
    ReportText report;
    report.add("warning", "document");
    if (const MetadataCopy* copy = session.ChosenCopy()) report.add("partition", PartitionKindName(copy->partitionKind));
    report.add("cause", causes);
    return report.str();
}

} // namespace

bool ImportNativeMetadata(MXFFileSession& session, std::string& packet)
{
    if (session.AS11() != AS11Presence::Usable) return false;
    SXMPMeta meta;
    try {
        meta.ParsePacket(packet, 0);
        ImportAS11Metadata(session.HeaderMetadata(), meta, GenericStreamsOf(session));
    } catch (const XMP_Error& e) {
        // A packet that does not parse, or a title or language the packet cannot take: the
        // packet stays as it came, all AS-11 values or none. Only decoded metadata and the packet
        // are used here, but a read failure would pass all the same.
        if (Host_IO::IsReadFailure(e)) throw;
        return false;
    } catch (const std::exception&) {
        // An item of the decoded metadata that cannot be taken as its kind (the SDK's
        // BaseException): the same all-or-none rule.
        return false;
    }
    // The old text goes before the new one is made: a large packet is held as text and model,
    // or model and new text, never all three. Serialising a model that parsed cannot be refused,
    // so what could fail now (memory) is an error, not the packet left as it was.
    std::string().swap(packet);
    meta.SerializePacket(&packet, kPacketSerializeOptions, 0);
    return true;
}

bool ImportNativeMetadata(std::string_view mediaPath, std::string& packet)
{
    try {
        MXFFileSession session(std::string(mediaPath), false);
        return ImportNativeMetadata(session, packet);
    } catch (...) {
        // Kept for this path-taking form: a file that cannot be opened adds nothing to the
        // packet. One that was opened and could not be read raises.
        Host_IO::RethrowReadFailure();
        return false;
    }
}

void ImportPlannedDocuments(MXFFileSession& session, SXMPMeta& packet)
{
    if (session.AS11() != AS11Presence::Usable) return;
    if (const auto metadata = session.HeaderMetadata()) ImportEmbeddedDocuments(*metadata, packet, GenericStreamsOf(session));
}

std::optional<std::string> ReadWarning(MXFFileSession& session)
{
    const MXFLoadError* fault = nullptr;
    if (session.AS11() == AS11Presence::Damaged && session.Damage()) {
        fault = &*session.Damage();
    } else if (const MetadataCopy* copy = session.ChosenCopy(); copy && copy->fault) {
        fault = &*copy->fault;
    }
    if (!fault) return session.AS11() == AS11Presence::Usable ? DocumentWarning(session) : std::nullopt;
    ReportText report;
    report.add("warning", session.AS11() == AS11Presence::Damaged ? "damaged" : "unsafe-layout");
    if (const MetadataCopy* copy = session.ChosenCopy()) report.add("partition", PartitionKindName(copy->partitionKind));
    report.add("cause", fault->Describe());
    if (fault->offset) report.add("offset", *fault->offset);
    return report.str();
}

} // namespace XMP_PLUGIN
