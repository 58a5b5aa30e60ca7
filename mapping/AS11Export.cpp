#include "mapping/AS11Export.hpp"

#include "mapping/ActiveFormatExport.hpp"
#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <limits>
#include <string>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
using Metadata::AS11::CoreMetadataKeys;
using Metadata::AS11::UKDPPMetadataKeys;

AS11PacketReading ReadForExport(const SXMPMeta& packet, const AS11PropertyEntry& entry)
{
    const char* ns = entry.namespaceURI;
    const char* path = entry.propertyPath;
    AS11PacketReading reading;
    switch (entry.kind) {
    case AS11ValueKind::Text:
    case AS11ValueKind::Language:
    case AS11ValueKind::AudioLanguage:
    case AS11ValueKind::Rational:
    case AS11ValueKind::Version: {
        std::string text;
        if (packet.ReadText(ns, path, &text))
            reading.text = std::move(text);
        break;
    }
    case AS11ValueKind::Boolean: {
        bool flag = false;
        if (packet.ReadBool(ns, path, &flag))
            reading.flag = flag;
        break;
    }
    case AS11ValueKind::UInt8:
    case AS11ValueKind::UInt16: {
        XMP_Int32 number = 0;
        if (packet.ReadInt32(ns, path, &number))
            reading.int32 = number;
        break;
    }
    case AS11ValueKind::Position: {
        XMP_Int64 number = 0;
        if (packet.ReadInt64(ns, path, &number))
            reading.int64 = number;
        break;
    }
    case AS11ValueKind::Date:
    case AS11ValueKind::Year: {
        XMPDateValue date;
        if (packet.ReadDate(ns, path, &date))
            reading.date = AS11PacketDate{date.year, date.month,  date.day,
                                          date.hour, date.minute, date.second,
                                          date.hasDate != 0};
        break;
    }
    case AS11ValueKind::TextList: {
        const XMP_Index count = packet.ArrayItemCount(ns, path);
        reading.items.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
        for (XMP_Index i = 1; i <= count; ++i) {
            // An item that cannot be read (a struct, say) still keeps its place in the list.
            std::optional<std::string> item;
            try {
                std::string text;
                if (packet.ReadArrayItem(ns, path, i, &text))
                    item = std::move(text);
            } catch (const XMP_Error&) {
            }
            reading.items.push_back(std::move(item));
        }
        break;
    }
    }
    return reading;
}

void ExportAS11Set(Metadata::MetadataSet& set, const SXMPMeta& packet, std::span<const AS11PropertyEntry> entries)
{
    for (const AS11PropertyEntry& entry : entries) {
        try {
            Metadata::SimpleElement& element = set.element(Types::UniversalLabel(entry.elementLabel));
            if (const auto value = ConvertForExport(entry.kind, ReadForExport(packet, entry)))
                element.set(*value, false);
        } catch (...) {
            // One property that cannot be exported leaves its element as it was; the others
            // still reach the file.
        }
    }
}

void ExportAS11Metadata(const Metadata::PartitionMetadataHandle& metadata, const SXMPMeta& packet)
{
    const AS11PropertyMap& map = GetAS11PropertyMap();
    if (Metadata::MetadataSet* core = metadata->findFirst(CoreMetadataKeys::as11coreFramework))
        ExportAS11Set(*core, packet, map.core);
    if (Metadata::MetadataSet* ukdpp = metadata->findFirst(UKDPPMetadataKeys::ukdpp_framework))
        ExportAS11Set(*ukdpp, packet, map.ukdpp);
    ExportActiveFormat(metadata, packet);
}

SegmentationTotals ApplyPacketToHeaderMetadata(const Metadata::PartitionMetadataHandle& metadata,
                                               std::string_view packetUtf8, std::int64_t endFrame)
{
    if (packetUtf8.size() > std::numeric_limits<XMP_StringLen>::max())
        throw XMP_Error(kXMPErr_BadParam, "packet longer than 4 GiB");
    SXMPMeta packet;
    packet.ParsePacket(packetUtf8.data(), static_cast<XMP_StringLen>(packetUtf8.size()), 0);

    ExportAS11Metadata(metadata, packet);

    const SegmentationTotals totals = WriteSegmentation(metadata, packet, endFrame);
    if (totals.partCount == 0)
        return totals;
    // The parts as marked replace whatever totals the packet's properties gave.
    if (Metadata::MetadataSet* ukdpp = metadata->findFirst(UKDPPMetadataKeys::ukdpp_framework)) {
        ukdpp->element(UKDPPMetadataKeys::ukdpp_total_number_of_parts).set(Types::UInt16(totals.partCount), false);
        ukdpp->element(UKDPPMetadataKeys::ukdpp_total_programme_duration)
            .set(Types::Length(totals.partsDuration), false);
    }
    return totals;
}

} // namespace XMP_PLUGIN
