#include "check/ReadFileFacts.hpp"

#include "check/EssenceLabels.hpp"
#include "check/MetadataCopies.hpp"
#include "io/Host_IO.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11PropertyMap.hpp"
#include "mxfaccess/HostFileDataSource.hpp"
#if MXFXMP_HAVE_REMOTE
#include "remote/RemoteDataSource.hpp"
#endif
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "update/CommitStore.hpp"
#include "update/UpdateJournal.hpp"

#include <algorithm>
#include <exception>
#include <map>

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
    return ValueKind::kOpaque;
}

// The item's label: through the property map for mapped items, else by name.
std::optional<UniversalLabel> ItemLabel(const AS11ItemRule& rule)
{
    if (rule.framework == AS11Framework::Segmentation) {
        using SegKeys = SDK::Metadata::AS11::SegmentationMetadataKeys;
        if (rule.itemName == "PartNumber")
            return SegKeys::as_11_part_number;
        if (rule.itemName == "PartTotal")
            return SegKeys::as_11_part_total;
        return std::nullopt;
    }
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
    item.rule = &rule;
    const auto label = ItemLabel(rule);
    const SDK::Metadata::SimpleElement* element = set && label ? set->findElement(*label) : nullptr;
    if (!element)
        return item;
    item.present = true;
    try {
        item.value = element->valueAs(KindOf(rule.type));
    } catch (const SDK::Exceptions::BaseException& e) {
        item.error = std::to_string(element->bytes().size()) + " bytes that are no " +
                     std::string(XMP_PLUGIN::AS11ItemTypeName(rule.type)) + " (" + Describe(e) + ")";
    }
    return item;
}

std::vector<ItemFacts> ReadFramework(const MetadataSet* set, AS11Framework framework)
{
    std::vector<ItemFacts> items;
    for (const AS11ItemRule& rule : XMP_PLUGIN::GetAS11ItemRules())
        if (rule.framework == framework)
            items.push_back(ReadItem(set, rule));
    return items;
}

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

Structural::MaterialPackage FindMaterialPackage(const PartitionMetadata& metadata)
{
    const Structural::Preface preface = Structural::findPreface(metadata);
    if (!preface)
        return {};
    for (const Structural::GenericPackage& package : preface.contentStorage().packages())
        if (package.isMaterialPackage())
            return Structural::MaterialPackage(package.set());
    return {};
}

// The data definition of a track's content: its sequence's, or its lone component's.
std::optional<UniversalLabel> TrackDataDefinition(const Structural::GenericTrack& track)
{
    const Structural::StructuralComponent segment = track.segment();
    if (!segment)
        return std::nullopt;
    try {
        return segment.dataDefinition();
    } catch (const SDK::Exceptions::BaseException&) {
        return std::nullopt;
    }
}

