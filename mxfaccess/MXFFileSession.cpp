#include "mxfaccess/MXFFileSession.hpp"

#include "io/ReadFailure.hpp"
#include "mapping/AS11Import.hpp"
#include "mxfaccess/AS11Presence.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "mxfaccess/MetadataCopyRule.hpp"
#include "mxfaccess/PluginStats.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"
#include "sdk/mxf/Exceptions/DecodeException.hpp"
#include "sdk/mxf/Metadata/HeaderMetadataExtent.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#if MXFXMP_HAVE_REMOTE
#include "remote/RemoteDataSource.hpp"
#include "remote/RemoteLocation.hpp"
#endif

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace XMP_PLUGIN {

namespace SDK = MXF::SDK;
using SDK::Exceptions::DecodeException;

namespace {

std::string Hex16(std::uint16_t v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", v);
    return text;
}

MXFLoadError FromDecode(const DecodeException& e)
{
    return MXFLoadError{e.message(), e.offset(), e.set(), e.itemTag()};
}

// None when nothing is at the path any more; a file system that fails to say raises.
std::optional<std::filesystem::file_time_type> ModificationTime(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (!ec) return time;
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return std::nullopt;
    throw XMP_Error(kXMPErr_ReadError, "the file's modification time cannot be read: " + ec.message());
}

bool IsRemotePath(const std::string& path)
{
    std::string start = path.substr(0, 8);
    for (char& c : start)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return start.rfind("s3://", 0) == 0 || start.rfind("http://", 0) == 0 || start.rfind("https://", 0) == 0;
}

#if MXFXMP_HAVE_REMOTE
// The first answer of a remote file: the one the format check fetched a moment ago, or a new one.
std::unique_ptr<SDK::DataIO::DataSource> OpenRemote(const std::string& path)
{
    using namespace mxfxmp::remote;
    try {
        const RemoteLocation location = ParseRemoteLocation(path);
        if (auto first = TakeFirstAnswer(location))
            return std::make_unique<RemoteDataSource>(location, std::move(*first));
        return std::make_unique<RemoteDataSource>(location);
    } catch (const RemoteError& e) {
        throw XMP_Error(kXMPErr_ExternalFailure, std::string(e.what()));
    } catch (const std::invalid_argument& e) {
        throw XMP_Error(kXMPErr_BadParam, std::string(e.what()));
    }
}

// What the session reads of a remote file goes through this: a range the store or the network
// would not give is the one read failure (code 114), as for a local file. A RemoteError is a
// std::exception, which the answers that stand for damage would otherwise take in.
class RemoteReads final : public SDK::DataIO::DataSource {
public:
    explicit RemoteReads(SDK::DataIO::DataSource& remote) : remote_(remote) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override
    {
        const std::uint64_t at = remote_.absoluteOffset();
        try {
            return remote_.read(buffer, size);
        } catch (const mxfxmp::remote::RemoteError& e) {
            throw Host_IO::ReadFailure(e.what(), at);
        }
    }
    void seek(std::uint64_t absoluteOffset) override { remote_.seek(absoluteOffset); }
    std::uint64_t absoluteOffset() const override { return remote_.absoluteOffset(); }
    std::uint64_t size() const override { return remote_.size(); }
    std::uint64_t bytesRead() const override { return remote_.bytesRead(); }

private:
    SDK::DataIO::DataSource& remote_;
};
#endif

} // namespace

std::string MXFLoadError::Describe() const
{
    std::string text = cause;
    if (!set.empty() || itemTag) {
        text += " (in";
        if (!set.empty()) text += " set " + set;
        if (itemTag) text += std::string(set.empty() ? "" : ",") + " item " + Hex16(*itemTag);
        text += ")";
    }
    return text;
}

const char* PartitionKindName(std::uint8_t kind)
{
    switch (kind) {
    case SDK::Packs::kHeaderPartition: return "header";
    case SDK::Packs::kBodyPartition: return "body";
    case SDK::Packs::kFooterPartition: return "footer";
    default: return "partition";
    }
}

std::filesystem::path MediaFileSystemPath(const std::string& mediaPath)
{
#ifdef _WIN32
    return std::filesystem::path(orvcore::utility::ConvertUTF8ToUTF16(mediaPath));
#else
    // A POSIX path is bytes: a name that is not UTF-8 names its file like any other.
    return std::filesystem::path(mediaPath);
#endif
}

MXFFileSession::MXFFileSession(std::string mediaPath, bool forUpdate) : path_(std::move(mediaPath)), forUpdate_(forUpdate)
{
    if (path_.empty()) return;
    if (IsRemotePath(path_)) {
        remoteLocation_ = true;
#if MXFXMP_HAVE_REMOTE
        remote_ = OpenRemote(path_);
        ++stats_.opens;
        stats::CountOpen();
        size_ = remote_->size();
        return;
#else
        throw XMP_Error(kXMPErr_BadParam, "remote files (s3://, http://, https://) are not supported in this build");
#endif
    }
    // OpenMedia tells another process's hold apart from a plain failure and waits out a store
    // under way; the handle, and with it the lock, is the session's until it ends.
    handle_ = Host_IO::OpenMedia(path_, !forUpdate_);
    if (handle_ == Host_IO::kInvalidFileHandle) return;
    ++stats_.opens;
    stats::CountOpen();
    try {
        size_ = static_cast<std::uint64_t>(Host_IO::Length(handle_));
        modified_ = ModificationTime(MediaFileSystemPath(path_));
        source_ = std::make_unique<HostFileDataSource>(handle_, size_);
    } catch (...) {
        Close();
        throw;
    }
}

MXFFileSession::~MXFFileSession()
{
    stats::CountBytesRead(Stats().bytesRead);
    Close();
    stats::Flush();
}

void MXFFileSession::Close() noexcept
{
    reader_.reset();
    source_.reset();
    remoteReads_.reset();
    remote_.reset();
    if (handle_ != Host_IO::kInvalidFileHandle) {
        try {
            Host_IO::Close(handle_);
        } catch (...) {
            // Kept: a store syncs the file before it reports anything written, and a reader
            // loses nothing, so a failing close has nothing left to tell.
        }
        handle_ = Host_IO::kInvalidFileHandle;
    }
}

MXFFileSession::Statistics MXFFileSession::Stats() const
{
    Statistics s = stats_;
    s.bytesRead = bytesReadBefore_ + (source_ ? source_->bytesRead() : 0) + (remote_ ? remote_->bytesRead() : 0);
    return s;
}

SDK::DataIO::DataSource& MXFFileSession::Source()
{
#if MXFXMP_HAVE_REMOTE
    if (remoteLocation_ && !remote_) {
        remote_ = OpenRemote(path_);
        size_ = remote_->size();
    }
    if (remote_) {
        if (!remoteReads_) remoteReads_ = std::make_unique<RemoteReads>(*remote_);
        return *remoteReads_;
    }
#endif
    if (!source_ && reopenFailure_) std::rethrow_exception(reopenFailure_);
    if (!source_) throw XMP_Error(kXMPErr_InternalFailure, "the media file is not open");
    return *source_;
}

void MXFFileSession::EnsureReader(const SDK::Metadata::DictionaryHandle& dictionary)
{
    if (!reader_) reader_ = std::make_unique<SDK::MXFIO::Reader2>(Source(), dictionary, 65536);
}

SDK::MXFIO::Reader2& MXFFileSession::Reader()
{
    if (!reader_) EnsureReader(SharedDictionary());
    return *reader_;
}

bool MXFFileSession::HasAS11Framework()
{
    if (!hasAS11_) hasAS11_ = IsOpen() && ScanForAS11Framework(Source());
    return *hasAS11_;
}

std::uint64_t MXFFileSession::RegionLimit(std::uint64_t partitionOffset, const char** what)
{
    *what = "end of the file";
    std::uint64_t limit = size_;
    for (const auto& [offset, name] : boundaries_) {
        if (offset > partitionOffset && offset < limit) {
            limit = offset;
            *what = name;
        }
    }
    return limit;
}

MetadataCopy MXFFileSession::DescribeCopy(const SDK::MXFIO::Partition& partition)
{
    const auto& pack = partition.partitionPack();
    MetadataCopy copy;
    copy.partitionOffset = partition.partitionAbsoluteOffset();
    copy.partitionKind = pack.partitionKind();
    copy.partitionStatus = pack.partitionStatus();
    copy.final = HoldsFinalMetadataCopy(partition);
    copy.metadataOffset = partition.metadataAbsoluteOffset();
    copy.headerByteCount = pack.headerByteCount();
    const char* limitName = nullptr;
    copy.regionLimit = RegionLimit(copy.partitionOffset, &limitName);
    const std::string where = std::string("the ") + PartitionKindName(copy.partitionKind) + " partition at offset " +
                              std::to_string(copy.partitionOffset);
    if (copy.metadataOffset >= copy.regionLimit)
        throw DecodeException(where + " has its header metadata at or past the " + limitName + " at offset " +
                                  std::to_string(copy.regionLimit),
                              copy.metadataOffset);
    std::uint64_t length = copy.headerByteCount;
    if (length > copy.regionLimit - copy.metadataOffset) {
        // Trusted only as far as the partition walk proves: the rest belongs to what follows.
        length = copy.regionLimit - copy.metadataOffset;
        copy.fault = MXFLoadError{where + " claims " + std::to_string(copy.headerByteCount) +
                                      " bytes of header metadata, which reach past the " + limitName + " at offset " +
                                      std::to_string(copy.regionLimit),
                                  copy.metadataOffset,
                                  {},
                                  std::nullopt};
    }
#if MXFXMP_HAVE_REMOTE
    if (auto* remote = dynamic_cast<mxfxmp::remote::RemoteDataSource*>(remote_.get()))
        remote->ExpectMetadata(copy.metadataOffset, length);
#endif
    const auto extent = SDK::Metadata::MeasureHeaderMetadata(Source(), copy.metadataOffset, length);
    copy.metadataLength = extent.metadataLength;
    if (extent.fillLength != 0 && extent.fillInsideRegion) {
        copy.fillLength = extent.fillLength;
        copy.fillBerWidth = extent.fillBerWidth;
    }
    return copy;
}

SDK::Metadata::PartitionMetadataHandle MXFFileSession::Decode(const MetadataCopy& copy,
                                                              const SDK::Metadata::DictionaryHandle& dictionary)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(copy.metadataLength));
    Source().seek(copy.metadataOffset);
    Source().readExact(bytes);
    ++stats_.metadataParses;
    stats::CountMetadataParse();
    try {
        return SDK::Metadata::PartitionMetadata::Parse(bytes, dictionary);
    } catch (const DecodeException& e) {
        const std::uint64_t at = copy.metadataOffset + e.offset().value_or(0);
        throw DecodeException(e.message(), at, e.set(), e.itemTag());
    } catch (const SDK::Exceptions::BaseException& e) {
        throw DecodeException(e.message(), copy.metadataOffset);
    }
}

