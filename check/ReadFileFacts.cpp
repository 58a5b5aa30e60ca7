/*
 * Turns one MXF file into a FileFacts. Control runs from the opened session through the partition
 * walk to the header metadata copies; one copy is picked, and its packages, tracks, descriptors,
 * documents and, on request, packet rows are read before an optional essence scan. The order
 * matters, because later steps use facts that earlier ones stored, such as packages, timeline and
 * picture coding. Small item readers turn a missing or undecodable item into an empty optional, so
 * one bad item does not stop the read. Larger failures become error texts in the facts, or leave
 * as exceptions.
 */
#include "check/ReadFileFacts.hpp"

#include "check/EssenceLabels.hpp"
#include "check/EssenceScan.hpp"
#include "check/ItemValues.hpp"
#include "check/PacketView.hpp"
#include "check/ReadJournal.hpp"
#include "io/Host_IO.hpp"
#include "mapping/AS11Import.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11PropertyMap.hpp"
#include "mapping/DocumentSchema.hpp"
#include "mapping/DocumentValidation.hpp"
#include "mapping/EmbeddedDocuments.hpp"
#include "mapping/XmlDocument.hpp"
#include "mapping/MaterialPackage.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "mxfaccess/GenericStreamText.hpp"
#include "mxfaccess/MXFFileSession.hpp"
#if MXFXMP_HAVE_REMOTE
#include "remote/HttpClient.hpp"
#include "remote/RemoteLocation.hpp"
#endif
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf/Metadata/TextBasedMetadataKeys.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace mxfxmp::check {

namespace {

namespace SDK = MXF::SDK;
namespace Keys = SDK::Metadata::StructuralMetadataKeys;
namespace ULs = SDK::Metadata::StructuralMetadataULs;
namespace DDef = SDK::Metadata::DataDefinitionULs;
namespace Structural = SDK::Metadata::Structural;
using SDK::Metadata::MetadataSet;
using SDK::Metadata::PartitionMetadata;
using SDK::Types::ValueKind;
using XMP_PLUGIN::AS11Framework;
using XMP_PLUGIN::AS11ItemRule;
using XMP_PLUGIN::AS11ItemType;

std::string Describe(const std::exception& e) { return e.what(); }

// Maps the type a rule row names to the kind the decoder is asked for. The switch has no default,
// so compilers can warn when a new item type lacks a case.
ValueKind KindOf(AS11ItemType type)
{
    switch (type) {
    case AS11ItemType::UTF16Text: return ValueKind::kUTF16String;
    case AS11ItemType::Boolean: return ValueKind::kBoolean;
    case AS11ItemType::UInt8: return ValueKind::kUInt8;
    case AS11ItemType::UInt16: return ValueKind::kUInt16;
    case AS11ItemType::VersionType: return ValueKind::kVersionType;
    case AS11ItemType::Rational: return ValueKind::kRational;
    case AS11ItemType::Position: return ValueKind::kPosition;
    case AS11ItemType::Length: return ValueKind::kLength;
    case AS11ItemType::Timestamp: return ValueKind::kTimestamp;
    }
    // Reached for a value outside the listed types; the item is then asked for as opaque bytes.
    return ValueKind::kOpaque;
}

// The item's label: through the property map for mapped items, else by name.
std::optional<UniversalLabel> ItemLabel(const AS11ItemRule& rule)
{
    // Segmentation rows are matched by item name and do not reach the property map. A name other
    // than these two has no label, and ReadItem then reports the item as absent.
    if (rule.framework == AS11Framework::Segmentation) {
        using SegKeys = SDK::Metadata::AS11::SegmentationMetadataKeys;
        if (rule.itemName == "PartNumber")
            return SegKeys::as_11_part_number;
        if (rule.itemName == "PartTotal")
            return SegKeys::as_11_part_total;
        return std::nullopt;
    }
    // The row's name is not looked at: any row of this framework stands for the active format
    // descriptor. AFDRule relies on the same thing when it takes the first such row.
    if (rule.framework == AS11Framework::PictureDescriptor)
        return ULs::activeFormatDescriptor;
    if (const auto* entry = XMP_PLUGIN::FindAS11PropertyEntry(rule.propertyPath))
        return entry->elementLabel;
    return std::nullopt;
}

// The item of a set decoded as the type its row names (not as the dictionary declares it: a
// checker judges the bytes the file holds against what AS-11 says they must be).
ItemFacts ReadItem(const MetadataSet* set, const AS11ItemRule& rule)
{
    ItemFacts item;
    // Keeps a pointer to the row, not a copy, so the rule table must outlive the facts.
    item.rule = &rule;
    const auto label = ItemLabel(rule);
    const SDK::Metadata::SimpleElement* element = set && label ? set->findElement(*label) : nullptr;
    if (!element)
        return item;
    // Set before decoding, so the result has three states: absent, present with a value, and
    // present with an error. A judge can then tell a missing item from a malformed one.
    item.present = true;
    try {
        item.value = element->valueAs(KindOf(rule.type));
    } catch (const SDK::Exceptions::BaseException& e) {
        // The byte count helps to see a wrong width: a 3-byte item rejected as a UInt16 reads "3
        // bytes that are no", then the type's name and the decoder's reason.
        item.error = std::to_string(element->bytes().size()) + " bytes that are no " +
                     std::string(XMP_PLUGIN::AS11ItemTypeName(rule.type)) + " (" + Describe(e) + ")";
    }
    return item;
}

// Gives one entry per rule row of the framework, in table order. A null set still yields the full
// list, with the items marked absent, so callers need not check for the set first.
std::vector<ItemFacts> ReadFramework(const MetadataSet* set, AS11Framework framework)
{
    std::vector<ItemFacts> items;
    for (const AS11ItemRule& rule : XMP_PLUGIN::GetAS11ItemRules())
        if (rule.framework == framework)
            items.push_back(ReadItem(set, rule));
    return items;
}

// Reads a number as the given kind. An absent item and an undecodable one both come back empty, so
// this suits facts where the difference does not matter; ReadItem keeps them apart. T and kind
// must name the same type, because the result of getIf is dereferenced directly.
template <class T>
std::optional<typename T::rep_type> Scalar(const MetadataSet* set, const UniversalLabel& label, ValueKind kind)
{
    const auto* e = set ? set->findElement(label) : nullptr;
    if (!e)
        return std::nullopt;
    try {
        const Value v = e->valueAs(kind);
        return v.getIf<T>()->value();
    } catch (const SDK::Exceptions::BaseException&) {
        return std::nullopt;
    }
}

std::optional<std::uint32_t> U32(const MetadataSet* set, const UniversalLabel& label)
{
    return Scalar<SDK::Types::UInt32>(set, label, ValueKind::kUInt32);
}

// Separate from Scalar because the Rational itself is the value wanted, with no inner value() to
// unwrap. Missing and malformed again both give an empty result.
std::optional<Rational> RationalItem(const MetadataSet* set, const UniversalLabel& label)
{
    const auto* e = set ? set->findElement(label) : nullptr;
    if (!e)
        return std::nullopt;
    try {
        return *e->valueAs(ValueKind::kRational).getIf<Rational>();
    } catch (const SDK::Exceptions::BaseException&) {
        return std::nullopt;
    }
}

// The parameter label names the item to look up; the result is the label stored in it as a value.
std::optional<UniversalLabel> LabelItem(const MetadataSet* set, const UniversalLabel& label)
{
    const auto* e = set ? set->findElement(label) : nullptr;
    if (!e)
        return std::nullopt;
    try {
        return *e->valueAs(ValueKind::kUniversalLabel).getIf<UniversalLabel>();
    } catch (const SDK::Exceptions::BaseException&) {
        return std::nullopt;
    }
}

// The data definition of a track's content: its sequence's, or its lone component's.
std::optional<UniversalLabel> TrackDataDefinition(const Structural::GenericTrack& track)
{
    const Structural::StructuralComponent segment = track.segment();
    if (!segment)
        return std::nullopt;
    try {
        // A data definition that cannot be read ends as an empty result, which KindOfTrack files
        // under Other, so the track stays listed but counts as no essence.
        return segment.dataDefinition();
    } catch (const SDK::Exceptions::BaseException&) {
        return std::nullopt;
    }
}

// Reads the segmentation track of the material package into a flat list of components with their
// starts. Damaged components are kept in the list with an error text instead of being dropped, so
// positions in the list match those in the track.
SegmentationFacts ReadSegmentation(const PartitionMetadata& metadata)
{
    SegmentationFacts facts;
    const Structural::MaterialPackage package = XMP_PLUGIN::FindMaterialPackage(metadata);
    if (!package)
        return facts;
    try {
        for (const Structural::GenericTrack& track : package.tracks()) {
            const auto name = track.name();
            // The name must match exactly, case included; a track without a name is passed over.
            if (!name || name->value() != u"AS_11_Segmentation")
                continue;
            // Counted before the check for an earlier track, so a second track of this name raises
            // the count although its content is not read.
            ++facts.tracks;
            if (facts.trackFound) // the first such track is the one read
                continue;
            facts.trackFound = true;
            facts.eventTrack = track.isEventTrack();
            facts.editRate = track.editRate();
            std::vector<Structural::StructuralComponent> components;
            const Structural::Sequence sequence = track.sequence();
            // Content may sit in a sequence or directly on the track as a single component. Both
            // are brought into one list, so the loop below has one form to handle.
            if (sequence) {
                for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i)
                    components.push_back(sequence.structuralComponent(i));
            } else if (const auto segment = track.segment()) {
                components.push_back(segment);
            }
            // On a track that is no event track a component starts where the one before it ends.
            // Durations 100, 50 and 25 give starts 0, 100 and 150. If the second duration is
            // missing, the third still gets 100 as its offset, but with an error saying that its
            // start is unknown.
            std::int64_t cursor = 0;
            bool cursorKnown = true;
            for (const Structural::StructuralComponent& component : components) {
                SegmentFacts seg;
                if (!component) {
                    seg.error = "a component reference that leads to no set";
                    // A missing component has no length to add, so the starts after it can no
                    // longer be trusted to the running sum.
                    cursorKnown = false;
                    facts.components.push_back(seg);
                    continue;
                }
                // Compares the exact key, so other kinds of component stay in the list and still
                // move the cursor, but are not searched for a framework.
                seg.segment = component.key() == Keys::dmSegment;
                try {
                    seg.duration = component.duration();
                } catch (const SDK::Exceptions::BaseException& e) {
                    seg.error = std::string("a duration that is no Length (") + e.what() + ")";
                }
                if (facts.eventTrack) {
                    // Event components state their own start, so the running sum plays no part. A
                    // start that is absent or cannot be decoded is taken as 0.
                    seg.offset = Scalar<SDK::Types::Position>(component.set(), ULs::eventStartPosition,
                                                              ValueKind::kPosition)
                                     .value_or(0);
                } else {
                    seg.offset = cursor;
                    // An error about the component's own duration is kept in preference to this
                    // one, as it names the nearer cause.
                    if (!cursorKnown && seg.error.empty())
                        seg.error = "its start is unknown: a component before it has no duration";
                    std::int64_t next = 0;
                    // The sum is checked because durations come from the file, and signed overflow
                    // is undefined in C++. A sum that does not fit in 64 bits is treated like a
                    // missing duration: the cursor stays and later starts count as unknown.
                    if (!seg.duration || __builtin_add_overflow(cursor, *seg.duration, &next))
                        cursorKnown = false;
                    else
                        cursor = next;
                }
                if (seg.segment) {
                    const MetadataSet* framework = Structural::DMSegment::From(component).dmFramework();
                    using SegKeys = SDK::Metadata::AS11::SegmentationMetadataKeys;
                    // A segment can carry another scheme's framework. Part number and total are
                    // read just from the AS-11 one, and stay empty when the item is missing or
                    // malformed.
                    if (framework && framework->key() == SegKeys::as11_segmentation_framework) {
                        seg.hasSegmentationFramework = true;
                        seg.partNumber = Scalar<SDK::Types::UInt16>(framework, SegKeys::as_11_part_number,
                                                                    ValueKind::kUInt16);
                        seg.partTotal = Scalar<SDK::Types::UInt16>(framework, SegKeys::as_11_part_total,
                                                                   ValueKind::kUInt16);
                    }
                }
                facts.components.push_back(seg);
            }
        }
    } catch (const SDK::Exceptions::BaseException& e) {
        // Components collected before the exception stay in the facts, so a reader of them must
        // look at this error before taking the list as complete.
        facts.error = e.what();
    }
    return facts;
}

// Reads the AS-11 content of one decoded copy. Fill and metadata lengths are not known here;
// ReadCopies adds them afterwards.
MetadataCopyFacts ReadCopy(std::size_t partitionIndex, const PartitionMetadata& metadata)
{
    MetadataCopyFacts copy;
    copy.partition = partitionIndex;
    copy.decoded = true;
    using CoreKeys = SDK::Metadata::AS11::CoreMetadataKeys;
    using UKDPPKeys = SDK::Metadata::AS11::UKDPPMetadataKeys;
    // Values come from the first set of each framework, while the counts below cover the whole
    // copy. A count of 2 therefore means that a second set exists whose values are not in these
    // facts.
    const MetadataSet* core = metadata.findFirst(CoreKeys::as11coreFramework);
    const MetadataSet* ukdpp = metadata.findFirst(UKDPPKeys::ukdpp_framework);
    copy.hasCore = core != nullptr;
    copy.hasUKDPP = ukdpp != nullptr;
    copy.core = ReadFramework(core, AS11Framework::Core);
    copy.ukdpp = ReadFramework(ukdpp, AS11Framework::UKDPP);
    copy.coreSets = metadata.find(CoreKeys::as11coreFramework).size();
    copy.ukdppSets = metadata.find(UKDPPKeys::ukdpp_framework).size();
    copy.segmentation = ReadSegmentation(metadata);
    copy.claims = XMP_PLUGIN::ReadShimClaims(metadata);
    return copy;
}


// Returns a reference into the rule table, whose address ReadItem then stores in the item. The
// exception is for a table without such a row, which is a matter of the program's own tables and
// not of the file.
const AS11ItemRule& AFDRule()
{
    for (const AS11ItemRule& rule : XMP_PLUGIN::GetAS11ItemRules())
        if (rule.framework == AS11Framework::PictureDescriptor)
            return rule;
    throw SDK::Exceptions::BaseException("the item rules have no active format row");
}

std::optional<std::uint8_t> U8(const MetadataSet* set, const UniversalLabel& label)
{
    return Scalar<SDK::Types::UInt8>(set, label, ValueKind::kUInt8);
}

// Decodes the item as UTF-16 and returns it as UTF-8. The conversion sits inside the try, so text
// whose conversion throws a library exception counts as missing, just like an absent item.
std::optional<std::string> Text(const MetadataSet* set, const UniversalLabel& label)
{
    const auto* e = set ? set->findElement(label) : nullptr;
    if (!e)
        return std::nullopt;
    try {
        return SDK::Utils::Utf16ToUtf8(e->valueAs(ValueKind::kUTF16String).getIf<SDK::Types::UTF16String>()->value());
    } catch (const SDK::Exceptions::BaseException&) {
        return std::nullopt;
    }
}

// An ISO 7-bit text item (RFC 5646 tags), without its terminator.
std::optional<std::string> AsciiText(const MetadataSet* set, const UniversalLabel& label)
{
    const auto* e = set ? set->findElement(label) : nullptr;
    if (!e)
        return std::nullopt;
    std::string text(e->bytes().begin(), e->bytes().end());
    // Strips trailing zero bytes until another byte is met, so "en" followed by two zeros gives
    // "en". A zero in the middle of the text stays, and bytes above 7 bits are not filtered out.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Collects the picture descriptor item by item. Each lookup stands alone, so an unreadable width,
// for instance, leaves the height and the rest in place.
PictureFacts ReadPicture(const MetadataSet& set)
{
    PictureFacts p;
    p.setKey = set.key();
    p.coding = LabelItem(&set, labels::pictureEssenceCoding);
    p.essenceContainer = LabelItem(&set, labels::essenceContainer);
    p.storedWidth = U32(&set, labels::storedWidth);
    p.storedHeight = U32(&set, labels::storedHeight);
    p.sampledWidth = U32(&set, labels::sampledWidth);
    p.sampledHeight = U32(&set, labels::sampledHeight);
    p.displayWidth = U32(&set, labels::displayWidth);
    p.displayHeight = U32(&set, labels::displayHeight);
    p.frameLayout = U8(&set, labels::frameLayout);
    p.sampleRate = RationalItem(&set, ULs::sampleRate);
    p.aspectRatio = RationalItem(&set, ULs::aspectRatio);
    // Goes through ReadItem and not U8, so a malformed active format keeps its error text and
    // stays distinct from an absent one.
    p.activeFormat = ReadItem(&set, AFDRule());
    p.componentDepth = U32(&set, labels::componentDepth);
    p.horizontalSubsampling = U32(&set, labels::horizontalSubsampling);
    p.verticalSubsampling = U32(&set, labels::verticalSubsampling);
    p.transferCharacteristic = LabelItem(&set, labels::transferCharacteristic);
    p.colorPrimaries = LabelItem(&set, labels::colorPrimaries);
    p.codingEquations = LabelItem(&set, labels::codingEquations);
    p.blackRefLevel = U32(&set, labels::blackRefLevel);
    p.whiteRefLevel = U32(&set, labels::whiteRefLevel);
    p.colorRange = U32(&set, labels::colorRange);
    p.signalStandard = U8(&set, labels::signalStandard);
    return p;
}

AudioLabelFacts ReadAudioLabel(const MetadataSet& set)
{
    AudioLabelFacts l;
    // A label of neither group type keeps the default kind. isKindOf also accepts sets derived
    // from the named class.
    if (set.isKindOf(labels::soundfieldGroupLabel))
        l.kind = AudioLabelFacts::Kind::SoundfieldGroup;
    else if (set.isKindOf(labels::groupOfSoundfieldGroupsLabel))
        l.kind = AudioLabelFacts::Kind::GroupOfSoundfieldGroups;
    l.tagSymbol = Text(&set, labels::mcaTagSymbol).value_or("");
    l.tagName = Text(&set, labels::mcaTagName).value_or("");
    l.dictionaryID = LabelItem(&set, labels::mcaLabelDictionaryID);
    l.channelID = U32(&set, labels::mcaChannelID);
    l.spokenLanguage = AsciiText(&set, labels::rfc5646SpokenLanguage);
    // Records just that the link item is there; its value is not decoded.
    l.linkID = set.findElement(labels::mcaLinkID) != nullptr;
    return l;
}

bool IsAudioLabel(const MetadataSet& set)
{
    return set.isKindOf(labels::audioChannelLabel) || set.isKindOf(labels::soundfieldGroupLabel) ||
           set.isKindOf(labels::groupOfSoundfieldGroupsLabel);
}

SoundFacts ReadSound(const MetadataSet& set)
{
    SoundFacts s;
    s.setKey = set.key();
    s.essenceContainer = LabelItem(&set, labels::essenceContainer);
    s.linkedTrackID = U32(&set, labels::linkedTrackID);
    s.channelCount = U32(&set, labels::channelCount);
    s.samplingRate = RationalItem(&set, labels::audioSamplingRate);
    s.quantizationBits = U32(&set, labels::quantizationBits);
    s.compression = LabelItem(&set, labels::soundCompression);
    s.channelAssignment = LabelItem(&set, labels::channelAssignment);
    s.electrospatialFormulation = set.findElement(labels::electrospatialFormulation) != nullptr;
    // Sub-descriptors can be of other sorts too, so those that are no audio label, and references
    // that lead nowhere, are skipped. The labels keep the order of the references.
    for (const MetadataSet* sub : set.references(labels::subDescriptors))
        if (sub && IsAudioLabel(*sub))
            s.labels.push_back(ReadAudioLabel(*sub));
    return s;
}

DataFacts ReadData(const MetadataSet& set)
{
    DataFacts d;
    d.setKey = set.key();
    d.essenceContainer = LabelItem(&set, labels::essenceContainer);
    d.linkedTrackID = U32(&set, labels::linkedTrackID);
    return d;
}

// Two keys are accepted by exact match besides the generic class, so they count as data whether or
// not the dictionary derives them from it. FileDescriptors and the sorting of descriptors both use
// this test and so agree on what data is.
bool IsDataDescriptor(const MetadataSet& set)
{
    return set.isKindOf(labels::genericDataEssenceDescriptor) || set.key() == labels::ancDataDescriptor ||
           set.key() == labels::vbiDataDescriptor;
}

// The essence descriptors of the file package: the first source package whose descriptor (or
// whose multiple descriptor's sub-descriptors) describes picture, sound or data.
std::vector<const MetadataSet*> FileDescriptors(const PartitionMetadata& metadata)
{
    const Structural::Preface preface = Structural::findPreface(metadata);
    if (!preface)
        return {};
    for (const Structural::GenericPackage& package : preface.contentStorage().packages()) {
        if (!package.isSourcePackage())
            continue;
        const MetadataSet* descriptor = package->reference(ULs::descriptor);
        if (!descriptor)
            continue;
        std::vector<const MetadataSet*> found;
        // A multiple descriptor is replaced by its sub-descriptors and does not appear in the
        // result itself, so callers see a flat list in both cases.
        if (descriptor->key() == Keys::multipleDescriptor) {
            for (const MetadataSet* sub : descriptor->references(ULs::subDescriptorUIDs))
                found.push_back(sub);
        } else {
            found.push_back(descriptor);
        }
        // One essence descriptor is enough to accept the package, and the list is then returned
        // whole. Entries of other kinds may be among it; the caller sorts by kind and ignores
        // them.
        const bool essence = std::any_of(found.begin(), found.end(), [](const MetadataSet* s) {
            return s->isKindOf(labels::genericPictureEssenceDescriptor) ||
                   s->isKindOf(Keys::genericSoundEssenceDescriptor) || IsDataDescriptor(*s);
        });
        // Without this test a source package for a tape or another physical source could be taken
        // for the file package just because it comes first.
        if (essence)
            return found;
    }
    return {};
}

// Classes a track by its data definition. Exact labels are compared, so an empty or unfamiliar one
// gives Other.
TrackKind KindOfTrack(const std::optional<UniversalLabel>& ddef)
{
    if (!ddef)
        return TrackKind::Other;
    if (*ddef == DDef::picture)
        return TrackKind::Picture;
    if (*ddef == DDef::sound)
        return TrackKind::Sound;
    if (*ddef == DDef::timecode)
        return TrackKind::Timecode;
    if (*ddef == DDef::data)
        return TrackKind::Data;
    if (*ddef == DDef::descriptiveMetadata)
        return TrackKind::Descriptive;
    return TrackKind::Other;
}

// Reads one component of a track. The component must refer to a set, since it is dereferenced at
// once; ReadTrack tests for that before the call.
ComponentFacts ReadComponent(const Structural::StructuralComponent& component)
{
    ComponentFacts c;
    c.key = component.key();
    c.sourceClip = component->isKindOf(Keys::sourceClip);
    c.filler = component.key() == Keys::fillerObject;
    c.timecode = component.key() == Keys::timecodeComponent;
    try {
        // A duration that cannot be decoded is left unset and the other facts are still read.
        // Nothing is recorded about the reason here.
        c.duration = component.duration();
    } catch (const SDK::Exceptions::BaseException&) {
    }
    if (c.sourceClip) {
        if (const auto* e = component->findElement(labels::sourcePackageID)) {
            try {
                c.sourcePackage = *e->valueAs(ValueKind::kUMID32).getIf<UMID32>();
            } catch (const SDK::Exceptions::BaseException&) {
            }
        }
        // Package and track are read independently, so one may be set without the other.
        // ThirdAndFourthSoundTracks asks for both before it follows a clip.
        c.sourceTrack = U32(component.set(), labels::sourceTrackID);
    }
    if (c.timecode) {
        // These items are read for timecode components alone; for others they stay unset.
        c.startTimecode = Scalar<SDK::Types::Position>(component.set(), ULs::startTimecode, ValueKind::kPosition);
        c.roundedBase = Scalar<SDK::Types::UInt16>(component.set(), ULs::roundedTimecodeBase, ValueKind::kUInt16);
        if (const auto* drop = component->findElement(labels::dropFrame)) {
            try {
                c.dropFrame = drop->valueAs(ValueKind::kBoolean).getIf<SDK::Types::Boolean>()->value();
            } catch (const SDK::Exceptions::BaseException&) {
            }
        }
    }
    return c;
}

// Gathers a track's properties and its components. Unlike ReadSegmentation it leaves out
// references that lead to no set, so the list can be shorter than the sequence states.
TrackFacts ReadTrack(const Structural::GenericTrack& track)
{
    TrackFacts t;
    t.trackID = track.trackID();
    t.trackNumber = track.trackNumber();
    if (const auto name = track.name())
        t.name = SDK::Utils::Utf16ToUtf8(name->value());
    t.timeline = track.isTimelineTrack();
    t.event = track.isEventTrack();
    t.isStatic = track.isStaticTrack();
    t.editRate = track.editRate();
    t.kind = KindOfTrack(TrackDataDefinition(track));
    // This is the duration the top segment itself states. For a sequence that is its own item, not
    // a sum over the components, so the two can differ in a file.
    if (const auto segment = track.segment()) {
        try {
            t.duration = segment.duration();
        } catch (const SDK::Exceptions::BaseException&) {
        }
    }
    // A sequence is opened into its parts; a lone segment becomes a list of one. A track with
    // neither has no components, which is why users of the list test for empty before taking the
    // front.
    if (const Structural::Sequence sequence = track.sequence()) {
        for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i)
            if (const auto component = sequence.structuralComponent(i))
                t.components.push_back(ReadComponent(component));
    } else if (const auto segment = track.segment()) {
        t.components.push_back(ReadComponent(segment));
    }
    return t;
}

// Fills the preface, package and container facts from one metadata copy. Without a preface it
// returns with nothing recorded, and without a content storage just the preface facts are there.
void ReadPackages(const PartitionMetadata& metadata, FileFacts& facts)
{
    const Structural::Preface preface = Structural::findPreface(metadata);
    if (!preface)
        return;
    facts.preface.present = true;
    facts.preface.operationalPattern = LabelItem(preface.set(), ULs::operationalPattern);
    if (const auto* e = preface->findElement(ULs::essenceContainers)) {
        try {
            const Value batch = e->valueAs(ValueKind::kBatch);
            const auto& list = *batch.getIf<SDK::Types::Batch>();
            // An element of another size cannot be a label, so such a batch is skipped whole
            // instead of being cut into wrong pieces.
            if (list.elementSize() == UniversalLabel::kSize)
                for (std::size_t i = 0; i < list.count(); ++i)
                    facts.preface.essenceContainers.push_back(UniversalLabel::FromBytes(list.element(i)));
        } catch (const SDK::Exceptions::BaseException&) {
        }
    }
    try {
        // Kept in its own try, so a bad scheme list does not stop the packages from being read.
        facts.preface.dmSchemes = preface.dmSchemes();
    } catch (const SDK::Exceptions::BaseException&) {
    }
    const Structural::ContentStorage storage = preface.contentStorage();
    if (!storage)
        return;
    const Structural::MaterialPackage material = XMP_PLUGIN::FindMaterialPackage(preface);
    for (const Structural::GenericPackage& package : storage.packages()) {
        PackageFacts p;
        p.material = package.isMaterialPackage();
        try {
            p.uid = package.packageUID();
        } catch (const SDK::Exceptions::BaseException&) {
        }
        if (const MetadataSet* descriptor = package->reference(ULs::descriptor)) {
            p.descriptor = true;
            // Counts the references held in the descriptor itself; those in the sub-descriptors of
            // a multiple descriptor are not added.
            p.locators = descriptor->references(labels::locators).size();
        }
        for (const Structural::GenericTrack& track : package.tracks())
            p.tracks.push_back(ReadTrack(track));
        // Identifies the package by its set, not by its UID. The number stored is the index the
        // package is about to get: with two packages already listed it is 2. An index is kept
        // because pointers into the vector would break when it grows, and the assignment must stay
        // ahead of the push_back.
        if (material && package.set() == material.set())
            facts.materialPackage = facts.packages.size();
        facts.packages.push_back(std::move(p));
    }
    // An entry is added for each set referenced, even when its items are unreadable, so the number
    // of entries still shows how many sets there were.
    for (const MetadataSet* ecd : storage->references(ULs::essenceContainerData)) {
        EssenceContainerDataFacts e;
        if (const auto* item = ecd->findElement(labels::linkedPackageUID)) {
            try {
                e.package = *item->valueAs(ValueKind::kUMID32).getIf<UMID32>();
            } catch (const SDK::Exceptions::BaseException&) {
            }
        }
        e.bodySID = U32(ecd, labels::bodySID);
        e.indexSID = U32(ecd, labels::indexSID);
        facts.essenceContainerData.push_back(e);
    }
}

// The document's text directly inside /ROOT/Programmes_DomainSpecific_DM/NAME, when there.
std::optional<std::string> DomainText(const XMP_PLUGIN::XmlDocument& doc, std::string_view name)
{
    // Element 0 is the root, so a parent of 0 means directly below it. With ROOT at 0,
    // Programmes_DomainSpecific_DM at 1 under it and Line_Up_Start at 2 under that, the last one's
    // text is returned. An element of the same name elsewhere is passed over, and the first match
    // wins. Namespaces are not compared, nor is the root's name.
    for (const XMP_PLUGIN::XmlElement& e : doc.elements)
        if (e.name.local == name && e.parent && *e.parent != 0 &&
            doc.elements[*e.parent].name.local == "Programmes_DomainSpecific_DM" &&
            doc.elements[*e.parent].parent == std::optional<std::size_t>(0))
            return e.text;
    return std::nullopt;
}

// Gives the wording for how a document is carried. The return after the switch covers values
// outside the enumeration.
std::string CarriageName(XMP_PLUGIN::EmbeddedDocument::Carriage carriage)
{
    using Carriage = XMP_PLUGIN::EmbeddedDocument::Carriage;
    switch (carriage) {
    case Carriage::UTF8: return "UTF-8 set";
    case Carriage::UTF16: return "UTF-16 set";
    case Carriage::GenericStream: return "generic stream";
    case Carriage::Missing: return "no text-based set";
    case Carriage::Other: return "another text object";
    }
    return "another text object";
}

// The embedded documents of the material package, found, parsed and judged by the plug-in's own
// reader, parser and schema validator; a document in a generic stream is read from its stream.
void ReadDocuments(const PartitionMetadata& metadata, FileFacts& facts, const XMP_PLUGIN::StreamTextReader& streams)
{
    // Null when no material package was found; the documents are still read then, but without
    // track facts. ReadPackages must have filled the packages before, or the lookup would find
    // none.
    const PackageFacts* material = facts.MaterialPackage();
    for (XMP_PLUGIN::EmbeddedDocument& e : XMP_PLUGIN::FindEmbeddedDocuments(metadata)) {
        DocumentFacts d;
        d.trackID = e.trackID;
        if (material && e.trackID) {
            for (const TrackFacts& track : material->tracks) {
                if (track.trackID != e.trackID)
                    continue;
                d.staticTrack = track.isStatic;
                // Counts descriptive segments only, so fillers on the track do not add to the
                // number.
                d.segments = static_cast<std::size_t>(std::count_if(track.components.begin(), track.components.end(),
                    [](const ComponentFacts& c) { return c.key == Keys::dmSegment; }));
                break;
            }
        }
        d.carriage = CarriageName(e.carriage);
        d.scheme = e.scheme;
        d.mimeType = e.mimeType;
        d.language = e.language;
        // The description is taken over only if the item is really in the set. Otherwise it stays
        // at its default, so a judge is not shown a description the file does not hold.
        if (e.text && e.text->findElement(SDK::Metadata::TextBasedMetadataKeys::textDataDescription))
            d.description = e.description;
        // The set names a stream and the text lies elsewhere in the file, so the reader passed in
        // is asked for it now. On failure the stream's problem becomes the parse error, and the
        // document is still listed.
        if (e.carriage == XMP_PLUGIN::EmbeddedDocument::Carriage::GenericStream && e.streamID) {
            XMP_PLUGIN::StreamText stream = streams(*e.streamID);
            if (stream.bytes)
                e.bytes = std::move(stream.bytes);
            else
                d.parseError = "its generic stream cannot be read: " + stream.problem;
        }
        if (e.bytes) {
            const std::string& bytes = *e.bytes;
            d.size = bytes.size();
            d.text = bytes;
            // Checked on the raw bytes, apart from the parser, so the answer is there even for
            // text that does not parse.
            d.validUtf8 = IsValidUtf8(bytes);
            auto parsed = XMP_PLUGIN::ParseXmlDocument(bytes);
            if (const auto* error = std::get_if<XMP_PLUGIN::XmlParseError>(&parsed)) {
                d.parseError = error->describe();
                // After a parse error there is no document to ask about the mark, so the first
                // three bytes are compared directly.
                d.byteOrderMark = bytes.starts_with("\xEF\xBB\xBF");
            } else {
                const XMP_PLUGIN::XmlDocument& doc = std::get<XMP_PLUGIN::XmlDocument>(parsed);
                d.wellFormed = true;
                d.byteOrderMark = doc.byteOrderMark;
                d.rootName = doc.root().name.local;
                d.rootNamespace = doc.root().name.ns;
                // Tells whether a schema exists for this namespace and root name. An empty list of
                // violations means little while this is false, as there was no such schema to
                // check against.
                d.validated = XMP_PLUGIN::FindDocumentSchema(d.rootNamespace, d.rootName) != nullptr;
                for (const XMP_PLUGIN::DocumentFinding& f : XMP_PLUGIN::ValidateDocument(doc)) {
                    if (f.rule == XMP_PLUGIN::DocumentRule::ByteOrderMark)
                        continue; // the document rule judges it
                    d.violations.push_back(f.path + ": " + f.describe());
                }
                d.lineUpStart = DomainText(doc, "Line_Up_Start");
                d.identClockStart = DomainText(doc, "Ident_Clock_Start");
                d.totalProgrammeDuration = DomainText(doc, "Total_Programme_Duration");
            }
        }
        // Reached for documents without bytes or with errors too, so the list has an entry for
        // each document found.
        facts.documents.push_back(std::move(d));
    }
}

// The copy's metadata as the plug-in's read puts it into a packet (the same gate, the same
// import, all or none), then as the rows `read --text` shows, positions as timecodes of the
// material. The sidecar's own properties are not the file's, and are not read.
void ReadPacket(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, FileFacts& facts)
{
    SXMPMeta packet;
    try {
        // When the gate says no, the import is skipped and the packet stays empty. That is not an
        // error, and the rows below are then made from an empty packet.
        if (XMP_PLUGIN::IsSupportedAS11File(metadata))
            facts.packetProblems = XMP_PLUGIN::ImportAS11Metadata(metadata, packet);
    } catch (const XMP_Error& e) {
        // A read error says something about the medium, not about the metadata, so it is passed on
        // to the caller. Other errors of the import are recorded as a fact about the file.
        if (e.GetID() == kXMPErr_ReadError)
            throw;
        facts.packetError = e.GetErrMsg();
        return;
    } catch (const SDK::Exceptions::BaseException& e) {
        facts.packetError = e.what();
        return;
    }
    // Both a base and a start are needed for positions to be shown as timecodes. A base of 0 means
    // it was not found and gives no timeline. With base 25 and start 90000 there is one, starting
    // at 90000 / 25 = 3600 seconds, which is 01:00:00:00.
    std::optional<PacketTimeline> timeline;
    if (facts.timeline.timecodeBase && facts.timeline.startTimecode)
        timeline = PacketTimeline{TimecodeBase{facts.timeline.timecodeBase, facts.timeline.dropFrame},
                                  *facts.timeline.startTimecode};
    facts.packet = PacketRows(packet, timeline);
}

// Fills packages first, then derives the timeline and the track counts from the material package,
// and at last reads the descriptors. ReadPacket uses the timeline set here, so it has to come
// later.
void ReadTimelineAndEssence(const PartitionMetadata& metadata, FileFacts& facts)
{
    if (const Structural::Preface preface = Structural::findPreface(metadata))
        facts.mxfVersion = preface.version();
    ReadPackages(metadata, facts);

    if (const PackageFacts* package = facts.MaterialPackage()) {
        for (const TrackFacts& track : package->tracks) {
            switch (track.kind) {
            case TrackKind::Picture:
                // Counts each picture track, but edit rate and duration come from the first. Later
                // picture tracks leave the timeline as it is.
                if (++facts.essence.pictureTracks == 1) {
                    facts.timeline.editRate = track.editRate;
                    facts.timeline.duration = track.duration;
                }
                break;
            case TrackKind::Sound: ++facts.essence.soundTracks; break;
            case TrackKind::Data: ++facts.essence.dataTracks; break;
            case TrackKind::Timecode:
                // Searches until a start has been read. A timecode track with a component but no
                // readable start sets base and drop flag, and the next suitable track then
                // replaces them together with the start, so the three values come from one
                // component.
                if (!facts.timeline.startTimecode && !track.components.empty() && track.components.front().timecode) {
                    const ComponentFacts& tc = track.components.front();
                    facts.timeline.startTimecode = tc.startTimecode;
                    // A missing base becomes 0, which ReadPacket reads as unknown.
                    facts.timeline.timecodeBase = tc.roundedBase.value_or(0);
                    facts.timeline.dropFrame = tc.dropFrame.value_or(false);
                }
                break;
            default: break;
            }
        }
    }

    for (const MetadataSet* descriptor : FileDescriptors(metadata)) {
        if (descriptor->isKindOf(labels::genericPictureEssenceDescriptor)) {
            // The first picture descriptor is kept and later ones are ignored, while sound and
            // data descriptors are collected in order.
            if (!facts.essence.picture)
                facts.essence.picture = ReadPicture(*descriptor);
        } else if (descriptor->isKindOf(Keys::genericSoundEssenceDescriptor)) {
            facts.essence.sound.push_back(ReadSound(*descriptor));
        } else if (IsDataDescriptor(*descriptor)) {
            facts.essence.data.push_back(ReadData(*descriptor));
        }
    }
}

// Copies the pack's fields without judging them. The offset taken from the partition and the
// pack's own statement of its position are stored side by side, so a difference between them stays
// visible.
PartitionFacts FactsOf(const SDK::MXFIO::Partition& partition)
{
    const SDK::Packs::PartitionPack& pack = partition.partitionPack();
    PartitionFacts p;
    p.offset = partition.partitionAbsoluteOffset();
    p.kind = pack.partitionKind();
    p.status = pack.partitionStatus();
    p.kagSize = pack.kagSize();
    p.thisPartition = pack.thisPartition();
    p.previousPartition = pack.previousPartition();
    p.footerPartition = pack.footerPartition();
    p.headerByteCount = pack.headerByteCount();
    p.indexByteCount = pack.indexByteCount();
    p.indexSID = pack.indexSID();
    p.bodySID = pack.bodySID();
    p.operationalPattern = pack.operationalPattern();
    const auto& ecs = pack.essenceContainers();
    if (ecs.elementSize() == UniversalLabel::kSize)
        for (std::size_t i = 0; i < ecs.count(); ++i)
            p.essenceContainers.push_back(UniversalLabel::FromBytes(ecs.element(i)));
    return p;
}

// Gives the path as UTF-8 whatever the platform's own encoding. In C++20 u8string returns char8_t
// text, which does not convert to std::string, so it is copied over byte by byte.
std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// What the session's walk and copies say, as facts. Decodes every copy; returns the decoded
// header metadata of the copy whose values are shown.
MXF::SDK::Metadata::PartitionMetadataHandle ReadCopies(XMP_PLUGIN::MXFFileSession& session, FileFacts& facts)
{
    const XMP_PLUGIN::PartitionWalk& walk = session.WalkPartitions();
    facts.runIn = walk.runIn;
    facts.rip.present = walk.hasRIP;
    for (const auto& e : walk.ripEntries)
        facts.rip.entries.push_back({e.bodySID, e.byteOffset});
    // A walk that broke off still delivers the partitions it reached, so the error is stored next
    // to them and does not end the read.
    if (walk.broken)
        facts.partitionWalkError = walk.broken->Describe();
    // Must be done before the copies are read, because a copy finds its partition by searching
    // this list.
    for (const SDK::MXFIO::Partition* p : walk.partitions)
        facts.partitions.push_back(FactsOf(*p));

    // Runs parallel to facts.copies: both get one entry per copy, a null handle standing for a
    // copy that failed. The index in valuesCopy is used on both, so neither push may be skipped.
    std::vector<MXF::SDK::Metadata::PartitionMetadataHandle> decoded;
    for (const XMP_PLUGIN::MetadataCopy& copy : session.AllCopies()) {
        MetadataCopyFacts c;
        // Links the copy to its partition by offset. The link and the lengths are set before
        // decoding, so a copy that fails to decode still says where it lies.
        for (std::size_t i = 0; i < facts.partitions.size(); ++i)
            if (facts.partitions[i].offset == copy.partitionOffset)
                c.partition = i;
        c.metadataLength = copy.metadataLength;
        c.fillAfter = copy.fillLength;
        MXF::SDK::Metadata::PartitionMetadataHandle metadata;
        try {
            metadata = session.DecodeCopy(copy);
            MetadataCopyFacts read = ReadCopy(c.partition, *metadata);
            // The assignment below replaces c as a whole, so the two lengths have to be carried
            // over first or they would be lost.
            read.metadataLength = c.metadataLength;
            read.fillAfter = c.fillAfter;
            c = std::move(read);
        } catch (const SDK::Exceptions::BaseException& e) {
            // The decode may have worked and the reading after it failed. Dropping the handle
            // keeps such a copy from being used for values.
            metadata.reset();
            c.decoded = false;
            c.error = e.what();
        }
        // A chosen copy that did not decode is not used; valuesCopy then stays empty and the
        // searches below look for a substitute. They leave valuesCopyIsFinal alone, which marks
        // the result as second choice.
        if (copy.chosen && c.decoded) {
            facts.valuesCopy = facts.copies.size();
            facts.valuesCopyIsFinal = true;
        }
        facts.copies.push_back(std::move(c));
        decoded.push_back(metadata);
    }
    // Without a final copy the last decoded one (preferring one with AS-11 sets) is shown.
    for (std::size_t c = facts.copies.size(); !facts.valuesCopy && c-- > 0;)
        if (facts.copies[c].decoded && facts.copies[c].claims.as11)
            facts.valuesCopy = c;
    // Runs when no decoded copy claims AS-11. The test compares before it decrements, so three
    // copies are visited as 2, 1, 0, and an empty list ends at once without the unsigned index
    // wrapping into the body.
    for (std::size_t c = facts.copies.size(); !facts.valuesCopy && c-- > 0;)
        if (facts.copies[c].decoded)
            facts.valuesCopy = c;
    // A null handle tells the caller that no copy could be decoded.
    return facts.valuesCopy ? decoded[*facts.valuesCopy] : MXF::SDK::Metadata::PartitionMetadataHandle();
}

// The file package track numbers of the third and fourth sound tracks of the material package:
// the channels a stereo layout on four tracks needs silent.
std::set<std::uint32_t> ThirdAndFourthSoundTracks(const FileFacts& facts)
{
    std::set<std::uint32_t> out;
    const PackageFacts* material = facts.MaterialPackage();
    if (!material)
        return out;
    std::size_t n = 0;
    for (const TrackFacts& track : material->tracks) {
        // The order of the tests does the counting: n goes up for sound tracks alone, because the
        // first test ends the expression for others. Of five sound tracks the third and fourth
        // pass; the first two stop at n < 3 and the fifth at n > 4.
        if (track.kind != TrackKind::Sound || ++n < 3 || n > 4)
            continue;
        for (const ComponentFacts& clip : track.components) {
            if (!clip.sourceClip || !clip.sourcePackage || !clip.sourceTrack)
                continue;
            // Follows the clip to the source package with the same UID and there to the track with
            // the same ID. Clips pointing to a package that is not in this file match nothing.
            // Several clips of one source track add its number once, as the result is a set.
            for (const PackageFacts& p : facts.packages)
                if (!p.material && p.uid == *clip.sourcePackage)
                    for (const TrackFacts& t : p.tracks)
                        if (t.trackID == clip.sourceTrack && t.trackNumber)
                            out.insert(*t.trackNumber);
        }
    }
    return out;
}

// Decides by bytes 8 to 13 of the coding label alone. The version byte at index 7 lies outside
// that range, so labels that differ just there give the same answer. No picture or no coding gives
// false.
bool IsAVCCoding(const std::optional<PictureFacts>& picture)
{
    const auto& c = picture ? picture->coding : std::nullopt;
    return c && (*c)[8] == 0x04 && (*c)[9] == 0x01 && (*c)[10] == 0x02 && (*c)[11] == 0x02 && (*c)[12] == 0x01 &&
           ((*c)[13] == 0x31 || (*c)[13] == 0x32);
}

} // namespace