SegmentationFacts ReadSegmentation(const PartitionMetadata& metadata)
{
    SegmentationFacts facts;
    const Structural::MaterialPackage package = FindMaterialPackage(metadata);
    if (!package)
        return facts;
    try {
        for (const Structural::GenericTrack& track : package.tracks()) {
            const auto name = track.name();
            if (!name || name->value() != u"AS_11_Segmentation")
                continue;
            facts.trackFound = true;
            facts.eventTrack = track.isEventTrack();
            facts.editRate = track.editRate();
            std::vector<Structural::StructuralComponent> components;
            const Structural::Sequence sequence = track.sequence();
            if (sequence) {
                for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i)
                    components.push_back(sequence.structuralComponent(i));
            } else if (const auto segment = track.segment()) {
                components.push_back(segment);
            }
            std::int64_t cursor = 0;
            bool cursorKnown = true;
            for (const Structural::StructuralComponent& component : components) {
                SegmentFacts seg;
                if (!component) {
                    seg.error = "a component reference that leads to no set";
                    cursorKnown = false;
                    facts.components.push_back(seg);
                    continue;
                }
                seg.segment = component.key() == Keys::dmSegment;
                try {
                    seg.duration = component.duration();
                } catch (const SDK::Exceptions::BaseException& e) {
                    seg.error = std::string("a duration that is no Length (") + e.what() + ")";
                }
                if (facts.eventTrack) {
                    seg.offset = Scalar<SDK::Types::Position>(component.set(), ULs::eventStartPosition,
                                                              ValueKind::kPosition)
                                     .value_or(0);
                } else {
                    seg.offset = cursor;
                    if (!cursorKnown && seg.error.empty())
                        seg.error = "its start is unknown: a component before it has no duration";
                    std::int64_t next = 0;
                    if (!seg.duration || __builtin_add_overflow(cursor, *seg.duration, &next))
                        cursorKnown = false;
                    else
                        cursor = next;
                }
                if (seg.segment) {
                    const MetadataSet* framework = Structural::DMSegment::From(component).dmFramework();
                    using SegKeys = SDK::Metadata::AS11::SegmentationMetadataKeys;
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
            break;
        }
    } catch (const SDK::Exceptions::BaseException& e) {
        facts.error = e.what();
    }
    return facts;
}

MetadataCopyFacts ReadCopy(std::size_t partitionIndex, const PartitionMetadata& metadata)
{
    MetadataCopyFacts copy;
    copy.partition = partitionIndex;
    copy.decoded = true;
    using CoreKeys = SDK::Metadata::AS11::CoreMetadataKeys;
    using UKDPPKeys = SDK::Metadata::AS11::UKDPPMetadataKeys;
    const MetadataSet* core = metadata.findFirst(CoreKeys::as11coreFramework);
    const MetadataSet* ukdpp = metadata.findFirst(UKDPPKeys::ukdpp_framework);
    copy.hasCore = core != nullptr;
    copy.hasUKDPP = ukdpp != nullptr;
    copy.core = ReadFramework(core, AS11Framework::Core);
    copy.ukdpp = ReadFramework(ukdpp, AS11Framework::UKDPP);
    copy.segmentation = ReadSegmentation(metadata);
    return copy;
}

const AS11ItemRule& AFDRule()
{
    for (const AS11ItemRule& rule : XMP_PLUGIN::GetAS11ItemRules())
        if (rule.framework == AS11Framework::PictureDescriptor)
            return rule;
    throw SDK::Exceptions::BaseException("the item rules have no active format row");
}

PictureFacts ReadPicture(const MetadataSet& set)
{
    PictureFacts p;
    p.setKey = set.key();
    p.coding = LabelItem(&set, labels::pictureEssenceCoding);
    p.storedWidth = U32(&set, labels::storedWidth);
    p.storedHeight = U32(&set, labels::storedHeight);
    p.sampledWidth = U32(&set, labels::sampledWidth);
    p.sampledHeight = U32(&set, labels::sampledHeight);
    p.displayWidth = U32(&set, labels::displayWidth);
    p.displayHeight = U32(&set, labels::displayHeight);
    p.frameLayout = Scalar<SDK::Types::UInt8>(&set, labels::frameLayout, ValueKind::kUInt8);
    p.sampleRate = RationalItem(&set, ULs::sampleRate);
    p.aspectRatio = RationalItem(&set, ULs::aspectRatio);
    p.activeFormat = ReadItem(&set, AFDRule());
    return p;
}

SoundFacts ReadSound(const MetadataSet& set)
{
    SoundFacts s;
    s.linkedTrackID = U32(&set, labels::linkedTrackID);
    s.channelCount = U32(&set, labels::channelCount);
    s.samplingRate = RationalItem(&set, labels::audioSamplingRate);
    s.quantizationBits = U32(&set, labels::quantizationBits);
    return s;
}

// The essence descriptors of the file package: the first source package whose descriptor (or
// whose multiple descriptor's sub-descriptors) describes picture or sound.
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
        if (descriptor->key() == Keys::multipleDescriptor) {
            for (const MetadataSet* sub : descriptor->references(ULs::subDescriptorUIDs))
                found.push_back(sub);
        } else {
            found.push_back(descriptor);
        }
        const bool essence = std::any_of(found.begin(), found.end(), [](const MetadataSet* s) {
            return s->isKindOf(labels::genericPictureEssenceDescriptor) ||
                   s->isKindOf(Keys::genericSoundEssenceDescriptor);
        });
        if (essence)
            return found;
    }
    return {};
}