void MXFFileSession::Load()
{
    if (loaded_) return;
    try {
        LoadOnce();
    } catch (...) {
        // A read failure (or anything else the load does not take for damage) answers no
        // question: the next one meets the same failure instead of a half-made answer.
        ForgetLoadedMetadata();
        throw;
    }
}

void MXFFileSession::LoadOnce()
{
    loaded_ = true;
    presence_ = AS11Presence::Absent;
    if (!IsOpen() || !HasAS11Framework()) return;

    const auto damaged = [this](MXFLoadError error) {
        presence_ = AS11Presence::Damaged;
        damage_ = std::move(error);
    };
    SDK::Metadata::DictionaryHandle dictionary;
    try {
        dictionary = AS11Dictionary();
    } catch (const std::exception& e) {
        // A dictionary file that is there but malformed (BaseException) or missing; one that
        // cannot be read raises the read failure, which is not a std::exception and passes.
        damaged({std::string("the AS-11 dictionary cannot be loaded: ") + e.what(), std::nullopt, {}, std::nullopt});
        return;
    }
    try {
        EnsureReader(dictionary);
        SDK::MXFIO::Reader2& reader = *reader_;
        if (!reader.headerPartition()) {
            damaged({"the file does not start with a header partition pack", std::uint64_t{0}, {}, std::nullopt});
            return;
        }
        // Reads and updates follow one rule on every file: without a footer, a file was cut short
        // or is still being written, and neither its metadata nor its layout can be trusted.
        if (!reader.footerPartition()) {
            damaged({"the file has no footer partition: it was cut short or is still being written", size_, {},
                     std::nullopt});
            return;
        }
        Walk();
        if (walk_->broken) {
            damaged(*walk_->broken);
            return;
        }
        const std::vector<SDK::MXFIO::Partition*>& partitions = walk_->chain;
        partitions_.clear();
        for (SDK::MXFIO::Partition* p : partitions)
            partitions_.emplace(p->partitionAbsoluteOffset(), p);

        const SDK::MXFIO::Partition* chosen = SelectFinalMetadataCopy(partitions);
        if (!chosen) {
            damaged({"no partition holds closed, complete header metadata", std::nullopt, {}, std::nullopt});
            return;
        }
        MetadataCopy copy = DescribeCopy(*chosen);
        copy.chosen = true;
        metadata_ = Decode(copy, dictionary);
        chosen_ = copy;
        chosenPartition_ = chosen;
        presence_ = IsSupportedAS11File(metadata_) ? AS11Presence::Usable : AS11Presence::Unsupported;
    } catch (const DecodeException& e) {
        metadata_.reset();
        damaged(FromDecode(e));
#if MXFXMP_HAVE_REMOTE
    } catch (const mxfxmp::remote::RemoteError& e) {
        // The network or the server failed, not the file: an error, never "damaged metadata".
        metadata_.reset();
        loaded_ = false;
        throw XMP_Error(kXMPErr_ReadError, std::string(e.what()));
#endif
    } catch (const std::exception& e) {
        // Bytes that were read and do not hold usable metadata: the SDK's BaseException, and the
        // allocation or range failures lengths from the file can cause. The source's read
        // failures are XMP_Error and leave Load.
        metadata_.reset();
        damaged({e.what(), std::nullopt, {}, std::nullopt});
    }
}

