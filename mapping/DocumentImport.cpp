/*
 * Finds the XML documents embedded in the header metadata, parses them and writes each into the
 * packet as one top-level property. ImportEmbeddedDocuments drives the work: LoadEmbeddedDocuments
 * fetches and parses, then each document without a problem is mapped, written and given its
 * aliases. A document that cannot be read does not stop the others. Its problem travels as text in
 * its LoadedDocument and goes back to the caller.
 */
#include "mapping/DocumentImport.hpp"

#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"

namespace XMP_PLUGIN {

namespace {

constexpr XMP_OptionBits kOrderedArray = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered;

// The MIME type is compared exactly, case included. "image/svg+xml" passes by its last four
// characters; the size test keeps the offset from wrapping below zero and refuses a bare "+xml".
bool IsXml(const EmbeddedDocument& document)
{
    if (document.isAS11Xml()) return true;
    const std::string& mime = document.mimeType;
    return mime == "application/xml" || mime == "text/xml" ||
           (mime.size() > 4 && mime.compare(mime.size() - 4, 4, "+xml") == 0);
}

} // namespace

// Only the presence of each framework counts; nothing is read from the set that is found.
FrameworksPresent FrameworksOf(const MXF::SDK::Metadata::PartitionMetadata& metadata)
{
    using namespace MXF::SDK::Metadata::AS11;
    return {metadata.findFirst(CoreMetadataKeys::as11coreFramework) != nullptr,
            metadata.findFirst(UKDPPMetadataKeys::ukdpp_framework) != nullptr};
}

std::string DocumentLabel(const EmbeddedDocument& document)
{
    std::string label = "the XML document";
    if (document.trackID) label += " on DM track " + std::to_string(*document.trackID);
    // Segments count from 0 in the data and from 1 in the label: segment 0 of three reads "segment
    // 1".
    if (document.segmentsOnTrack > 1) label += ", segment " + std::to_string(document.segment + 1);
    if (!document.description.empty()) label += " (" + document.description + ")";
    return label;
}

void ImportDocument(const XmlDocument& document, const DocumentMap& map, SXMPMeta& packet)
{
    const char* ns = map.ns.c_str();
    // Must come first: items or fields of an older value that this document lacks would otherwise
    // stay beside the new ones.
    packet.RemoveProperty(ns, map.rootPath.c_str());
    for (const MappedElement& mapped : map.elements) {
        const XmlElement& e = document.elements[mapped.element];
        // An array is made with its first item; the items follow in document order.
        if (mapped.arrayPath && mapped.path.size() > 3 && mapped.path.compare(mapped.path.size() - 3, 3, "[1]") == 0)
            packet.WriteText(ns, mapped.arrayPath->c_str(), "", kOrderedArray);
        // A struct is created empty here and its fields arrive with later elements of the loop, so
        // the parent has to stand before its children.
        if (mapped.structure)
            packet.WriteText(ns, mapped.path.c_str(), "", kXMP_PropValueIsStruct);
        else
            packet.WriteText(ns, mapped.path.c_str(), e.text);
        for (const MappedAttribute& q : mapped.attributes)
            packet.WriteText(ns, (mapped.path + q.step).c_str(), e.attributes[q.attribute].value);
    }
}

// Each embedded document ends in one of three ways: passed over without a word (not XML, or
// another carriage), kept with a problem, or kept parsed with an empty problem.
std::vector<LoadedDocument> LoadEmbeddedDocuments(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                                                  const StreamTextReader& streams)
{
    std::vector<LoadedDocument> loaded;
    for (EmbeddedDocument& embedded : FindEmbeddedDocuments(metadata)) {
        using Carriage = EmbeddedDocument::Carriage;
        // The variant starts with the error alternative, so an entry that never reaches the parser
        // does not pass for a document in the search for equal roots below.
        LoadedDocument doc{std::move(embedded), XmlParseError{}, {}};
        const std::string label = DocumentLabel(doc.embedded);
        switch (doc.embedded.carriage) {
        case Carriage::Missing:
            doc.problem = label + " refers to no text-based set of the header metadata";
            loaded.push_back(std::move(doc));
            continue;
        case Carriage::Other: continue;
        case Carriage::GenericStream: {
            // Asked before the stream is read, so that streams with other content are not fetched.
            if (!IsXml(doc.embedded)) continue;
            if (!doc.embedded.streamID) {
                doc.problem = label + " names no generic stream";
                loaded.push_back(std::move(doc));
                continue;
            }
            if (!streams) {
                doc.problem = label + " lies in a generic stream partition, which is not read here";
                loaded.push_back(std::move(doc));
                continue;
            }
            StreamText text = streams(*doc.embedded.streamID);
            if (!text.bytes) {
                doc.problem = label + " lies in generic stream " + std::to_string(*doc.embedded.streamID) +
                              ", which cannot be read: " + text.problem;
                loaded.push_back(std::move(doc));
                continue;
            }
            // From here on the text takes the same path as UTF-8 text from the header metadata.
            doc.embedded.bytes = std::move(text.bytes);
            break;
        }
        case Carriage::UTF16:
            if (IsXml(doc.embedded)) {
                doc.problem = label + " is UTF-16 text, which is not read";
                loaded.push_back(std::move(doc));
            }
            continue;
        case Carriage::UTF8: break;
        }
        if (!IsXml(doc.embedded)) continue;
        if (!doc.embedded.bytes) {
            doc.problem = label + " holds no text";
            loaded.push_back(std::move(doc));
            continue;
        }
        doc.parsed = ParseXmlDocument(*doc.embedded.bytes);
        if (const auto* error = std::get_if<XmlParseError>(&doc.parsed)) {
            doc.problem = label + " is not well-formed XML: " + error->describe();
        } else {
            // Refers into doc.parsed, so it may be used only until doc is moved into the list.
            const XmlName& root = std::get<XmlDocument>(doc.parsed).root().name;
            // Two documents with one root would share a top-level property, and importing the
            // second would remove the first. Names are compared by namespace and local name, not
            // by prefix. An earlier document with a problem does not count, so a broken one does
            // not block a good one after it.
            for (const LoadedDocument& earlier : loaded) {
                const auto* other = std::get_if<XmlDocument>(&earlier.parsed);
                if (earlier.problem.empty() && other && other->root().name.ns == root.ns &&
                    other->root().name.local == root.local) {
                    doc.problem = label + " has the root element " + root.local + " of an earlier document and is not read";
                    break;
                }
            }
        }
        loaded.push_back(std::move(doc));
    }
    return loaded;
}

std::vector<std::string> ImportEmbeddedDocuments(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                                                 SXMPMeta& packet, const StreamTextReader& streams)
{
    std::vector<std::string> problems;
    for (const LoadedDocument& doc : LoadEmbeddedDocuments(metadata, streams)) {
        if (!doc.problem.empty()) {
            problems.push_back(doc.problem);
            continue;
        }
        // An empty problem guarantees the XmlDocument alternative, since every failing path of
        // LoadEmbeddedDocuments sets a text; otherwise std::get would throw.
        const XmlDocument& document = std::get<XmlDocument>(doc.parsed);
        const DocumentMap map = MapDocument(document);
        ImportDocument(document, map, packet);
        ImportDocumentAliases(document, map, FrameworksOf(metadata), packet);
    }
    return problems;
}

} // namespace XMP_PLUGIN