void ReadTimelineAndEssence(const PartitionMetadata& metadata, FileFacts& facts)
{
    if (const Structural::Preface preface = Structural::findPreface(metadata))
        facts.mxfVersion = preface.version();

    if (const Structural::MaterialPackage package = FindMaterialPackage(metadata)) {
        for (const Structural::GenericTrack& track : package.tracks()) {
            const auto ddef = TrackDataDefinition(track);
            if (!ddef)
                continue;
            if (*ddef == DDef::picture) {
                ++facts.essence.pictureTracks;
                if (facts.essence.pictureTracks == 1) {
                    facts.timeline.editRate = track.editRate();
                    try {
                        facts.timeline.duration = track.segment().duration();
                    } catch (const SDK::Exceptions::BaseException&) {
                    }
                }
            } else if (*ddef == DDef::sound) {
                ++facts.essence.soundTracks;
            } else if (*ddef == DDef::timecode && !facts.timeline.startTimecode) {
                Structural::StructuralComponent tc = track.segment();
                if (const Structural::Sequence seq = track.sequence(); seq && seq.structuralComponentsCount() > 0)
                    tc = seq.structuralComponent(0);
                if (tc && tc.key() == Keys::timecodeComponent) {
                    facts.timeline.startTimecode =
                        Scalar<SDK::Types::Position>(tc.set(), ULs::startTimecode, ValueKind::kPosition);
                    facts.timeline.timecodeBase =
                        Scalar<SDK::Types::UInt16>(tc.set(), ULs::roundedTimecodeBase, ValueKind::kUInt16)
                            .value_or(0);
                    const auto* drop = tc->findElement(labels::dropFrame);
                    try {
                        facts.timeline.dropFrame =
                            drop && drop->valueAs(ValueKind::kBoolean).getIf<SDK::Types::Boolean>()->value();
                    } catch (const SDK::Exceptions::BaseException&) {
                    }
                }
            }
        }
    }

    for (const MetadataSet* descriptor : FileDescriptors(metadata)) {
        if (descriptor->isKindOf(labels::genericPictureEssenceDescriptor)) {
            if (!facts.essence.picture)
                facts.essence.picture = ReadPicture(*descriptor);
        } else if (descriptor->isKindOf(Keys::genericSoundEssenceDescriptor)) {
            facts.essence.sound.push_back(ReadSound(*descriptor));
        }
    }
}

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
    return p;
}

// Every partition the file's links and its random index pack lead to, ascending by offset.
std::vector<SDK::MXFIO::Partition*> FindPartitions(SDK::MXFIO::Reader& reader, FileFacts& facts)
{
    std::map<std::uint64_t, SDK::MXFIO::Partition*> found;
    try {
        for (SDK::MXFIO::Partition* p : reader.partitions())
            found.emplace(p->partitionAbsoluteOffset(), p);
    } catch (const SDK::Exceptions::BaseException& e) {
        facts.partitionWalkError = e.what();
    }
    // A broken chain still leaves the header, the footer and what the RIP lists.
    if (SDK::MXFIO::Partition* header = reader.headerPartition())
        found.emplace(header->partitionAbsoluteOffset(), header);
    try {
        if (SDK::MXFIO::Partition* footer = reader.footerPartition())
            found.emplace(footer->partitionAbsoluteOffset(), footer);
    } catch (const SDK::Exceptions::BaseException& e) {
        if (facts.partitionWalkError.empty())
            facts.partitionWalkError = e.what();
    }
    if (reader.hasRIP()) {
        for (const auto& entry : reader.rip().entries()) {
            try {
                SDK::MXFIO::Partition* p = reader.partitionAt(reader.runIn() + entry.byteOffset);
                found.emplace(p->partitionAbsoluteOffset(), p);
            } catch (const SDK::Exceptions::BaseException&) {
                // Reported by the rules: the RIP names an offset where no partition is.
            }
        }
    }
    std::vector<SDK::MXFIO::Partition*> result;
    for (const auto& [offset, p] : found)
        result.push_back(p);
    return result;
}

// The media file's handle, closed when the check is done with it.
struct MediaHandle {
    Host_IO::FileHandle handle;
    explicit MediaHandle(Host_IO::FileHandle h) : handle(h) {}
    MediaHandle(const MediaHandle&) = delete;
    MediaHandle& operator=(const MediaHandle&) = delete;
    ~MediaHandle()
    {
        if (handle == Host_IO::kInvalidFileHandle)
            return;
        try {
            Host_IO::Close(handle);
        } catch (const XMP_Error&) {
            // Nothing was written through it: a failed close loses nothing.
        }
    }
};