AS11Presence MXFFileSession::AS11()
{
    Load();
    return presence_;
}

const std::optional<MXFLoadError>& MXFFileSession::Damage()
{
    Load();
    return damage_;
}

SDK::Metadata::PartitionMetadataHandle MXFFileSession::HeaderMetadata()
{
    Load();
    return metadata_;
}

const MetadataCopy* MXFFileSession::ChosenCopy()
{
    Load();
    return chosen_ ? &*chosen_ : nullptr;
}

const PartitionMap& MXFFileSession::Partitions()
{
    Load();
    return partitions_;
}

const std::vector<MetadataCopy>& MXFFileSession::FinalCopies()
{
    Load();
    if (finalCopies_) return *finalCopies_;
    // Kept only once every copy is measured: a read failure half-way leaves no short list.
    std::vector<MetadataCopy> copies;
    for (const auto& [offset, partition] : partitions_) {
        if (!HoldsFinalMetadataCopy(*partition)) continue;
        if (chosen_ && offset == chosen_->partitionOffset) {
            copies.push_back(*chosen_);
            continue;
        }
        try {
            copies.push_back(DescribeCopy(*partition));
        } catch (const DecodeException& e) {
            MetadataCopy faulty;
            faulty.partitionOffset = offset;
            faulty.partitionKind = partition->partitionPack().partitionKind();
            faulty.partitionStatus = partition->partitionPack().partitionStatus();
            faulty.final = true;
            faulty.metadataOffset = partition->metadataAbsoluteOffset();
            faulty.headerByteCount = partition->partitionPack().headerByteCount();
            faulty.fault = FromDecode(e);
            copies.push_back(std::move(faulty));
        }
    }
    finalCopies_ = std::move(copies);
    return *finalCopies_;
}

