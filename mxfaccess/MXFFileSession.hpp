#pragma once
// The one load of an MXF file: a handler instance opens its media file once, through Host_IO (so
// the file is held exclusively for an update and shared for a read), and every question about the
// file and every write of the instance goes through that one handle. The partitions are walked
// with bounded reads, "the" header metadata is picked by the rule of MetadataCopyRule.hpp, its
// region is bounded by what the walk proves, and it is decoded once, KLV by KLV, stepping over
// fill. Each answer is worked out on first request and kept.

#include "io/Host_IO.hpp"
#include "mxfaccess/HostFileDataSource.hpp"
#include "mxfaccess/Partitions.hpp"
#include "sdk/mxf/Packs/RandomIndexPack.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/DataIO/DataSource.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// Why a file's metadata cannot be used: what is wrong, where in the file, and in which set and
// item when the fault lies inside one.
struct MXFLoadError {
    std::string cause;
    std::optional<std::uint64_t> offset;
    std::string set;                      // the set's key, dotted
    std::optional<std::uint16_t> itemTag; // local tag of the item

    // "cause (in set K, item 0xTTTT)"; the offset is given apart, as report lines want it.
    std::string Describe() const;
};

// One copy of the header metadata, as the partition walk and the KLV walk of its region found it.
struct MetadataCopy {
    std::uint64_t partitionOffset = 0;
    std::uint8_t partitionKind = 0;    // 2 header, 3 body, 4 footer
    std::uint8_t partitionStatus = 0;  // 1 to 4, as in the pack key
    bool final = false;                // closed and complete
    bool chosen = false;               // the copy the rule picked
    std::uint64_t metadataOffset = 0;  // first byte of the primer pack
    std::uint64_t headerByteCount = 0; // as the pack says
    std::uint64_t regionLimit = 0;     // the next partition pack, the RIP or the end of the file
    std::uint64_t metadataLength = 0;  // primer, sets and any fill between them
    std::uint64_t fillLength = 0;      // whole fill item after the last set, inside HeaderByteCount
    std::uint8_t fillBerWidth = 0;     // its length field; 0 without fill
    std::optional<MXFLoadError> fault; // why this region cannot be rewritten safely
};

// The partitions of a file as its links, its footer and its random index pack lead to them,
// whatever breaks on the way: what a report on a damaged file needs.
struct PartitionWalk {
    // The PreviousPartition chain from the last partition back to the header, ascending by offset
    // (as far as it got when it broke).
    std::vector<MXF::SDK::MXFIO::Partition*> chain;
    // The chain, the header, the footer and every partition the random index pack lists.
    std::vector<MXF::SDK::MXFIO::Partition*> partitions;
    std::optional<MXFLoadError> broken; // why the chain broke, or a footer that cannot be found
    bool hasRIP = false;
    std::vector<MXF::SDK::Packs::RandomIndexPack::Entry> ripEntries; // offsets relative to the header pack
    std::uint64_t runIn = 0; // bytes before the header partition pack
};

enum class AS11Presence : std::uint8_t {
    Absent,      // no AS-11 framework set in the first 2 MiB (or no file at the path)
    Unsupported, // AS-11, with a shim or version this plug-in does not maintain
    Usable,      // read on reads, maintained on updates
    Damaged,     // AS-11 framework sets are there but the metadata cannot be used (Damage() says why)
};

// "header", "body" or "footer" (or "partition" for a kind byte out of range).
const char* PartitionKindName(std::uint8_t kind);

class MXFFileSession {
public:
    // Opens the file: read-write and held exclusively when `forUpdate`, shared for reading
    // otherwise. Nothing at the path gives a session that is not open and answers as for a file
    // without metadata; Host_IO's failures (no permission, held by another writer) are raised.
    // A remote location (s3://, http://, https://; see remote/) is read through ranged requests
    // instead: nothing there raises, as does every failure of the store or the server.
    // A read failure of the file (code kXMPErr_ReadError, io/ReadFailure.hpp) is raised by every
    // question it stops, and by every later one: never an answer such as "no AS-11 metadata".
    MXFFileSession(std::string mediaPath, bool forUpdate);
    ~MXFFileSession();
    MXFFileSession(const MXFFileSession&) = delete;
    MXFFileSession& operator=(const MXFFileSession&) = delete;

    bool IsOpen() const noexcept { return handle_ != Host_IO::kInvalidFileHandle || remoteLocation_; }
    // The media file is an object or a URL: no handle, no journal; stores go through the store.
    bool IsRemote() const noexcept { return remoteLocation_; }
    bool ForUpdate() const noexcept { return forUpdate_; }
    const std::string& MediaPath() const noexcept { return path_; }
    Host_IO::FileHandle Handle() const noexcept { return handle_; }
    // The file's length as loaded.
    std::uint64_t FileSize() const noexcept { return size_; }

    // An AS-11 core or UK DPP framework set starts in the first 2 MiB (keys only, no dictionary).
    bool HasAS11Framework();
    // The header metadata the material identifier is read from: the copy decoded for AS-11 when
    // there is one (its material package is the file's, wherever the copy lies), otherwise the
    // header partition's, decoded with the shared dictionary. Empty when there is none, the shared
    // dictionary is not loaded, or it cannot be decoded.
    MXF::SDK::Metadata::PartitionMetadataHandle IdentifierMetadata();

