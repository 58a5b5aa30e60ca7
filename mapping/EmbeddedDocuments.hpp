#pragma once
// The text documents a file embeds in its header metadata (RP 2057): every text-based framework
// that a DM segment of the material package refers to, with the text object it carries. The AS-11
// X shims put their XML documents there (Programmes_DM, Commercials_Promos_DM, and a
// broadcaster's own) in UTF-8 text-based sets.

#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// The payload scheme of an AS-11 XML document ("DM_XML_Document").
inline constexpr MXF::SDK::Types::UniversalLabel kAS11XmlDocumentScheme{
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x08, 0x01, 0x04, 0x01, 0x00, 0x00}};

// The largest document a UTF-8 text-based set can hold: its item length has two bytes.
inline constexpr std::size_t kMaxEmbeddedDocumentBytes = 65535;

struct EmbeddedDocument {
    enum class Carriage : std::uint8_t {
        UTF8,          // in the header metadata, UTF-8: read and written here
        UTF16,         // in the header metadata, UTF-16
        GenericStream, // in a generic stream partition
        Missing,       // the framework refers to no set of the header metadata
        Other,         // a text object of a class this reader does not know
    };
    Carriage carriage = Carriage::Missing;
    MXF::SDK::Metadata::MetadataSet* framework = nullptr;
    MXF::SDK::Metadata::MetadataSet* text = nullptr; // the text object; null when Missing
    std::optional<std::uint32_t> trackID;
    std::string trackName;
    // Its DM segment's place on the track (from 0), and how many text documents the track has.
    std::size_t segment = 0;
    std::size_t segmentsOnTrack = 1;
    std::optional<MXF::SDK::Types::UniversalLabel> scheme;
    std::string mimeType;    // UTF-8, terminator dropped
    std::string language;    // RFC 5646 tag; empty when the item is empty or absent
    std::string description; // for AS-11: the root element's namespace
    std::optional<std::string> bytes; // UTF8: the document exactly as the item holds it
    std::optional<std::uint32_t> streamID; // GenericStream: the stream its text lies in

    bool isAS11Xml() const { return scheme && *scheme == kAS11XmlDocumentScheme; }
};

// The text of a generic stream, or why it cannot be read.
struct StreamText {
    std::optional<std::string> bytes;
    std::string problem;
};
// Reads a generic stream of the file by its stream ID (the readers over a file live with the file
// access; here the documents only ask).
using StreamTextReader = std::function<StreamText(std::uint32_t streamID)>;

// In the order of the material package's tracks and their segments; a framework reached twice
// is listed once. Nothing without a material package. Never throws for what a file holds: an
// item that does not decode is left empty.
std::vector<EmbeddedDocument> FindEmbeddedDocuments(const MXF::SDK::Metadata::PartitionMetadata& metadata);

// Replaces the document a UTF-8 text-based set holds (in memory). Throws XMP_Error when the
// bytes do not fit the item.
void SetEmbeddedDocumentBytes(MXF::SDK::Metadata::MetadataSet& textSet, std::string_view bytes);

} // namespace XMP_PLUGIN
