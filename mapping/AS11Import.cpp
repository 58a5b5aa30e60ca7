#include "mapping/AS11Import.hpp"

#include "mapping/AS11ImportValue.hpp"
#include "mapping/AS11ItemValue.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "mapping/ActiveFormat.hpp"
#include "mapping/DocumentImport.hpp"
#include "mapping/EmbeddedDocuments.hpp"
#include "mapping/SegmentationImport.hpp"
#include "mapping/ShimClaims.hpp"
#include "mapping/ShimIdentification.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
using Metadata::AS11::CoreMetadataKeys;
using Metadata::AS11::UKDPPMetadataKeys;

// A failure of these kinds must not leave a packet with some titles and not others.
bool FailureEndsImport(AS11ValueKind kind)
{
    return kind == AS11ValueKind::Text || kind == AS11ValueKind::Language || kind == AS11ValueKind::AudioLanguage;
}

void Apply(const AS11PropertyEntry& entry, const AS11PropertyWrite& write, SXMPMeta& packet)
{
    const char* ns = entry.namespaceURI;
    const char* path = entry.propertyPath;
    // The file's value wins over the sidecar's whatever form the sidecar gave the property: a
    // simple value cannot be written over an array or a struct.
    XMP_OptionBits held = 0;
    if (write.op != AS11PropertyWrite::Op::TextList && packet.ReadText(ns, path, nullptr, &held) &&
        (held & kXMP_PropCompositeMask) != 0)
        packet.RemoveProperty(ns, path);
    switch (write.op) {
    case AS11PropertyWrite::Op::Text:
        packet.WriteText(ns, path, write.text, 0);
        break;
    case AS11PropertyWrite::Op::Bool:
        packet.WriteBool(ns, path, write.flag, 0);
        break;
    case AS11PropertyWrite::Op::Int32:
        packet.WriteInt32(ns, path, static_cast<XMP_Int32>(write.number), 0);
        break;
    case AS11PropertyWrite::Op::Int64:
        packet.WriteInt64(ns, path, write.number, 0);
        break;
    case AS11PropertyWrite::Op::Date: {
        XMPDateValue date{};
        date.year = write.date.year;
        date.month = write.date.month;
        date.day = write.date.day;
        date.hasDate = 1;
        packet.WriteDate(ns, path, date, 0);
        break;
    }
    case AS11PropertyWrite::Op::TextList:
        packet.RemoveProperty(ns, path);
        for (const std::string& item : write.items)
            packet.AppendItem(ns, path, kXMP_PropArrayIsOrdered, item, 0);
        break;
    }
}

void ImportEntry(const Metadata::MetadataSet& set, SXMPMeta& packet, const AS11PropertyEntry& entry)
{
    const Metadata::SimpleElement* element = set.findElement(entry.elementLabel);
    // No value in the file, or bytes that do not fit the item's type: the packet keeps what it had.
    const std::optional<Types::Value> value = ItemValue(element);
    if (!value)
        return;
    if (const auto write = ConvertForImport(entry.kind, *value))
        Apply(entry, *write, packet);
}

} // namespace

bool IsSupportedAS11File(PartitionMetadataHandle metadata)
{
    if (!metadata)
        return false;
    // Whatever the shim and its version: what the plug-in maps is read and kept where it is.
    if (IdentifyShimProfiles(*metadata).as11)
        return true;
    const auto documents = FindEmbeddedDocuments(*metadata);
    return std::any_of(documents.begin(), documents.end(), [](const EmbeddedDocument& d) { return d.isAS11Xml(); });
}

void ImportAS11Set(const Metadata::MetadataSet& set, SXMPMeta& packet, std::span<const AS11PropertyEntry> entries,
                   bool placeholder)
{
    for (const AS11PropertyEntry& entry : entries) {
        if (placeholder && !entry.importFromPlaceholder)
            continue;
        if (FailureEndsImport(entry.kind)) {
            ImportEntry(set, packet, entry);
            continue;
        }
        try {
            ImportEntry(set, packet, entry);
        } catch (...) {
            // One unreadable number or flag does not cost the packet the rest of the file's values.
        }
    }
}

std::vector<std::string> ImportAS11Metadata(PartitionMetadataHandle metadata, SXMPMeta& packet,
                                            const StreamTextReader& streams)
{
    if (!metadata)
        return {};
    const AS11PropertyMap& map = GetAS11PropertyMap();

    std::string plainName;
    bool placeholder = false;
    if (!IdentifyShim(metadata, &plainName, &placeholder))
        placeholder = false;
    // A placeholder's own name is not programme data; the plain shim name stands in for it.
    if (placeholder)
        packet.WriteText(kAS11CoreNS, "as11c:shimName", plainName, 0);

    if (const auto* core = metadata->findFirst(CoreMetadataKeys::as11coreFramework))
        ImportAS11Set(*core, packet, map.core, placeholder);
    if (const auto* ukdpp = metadata->findFirst(UKDPPMetadataKeys::ukdpp_framework))
        ImportAS11Set(*ukdpp, packet, map.ukdpp, placeholder);

    const std::vector<std::string> problems = ImportEmbeddedDocuments(*metadata, packet, streams);

    if (!placeholder)
        ImportActiveFormat(metadata, packet);
    // The parts travel with the packet, so that storing it into another file carries them over.
    ImportSegmentationMarkers(metadata, packet);
    return problems;
}

} // namespace XMP_PLUGIN