SDK::Metadata::DictionaryHandle MXFFileSession::AS11Dictionary()
{
    return GetDictionary(kDictionaryAS11);
}

void MXFFileSession::Walk()
{
    if (walk_) return;
    PartitionWalk walk;
    SDK::MXFIO::Reader2& reader = *reader_;
    std::map<std::uint64_t, SDK::MXFIO::Partition*> found;
    try {
        walk.chain = reader.partitions();
    } catch (const DecodeException& e) {
        walk.broken = FromDecode(e);
    } catch (const SDK::Exceptions::BaseException& e) {
        walk.broken = MXFLoadError{e.what(), std::nullopt, {}, std::nullopt};
    }
    for (SDK::MXFIO::Partition* p : walk.chain)
        found.emplace(p->partitionAbsoluteOffset(), p);
    // A broken chain still leaves the header, the footer and what the RIP lists.
    if (SDK::MXFIO::Partition* header = reader.headerPartition())
        found.emplace(header->partitionAbsoluteOffset(), header);
    try {
        if (SDK::MXFIO::Partition* footer = reader.footerPartition())
            found.emplace(footer->partitionAbsoluteOffset(), footer);
    } catch (const SDK::Exceptions::BaseException& e) {
        if (!walk.broken) walk.broken = MXFLoadError{e.what(), std::nullopt, {}, std::nullopt};
    }
    walk.runIn = reader.runIn();
    boundaries_.clear();
    if (reader.loadRIP()) {
        const auto& rip = reader.rip();
        walk.hasRIP = true;
        walk.ripEntries = rip.entries();
        for (const auto& entry : rip.entries()) {
            boundaries_.emplace_back(walk.runIn + entry.byteOffset, "partition pack");
            try {
                SDK::MXFIO::Partition* p = reader.partitionAt(walk.runIn + entry.byteOffset);
                found.emplace(p->partitionAbsoluteOffset(), p);
            } catch (const SDK::Exceptions::BaseException&) {
                // A RIP entry where no partition starts: the checker names it.
            }
        }
        boundaries_.emplace_back(size_ - rip.serializedSize(), "random index pack");
    }
    for (const auto& [offset, p] : found) {
        walk.partitions.push_back(p);
        boundaries_.emplace_back(offset, "partition pack");
    }
    walk_ = std::move(walk);
}