// Journals hold the old bytes of the metadata region, seldom more than a few megabytes; a larger
// one is reported without being read.
constexpr std::uint64_t kMaxJournalRead = std::uint64_t{64} << 20;

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The roll-back's own judgement of the interrupted store (the journal's owner, identity, and
// whether the file still holds that update's bytes); the journal it would apply, or none.
std::optional<std::string> JudgeLikeRollBack(const std::string& mediaPath, Host_IO::FileHandle handle, std::string& problem)
{
    XMP_PLUGIN::HostCommitFiles files;
    const std::unique_ptr<XMP_PLUGIN::CommitFile> media = XMP_PLUGIN::WrapHandle(handle, false);
    try {
        return XMP_PLUGIN::InterruptedStoreOf(mediaPath, *media, files);
    } catch (const XMP_Error& e) {
        problem = e.GetErrMsg();
        return std::nullopt;
    }
}

JournalFacts ReadJournal(const std::string& mediaPath, Host_IO::FileHandle mediaHandle)
{
    JournalFacts j;
    std::string problem;
    const std::optional<std::string> applied = JudgeLikeRollBack(mediaPath, mediaHandle, problem);
    std::string path = XMP_PLUGIN::JournalPathFor(mediaPath);
    if (applied && *applied != path)
        path = *applied; // a store through another name of the file
    if (Host_IO::GetFileMode(path) != Host_IO::FileMode::IsFile) {
        if (!problem.empty()) {
            j.present = true;
            j.name = std::string(XMP_PLUGIN::FileNameOf(path));
            j.problem = problem;
        }
        return j;
    }
    j.present = true;
    j.name = std::string(XMP_PLUGIN::FileNameOf(path));
    const Host_IO::FileHandle handle = Host_IO::Open(path, true);
    if (handle == Host_IO::kInvalidFileHandle) {
        j.problem = "it vanished while being read";
        return j;
    }
    struct Closer {
        Host_IO::FileHandle h;
        ~Closer() { Host_IO::Close(h); }
    } closer{handle};
    j.size = static_cast<std::uint64_t>(Host_IO::Length(handle));
    if (j.size > kMaxJournalRead)
        return j;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(j.size));
    std::size_t got = 0;
    Host_IO::Seek(handle, 0, SeekMode::FromStart);
    while (got < bytes.size()) {
        const std::uint32_t n = Host_IO::Read(handle, bytes.data() + got,
                                              static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - got, Host_IO::kMaxRequest)));
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    try {
        const XMP_PLUGIN::UpdateJournal journal = XMP_PLUGIN::DecodeJournal(bytes);
        const std::string_view media = XMP_PLUGIN::FileNameOf(mediaPath);
        if (path == XMP_PLUGIN::JournalPathFor(mediaPath) && journal.mediaName != media)
            j.problem = "it belongs to " + journal.mediaName;
        else
            j.ranges = journal.ranges.size();
    } catch (const XMP_PLUGIN::JournalRefused& e) {
        j.problem = e.what();
    }
    if (j.problem.empty())
        j.problem = problem;
    return j;
}

} // namespace

DictionaryHandle LoadCheckDictionary(const std::filesystem::path& dictionaryFile)
{
    DictionaryHandle dictionary(new SDK::MetaMetadata::Dictionary());
    SDK::MetaMetadata::Loading::BinaryLoader().load(dictionaryFile, *dictionary);
    return dictionary;
}