    // The AS-11 load: presence scan, partition walk, the rule, the decode, the support check.
    AS11Presence AS11();
    // Why AS11() is Damaged.
    const std::optional<MXFLoadError>& Damage();
    // The final copy's decoded header metadata: set when AS11() is Usable or Unsupported.
    MXF::SDK::Metadata::PartitionMetadataHandle HeaderMetadata();
    // The copy the rule picked; null when AS11() is Absent or there was none.
    const MetadataCopy* ChosenCopy();
    // Every final copy of the header metadata in file order, the chosen one included; each
    // region is measured (keys and lengths only) on the first request.
    const std::vector<MetadataCopy>& FinalCopies();
    // Every partition by offset (after AS11() found the file's partitions).
    const PartitionMap& Partitions();

    // The partition walk of any MXF file, AS-11 or not, with the AS-11 dictionary. Throws
    // DecodeException for a file that does not start with a header partition pack.
    const PartitionWalk& WalkPartitions();
    // Every copy of the header metadata in file order, final or not, each region measured (keys and
    // lengths only); a copy whose region cannot be measured carries its fault and no length.
    const std::vector<MetadataCopy>& AllCopies();
    // A copy AllCopies described, decoded with the AS-11 dictionary. Throws DecodeException.
    MXF::SDK::Metadata::PartitionMetadataHandle DecodeCopy(const MetadataCopy& copy);
    MXF::SDK::MXFIO::Reader2& Reader();
    MXF::SDK::DataIO::DataSource& Source();
    // The remote source of a remote session (null otherwise).
    MXF::SDK::DataIO::DataSource* RemoteSource()
    {
        if (!remoteLocation_) return nullptr;
        (void)Source();
        return remote_.get();
    }

    // Before the first write: the file still has the size and modification time it had when it
    // was loaded, and every byte range read since holds what it held. Raises XMP_Error otherwise.
    void VerifyUnchanged();
    // The decoded objects were changed without reaching the file (a refused or planned-only
    // update): the next question decodes the file again.
    void ForgetLoadedMetadata();
    // The session wrote the file: everything is loaded afresh on the next question (which
    // raises what measuring the file again raised, if anything).
    void AfterWrite() noexcept;

    struct Statistics {
        unsigned opens = 0;
        unsigned metadataParses = 0;
        std::uint64_t bytesRead = 0;
    };
    Statistics Stats() const;

private:
    void Load();
    void LoadOnce();
    void Walk();
    MXF::SDK::Metadata::DictionaryHandle AS11Dictionary();
    void EnsureReader(const MXF::SDK::Metadata::DictionaryHandle& dictionary);
    // The first boundary after the partition pack at this offset, and what it is.
    std::uint64_t RegionLimit(std::uint64_t partitionOffset, const char** what);
    MetadataCopy DescribeCopy(const MXF::SDK::MXFIO::Partition& partition);
    MXF::SDK::Metadata::PartitionMetadataHandle Decode(const MetadataCopy& copy,
                                                       const MXF::SDK::Metadata::DictionaryHandle& dictionary);
    void Close() noexcept;

    std::string path_;
    bool forUpdate_;
    Host_IO::FileHandle handle_ = Host_IO::kInvalidFileHandle;
    std::uint64_t size_ = 0;
    std::optional<std::filesystem::file_time_type> modified_;
    std::unique_ptr<HostFileDataSource> source_;
    bool remoteLocation_ = false;
    std::unique_ptr<MXF::SDK::DataIO::DataSource> remote_;
    std::unique_ptr<MXF::SDK::DataIO::DataSource> remoteReads_; // remote_'s reads, failures as read failures
    std::exception_ptr reopenFailure_;
    std::unique_ptr<MXF::SDK::MXFIO::Reader2> reader_;
    Statistics stats_;
    std::uint64_t bytesReadBefore_ = 0; // by sources this session replaced

    std::optional<bool> hasAS11_;
    MXF::SDK::Metadata::PartitionMetadataHandle identifierMetadata_;
    bool identifierMetadataTried_ = false;
    bool loaded_ = false;
    AS11Presence presence_ = AS11Presence::Absent;
    std::optional<MXFLoadError> damage_;
    MXF::SDK::Metadata::PartitionMetadataHandle metadata_;
    std::optional<MetadataCopy> chosen_;
    const MXF::SDK::MXFIO::Partition* chosenPartition_ = nullptr;
    PartitionMap partitions_;
    // Offsets the walk proves something other than header metadata starts at: partition packs
    // (chain and RIP) and the RIP itself.
    std::vector<std::pair<std::uint64_t, const char*>> boundaries_;
    std::optional<std::vector<MetadataCopy>> finalCopies_;
    std::optional<PartitionWalk> walk_;
    std::optional<std::vector<MetadataCopy>> allCopies_;
};

// The path of a media file as the file system takes it: the bytes themselves on POSIX, UTF-8
// converted on Windows.
std::filesystem::path MediaFileSystemPath(const std::string& mediaPath);

} // namespace XMP_PLUGIN