const PartitionWalk& MXFFileSession::WalkPartitions()
{
    if (walk_) return *walk_;
    EnsureReader(AS11Dictionary());
    if (!reader_->headerPartition())
        throw DecodeException("not an MXF file: no header partition pack in its first 64 KiB", std::uint64_t{0});
    Walk();
    return *walk_;
}

const std::vector<MetadataCopy>& MXFFileSession::AllCopies()
{
    if (allCopies_) return *allCopies_;
    const PartitionWalk& walk = WalkPartitions();
    std::vector<MetadataCopy> copies;
    for (const SDK::MXFIO::Partition* partition : walk.partitions) {
        if (!partition->hasHeaderMetadata()) continue;
        try {
            copies.push_back(DescribeCopy(*partition));
        } catch (const DecodeException& e) {
            MetadataCopy faulty;
            const auto& pack = partition->partitionPack();
            faulty.partitionOffset = partition->partitionAbsoluteOffset();
            faulty.partitionKind = pack.partitionKind();
            faulty.partitionStatus = pack.partitionStatus();
            faulty.final = HoldsFinalMetadataCopy(*partition);
            faulty.metadataOffset = partition->metadataAbsoluteOffset();
            faulty.headerByteCount = pack.headerByteCount();
            faulty.fault = FromDecode(e);
            copies.push_back(std::move(faulty));
        }
    }
    const std::vector<SDK::MXFIO::Partition*> withMetadata = [&] {
        std::vector<SDK::MXFIO::Partition*> list;
        for (SDK::MXFIO::Partition* p : walk.partitions)
            if (p->hasHeaderMetadata()) list.push_back(p);
        return list;
    }();
    if (const SDK::MXFIO::Partition* chosen = SelectFinalMetadataCopy(withMetadata))
        for (MetadataCopy& copy : copies)
            copy.chosen = copy.partitionOffset == chosen->partitionAbsoluteOffset();
    allCopies_ = std::move(copies);
    return *allCopies_;
}