FileFacts ReadFileFacts(const std::filesystem::path& path, std::string displayPath, const DictionaryHandle& dictionary)
{
    FileFacts facts;
    facts.path = std::move(displayPath);
    const std::string mediaPath = Utf8(path);
    // Opened as a reader through Host_IO: a store under way is waited out (or named) instead of
    // being judged half written.
    std::optional<MediaHandle> media;
    std::unique_ptr<SDK::DataIO::DataSource> source;
#if MXFXMP_HAVE_REMOTE
    if (mxfxmp::remote::IsRemoteLocation(mediaPath)) {
        try {
            source = std::make_unique<mxfxmp::remote::RemoteDataSource>(mxfxmp::remote::ParseRemoteLocation(mediaPath));
        } catch (const std::exception& e) {
            facts.fatal = std::string("cannot be read: ") + e.what();
            return facts;
        }
    }
#endif
    if (!source) try {
        switch (Host_IO::GetFileMode(mediaPath)) {
        case Host_IO::FileMode::Absent: facts.fatal = "no such file"; return facts;
        case Host_IO::FileMode::IsFolder: facts.fatal = "a folder, not a file"; return facts;
        case Host_IO::FileMode::IsOther: facts.fatal = "not a plain file"; return facts;
        case Host_IO::FileMode::IsFile: break;
        }
        media.emplace(Host_IO::OpenMedia(mediaPath, true));
        if (media->handle == Host_IO::kInvalidFileHandle) {
            facts.fatal = "no such file";
            return facts;
        }
        source = std::make_unique<XMP_PLUGIN::HostFileDataSource>(media->handle,
                                                                   static_cast<std::uint64_t>(Host_IO::Length(media->handle)));
    } catch (const XMP_Error& e) {
        facts.fatal = std::string("cannot be opened for reading: ") + e.GetErrMsg();
        return facts;
    }
    facts.opened = true;
    facts.size = source->size();
    // An object in a store has no journal: its versions replace each other whole.
    if (media) try {
        facts.journal = ReadJournal(mediaPath, media->handle);
    } catch (const XMP_Error& e) {
        facts.journal.present = true;
        facts.journal.problem = std::string("it cannot be read: ") + e.GetErrMsg();
    }
    try {
        SDK::MXFIO::Reader2 reader(*source, dictionary, 65536);
        if (!reader.headerPartition()) {
            facts.fatal = "not an MXF file: no header partition pack in its first 64 KiB";
            facts.bytesRead = source->bytesRead();
            return facts;
        }
        reader.loadRIP();
        if (reader.hasRIP())
            for (const auto& e : reader.rip().entries())
                facts.rip.entries.push_back({e.bodySID, e.byteOffset});
        facts.rip.present = reader.hasRIP();

        facts.runIn = reader.runIn();
        const std::vector<SDK::MXFIO::Partition*> partitions = FindPartitions(reader, facts);
        const SDK::MXFIO::Partition* finalPartition = FinalMetadataPartition(partitions);
        std::vector<SDK::MXFIO::PartitionMetadataHandle> decoded(partitions.size());
        for (std::size_t i = 0; i < partitions.size(); ++i) {
            SDK::MXFIO::Partition& partition = *partitions[i];
            facts.partitions.push_back(FactsOf(partition));
            if (!partition.hasHeaderMetadata())
                continue;
            MetadataCopyFacts copy;
            try {
                decoded[i] = DecodeMetadataCopy(*source, partition, dictionary);
                copy = ReadCopy(i, *decoded[i]);
            } catch (const SDK::Exceptions::BaseException& e) {
                decoded[i] = {};
                copy = MetadataCopyFacts{};
                copy.partition = i;
                copy.error = e.what();
            }
            if (&partition == finalPartition && copy.decoded) {
                facts.valuesCopy = facts.copies.size();
                facts.valuesCopyIsFinal = true;
            }
            facts.copies.push_back(std::move(copy));
        }
        // Without a final copy the last decoded one (preferring one with AS-11 sets) is shown.
        for (std::size_t c = facts.copies.size(); !facts.valuesCopy && c-- > 0;)
            if (facts.copies[c].decoded && facts.copies[c].hasCore)
                facts.valuesCopy = c;
        for (std::size_t c = facts.copies.size(); !facts.valuesCopy && c-- > 0;)
            if (facts.copies[c].decoded)
                facts.valuesCopy = c;
        if (facts.valuesCopy) {
            MetadataCopyFacts& copy = facts.copies[*facts.valuesCopy];
            try {
                ReadTimelineAndEssence(*decoded[copy.partition], facts);
            } catch (const SDK::Exceptions::BaseException& e) {
                copy.error = std::string("its structural metadata cannot be followed: ") + e.what();
            }
        }
    } catch (const SDK::Exceptions::BaseException& e) {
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
    facts.bytesRead = source->bytesRead();
    return facts;
}

} // namespace mxfxmp::check
