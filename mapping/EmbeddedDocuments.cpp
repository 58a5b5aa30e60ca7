/*
 * Finds the text documents carried in the descriptive metadata of an MXF material package, and
 * replaces the bytes of one. FindEmbeddedDocuments walks from the package's tracks through their
 * segments to the text-based frameworks, and Describe turns each framework into an entry with its
 * carriage, labels and, for UTF-8 sets, content. The entries point at sets inside the metadata
 * they were found in, so they are of use only while that metadata lives. SetEmbeddedDocumentBytes
 * works on the text set itself and does not refresh entries found earlier.
 */
#include "mapping/EmbeddedDocuments.hpp"

#include "mapping/MaterialPackage.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf/Metadata/TextBasedMetadataKeys.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
namespace Structural = Metadata::Structural;
namespace Keys = Metadata::TextBasedMetadataKeys;

// The item's value when it decodes as a value of that type; nothing otherwise.
template <class T>
std::optional<T> ItemOf(const Metadata::MetadataSet& set, const Types::UniversalLabel& label)
{
    // An absent item, one without a value and one of another type give the same empty result as
    // one that fails to decode, so a damaged item does not stop the search for documents.
    try {
        const Metadata::SimpleElement* element = set.findElement(label);
        const Types::Value* value = element ? element->value() : nullptr;
        if (const T* typed = value ? value->getIf<T>() : nullptr) return *typed;
    } catch (const std::exception&) {
        // Bytes that are no value of the item's type read as no value.
    }
    return std::nullopt;
}

// A missing item and an empty text both come back as an empty string. Trailing nulls go before the
// conversion: "en" followed by two nulls gives "en".
std::string TextItem(const Metadata::MetadataSet& set, const Types::UniversalLabel& label)
{
    const auto text = ItemOf<Types::UTF16String>(set, label);
    if (!text) return {};
    std::u16string value = text->value();
    // A terminator some writers leave inside the text is no part of it.
    while (!value.empty() && value.back() == u'\0') value.pop_back();
    return MXF::SDK::Utils::Utf16ToUtf8(value);
}

EmbeddedDocument Describe(Metadata::MetadataSet& framework, const Structural::GenericTrack& track)
{
    EmbeddedDocument doc;
    doc.framework = &framework;
    doc.trackID = track.trackID();
    if (const auto name = track.name()) doc.trackName = MXF::SDK::Utils::Utf16ToUtf8(name->value());
    Metadata::MetadataSet* text = nullptr;
    // A reference that cannot be resolved is treated like none: the entry is still returned with
    // its framework and track, but with a null text set and no further details.
    try {
        text = framework.reference(Keys::textBasedObjectReference);
    } catch (const std::exception&) {
        text = nullptr;
    }
    doc.text = text;
    if (!text) return doc;
    const Types::UniversalLabel& key = text->key();
    // The key of the text set tells how the document is stored; an unfamiliar key becomes Other
    // and the descriptive items below are read all the same.
    doc.carriage = key == Keys::utf8TextBasedSet             ? EmbeddedDocument::Carriage::UTF8
                   : key == Keys::utf16TextBasedSet          ? EmbeddedDocument::Carriage::UTF16
                   : key == Keys::genericStreamTextBasedSet  ? EmbeddedDocument::Carriage::GenericStream
                                                             : EmbeddedDocument::Carriage::Other;
    doc.scheme = ItemOf<Types::UniversalLabel>(*text, Keys::payloadSchemeID);
    doc.mimeType = TextItem(*text, Keys::mimeMediaType);
    doc.language = TextItem(*text, Keys::languageCode);
    doc.description = TextItem(*text, Keys::textDataDescription);
    if (doc.carriage == EmbeddedDocument::Carriage::GenericStream)
        if (const auto sid = ItemOf<Types::UInt32>(*text, Keys::genericStreamSID)) doc.streamID = sid->value();
    // Only a UTF-8 set fills bytes. For UTF-16, generic stream and other carriage, or a set
    // without a data value, bytes stays unset, which is not the same as an empty document.
    if (doc.carriage == EmbeddedDocument::Carriage::UTF8) {
        if (const Metadata::SimpleElement* data = text->findElement(Keys::utf8TextData); data && data->hasValue()) {
            const auto bytes = data->bytes();
            doc.bytes.emplace(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    }
    return doc;
}

bool IsTextFramework(const Metadata::MetadataSet& set)
{
    // Either an exact key or a kind derived from the text-based framework is enough.
    return set.key() == Keys::textBasedDMFramework || set.isKindOf(Keys::textBasedDMFramework);
}

} // namespace

std::vector<EmbeddedDocument> FindEmbeddedDocuments(const Metadata::PartitionMetadata& metadata)
{
    std::vector<EmbeddedDocument> found;
    const Structural::MaterialPackage package = FindMaterialPackage(metadata);
    if (!package) return found;
    for (const Structural::GenericTrack& track : package.tracks()) {
        std::vector<Structural::StructuralComponent> components;
        // A track may hold a sequence of components or a single segment directly; both are brought
        // into one list so the loop below treats them alike.
        if (const Structural::Sequence sequence = track.sequence()) {
            for (std::size_t i = 0, n = sequence.structuralComponentsCount(); i < n; ++i)
                components.push_back(sequence.structuralComponent(i));
        } else {
            components.push_back(track.segment());
        }
        // Where this track's entries begin in the list shared by all tracks; the numbering below
        // counts from here.
        const std::size_t first = found.size();
        for (const Structural::StructuralComponent& component : components) {
            const Structural::DMSegment segment = Structural::DMSegment::From(component);
            Metadata::MetadataSet* framework = segment ? segment.dmFramework() : nullptr;
            if (!framework || !IsTextFramework(*framework)) continue;
            // The search covers all tracks so far, so a framework referenced by several segments
            // gives one entry, described by the track where it was met first.
            const bool seen = std::any_of(found.begin(), found.end(),
                                          [&](const EmbeddedDocument& d) { return d.framework == framework; });
            if (seen) continue;
            found.push_back(Describe(*framework, track));
            // Zero-based place among this track's documents; skipped components do not count. With
            // first at 2 and four entries after the push, 4 - 1 - 2 gives 1, the second document.
            found.back().segment = found.size() - 1 - first;
        }
        // Several documents on one static track (one DM segment each) are told apart by place.
        for (std::size_t i = first; i < found.size(); ++i) found[i].segmentsOnTrack = found.size() - first;
    }
    return found;
}

void SetEmbeddedDocumentBytes(Metadata::MetadataSet& textSet, std::string_view bytes)
{
    // Tested before the set is touched, so a document that is too large leaves the old bytes in
    // place. A size exactly at the limit is accepted.
    if (bytes.size() > kMaxEmbeddedDocumentBytes)
        throw XMP_Error(kXMPErr_BadValue, "the document would be " + std::to_string(bytes.size()) +
                                              " bytes; a text-based set holds at most " +
                                              std::to_string(kMaxEmbeddedDocumentBytes));
    // Writes the UTF-8 data item without looking at the set's key, so the caller must pass a set
    // of UTF-8 carriage. The bytes are stored as given, with no check of encoding or schema.
    textSet.element(Keys::utf8TextData)
        .setBytes(std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size()));
}

} // namespace XMP_PLUGIN