// Failures reach the caller in two ways. What concerns the file goes into facts.fatal, or into the
// error of a single part, with the facts gathered so far returned. A dictionary that will not
// load, or an XMP_Error that reports a read error, leaves as an exception, so callers must be
// ready for both.
FileFacts ReadFileFacts(const std::filesystem::path& path, std::string displayPath, const FactsToRead& extra)
{
    FileFacts facts;
    facts.path = std::move(displayPath);
    const std::string mediaPath = Utf8(path);
    // Opened as a reader through the session the plug-in reads with: a store under way is waited
    // out (or named) instead of being judged half written.
    std::optional<XMP_PLUGIN::MXFFileSession> session;
    // Stays false in builds without remote support, so a location is then treated as a local path.
    bool remote = false;
#if MXFXMP_HAVE_REMOTE
    remote = mxfxmp::remote::IsRemoteLocation(mediaPath);
#endif
    try {
        // Local paths are sorted out before the session opens, which gives each case its own
        // message. A remote location has no file mode to ask for and goes straight on.
        if (!remote) switch (Host_IO::GetFileMode(mediaPath)) {
        case Host_IO::FileMode::Absent: facts.fatal = "no such file"; return facts;
        case Host_IO::FileMode::IsFolder: facts.fatal = "a folder, not a file"; return facts;
        case Host_IO::FileMode::IsOther: facts.fatal = "not a plain file"; return facts;
        case Host_IO::FileMode::IsFile: break;
        }
        session.emplace(mediaPath, false);
        // Also covers what the mode check could not: a remote location, or a file that went away
        // in between.
        if (!session->IsOpen()) {
            facts.fatal = "no such file";
            return facts;
        }
    } catch (const XMP_Error& e) {
        // Passed on unchanged, so a failing medium is not reported as a fault of the file. The
        // journal step below does the same.
        if (e.GetID() == kXMPErr_ReadError)
            throw;
        facts.fatal = std::string("cannot be opened for reading: ") + e.GetErrMsg();
        return facts;
    }
    facts.opened = true;
    facts.size = session->FileSize();
    // A dictionary that cannot be loaded is the checker's fault, not the file's: it is raised.
    (void)XMP_PLUGIN::GetDictionary(XMP_PLUGIN::kDictionaryAS11);
    // An object in a store has no journal: its versions replace each other whole.
    if (!session->IsRemote()) try {
        facts.journal = ReadJournalFacts(mediaPath, session->Handle());
    } catch (const XMP_Error& e) {
        if (e.GetID() == kXMPErr_ReadError)
            throw;
        // Marked as present although it could not be read, since an absent journal would look like
        // nothing to report and the problem would be overlooked.
        facts.journal.present = true;
        facts.journal.problem = std::string("it cannot be read: ") + e.GetErrMsg();
    }
    try {
        // Has to come first: it sets valuesCopy, which the handler further down dereferences, and
        // it delivers the metadata that the next steps read.
        const auto metadata = ReadCopies(*session, facts);
        if (metadata) {
            // An inner try, so trouble in the structure of this copy is noted on the copy and the
            // essence scan below still runs. What was stored before the exception stays.
            try {
                ReadTimelineAndEssence(*metadata, facts);
                // Streams are fetched through this callback when a document turns out to need one,
                // so files without such documents cost no extra reading here. It borrows the
                // session, which outlives the call.
                ReadDocuments(*metadata, facts, [&session](std::uint32_t streamID) {
                    return XMP_PLUGIN::ReadGenericStreamText(session->Source(), session->WalkPartitions().partitions,
                                                             streamID);
                });
                if (extra.packet)
                    ReadPacket(metadata, facts);
            } catch (const SDK::Exceptions::BaseException& e) {
                facts.copies[*facts.valuesCopy].error =
                    std::string("its structural metadata cannot be followed: ") + e.what();
            }
        }
        // Depends on the picture coding and packages read above. If no copy was decoded, the scan
        // still runs, told that the coding is not AVC and given an empty set of tracks.
        if (extra.essence)
            facts.scan = ScanEssence(*session, IsAVCCoding(facts.essence.picture), ThirdAndFourthSoundTracks(facts));
    } catch (const SDK::Exceptions::BaseException& e) {
        // Facts gathered up to here are kept and opened stays true, which sets this apart from a
        // file that could not be opened.
        facts.fatal = e.what();
    } catch (const std::bad_alloc&) {
        facts.fatal = "out of memory while reading the file";
#if MXFXMP_HAVE_REMOTE
    } catch (const mxfxmp::remote::RemoteError& e) {
        // The server or the network failed: the file could not be checked, it did not fail a rule.
        facts.opened = false;
        facts.fatal = e.what();
#endif
    }
    // Taken after the handlers, so the count is recorded for reads that failed half way as well.
    facts.bytesRead = session->Stats().bytesRead;
    return facts;
}

} // namespace mxfxmp::check