SDK::Metadata::PartitionMetadataHandle MXFFileSession::DecodeCopy(const MetadataCopy& copy)
{
    if (copy.fault && copy.metadataLength == 0)
        throw DecodeException(copy.fault->cause, copy.fault->offset, copy.fault->set, copy.fault->itemTag);
    return Decode(copy, AS11Dictionary());
}

SDK::Metadata::PartitionMetadataHandle MXFFileSession::IdentifierMetadata()
{
    if (identifierMetadataTried_) return identifierMetadata_;
    if (!IsOpen() || !SharedDictionary()) return {};
    Load();
    try {
        // The copy decoded for AS-11 names the same material package: no second decode.
        if (metadata_) {
            identifierMetadata_ = metadata_;
        } else {
            EnsureReader(SharedDictionary());
            const SDK::MXFIO::Partition* header = reader_->headerPartition();
            if (header && header->hasHeaderMetadata())
                identifierMetadata_ = Decode(DescribeCopy(*header), SharedDictionary());
        }
    } catch (const std::exception&) {
        // A header partition or metadata that was read and cannot be decoded gives no
        // identifier, as for a file without one; read failures (XMP_Error) pass.
        identifierMetadata_.reset();
    }
    identifierMetadataTried_ = true;
    return identifierMetadata_;
}

void MXFFileSession::VerifyUnchanged()
{
    const auto changed = [](const std::string& what) {
        return XMP_Error(kXMPErr_ExternalFailure, "the file changed since it was read (" + what + "); nothing was written");
    };
    if (!IsOpen()) throw XMP_Error(kXMPErr_InternalFailure, "the media file is not open");
    // A remote object is proven unchanged by its version: every read asked for it, and the store
    // checks it again right before the new object takes its place.
    if (remote_) return;
    if (!source_) (void)Source(); // raises why the file could not be measured again
    const auto length = static_cast<std::uint64_t>(Host_IO::Length(handle_));
    if (length != size_)
        throw changed("its size is " + std::to_string(length) + " bytes, was " + std::to_string(size_));
    if (modified_ && ModificationTime(MediaFileSystemPath(path_)) != modified_) throw changed("its modification time");
    std::vector<std::uint8_t> bytes;
    for (const auto& fetch : source_->fetches()) {
        bytes.resize(static_cast<std::size_t>(fetch.length));
        const std::size_t got = source_->readUncached(fetch.offset, bytes);
        if (got != fetch.length || HostFileDataSource::Checksum(bytes) != fetch.checksum)
            throw changed("the bytes at offset " + std::to_string(fetch.offset));
    }
}

void MXFFileSession::ForgetLoadedMetadata()
{
    loaded_ = false;
    presence_ = AS11Presence::Absent;
    damage_.reset();
    metadata_.reset();
    chosen_.reset();
    chosenPartition_ = nullptr;
    finalCopies_.reset();
    partitions_.clear();
    boundaries_.clear();
    walk_.reset();
    allCopies_.reset();
    identifierMetadata_.reset();
    identifierMetadataTried_ = false;
}

void MXFFileSession::AfterWrite() noexcept
{
    ForgetLoadedMetadata();
    hasAS11_.reset();
    reader_.reset();
    if (source_) bytesReadBefore_ += source_->bytesRead();
#if MXFXMP_HAVE_REMOTE
    if (remoteLocation_) {
        // The object is a new one: read afresh, when something asks.
        if (remote_) bytesReadBefore_ += remote_->bytesRead();
        remoteReads_.reset();
        remote_.reset();
        return;
    }
#endif
    source_.reset();
    if (!IsOpen()) return;
    try {
        size_ = static_cast<std::uint64_t>(Host_IO::Length(handle_));
        modified_ = ModificationTime(MediaFileSystemPath(path_));
        source_ = std::make_unique<HostFileDataSource>(handle_, size_);
    } catch (...) {
        // The write stands whatever happens now: a file that cannot be measured again fails the
        // next question about it, not the store that is done.
        reopenFailure_ = std::current_exception();
    }
}

} // namespace XMP_PLUGIN
