/*
 * Works out what a store did to an MXF file by comparing two snapshots of it. InspectMXFFile takes
 * one snapshot: the size, where the final header metadata lies, how long it is and a hash of its
 * bytes. The caller takes one before the store and one after, then hands both to DescribeStore,
 * which picks one sentence from the fields that differ. A snapshot cut short by an error is still
 * usable, since its remaining fields keep their zero defaults.
 */
#include "host/UpdateSummary.hpp"

#include <vector>

#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"

namespace mxfxmp::host {

namespace {

namespace SDK = MXF::SDK;

// Header metadata larger than this is not hashed; the other figures still tell the story.
constexpr std::uint64_t kMaximumHashedBytes = 64ull << 20;

// 64-bit FNV-1a: xor first, then multiply, wrapping modulo 2^64. It serves to notice a change
// between two snapshots, not to prove identity.
std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const auto b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

const char* KindName(std::uint8_t kind)
{
    switch (kind) {
    case 2: return "header";
    case 3: return "body";
    case 4: return "footer";
    default: return "unknown";
    }
}

} // namespace

// Fields are filled in as they become known, so an exception leaves the earlier ones standing: a
// file that opens but does not parse keeps its size with readable still false.
MXFFileState InspectMXFFile(const std::filesystem::path& file) noexcept
{
    MXFFileState state;
    try {
        SDK::DataIO::File::FileDataSource source(file);
        state.size = source.size();
        // Partition packs need no dictionary; nothing here decodes the metadata itself.
        SDK::MXFIO::Reader2 reader(source, SDK::MXFIO::DictionaryHandle(new SDK::MetaMetadata::Dictionary()));
        state.readable = true;
        auto* final = reader.firstPartitionWithFinalMetadata();
        // finalKind stays 0 here, which DescribeStore reads as no metadata to maintain.
        if (!final) return state;
        state.finalKind = final->partitionPack().partitionKind();
        state.finalOffset = final->partitionAbsoluteOffset();
        state.metadataBytes = final->partitionPack().headerByteCount();
        // The byte count comes from the file, so it is bounded before it sizes the buffer, and the
        // range must end within the file. Otherwise the hash stays 0.
        if (state.metadataBytes <= kMaximumHashedBytes &&
            final->metadataAbsoluteOffset() + state.metadataBytes <= state.size) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.metadataBytes));
            source.seek(final->metadataAbsoluteOffset());
            source.readExact(bytes);
            state.metadataHash = Fnv1a(bytes);
        }
    } catch (...) {
        // Whatever was learnt stands; the description says what it can.
    }
    return state;
}

std::string DescribeStore(const MXFFileState& before, const MXFFileState& after, bool packetHadAS11)
{
    const std::string sizes = before.size == after.size
                                  ? "file size unchanged"
                                  : "file size " + std::to_string(before.size) + " -> " + std::to_string(after.size) + " bytes";
    // Comes first because the comparisons below mean nothing without metadata in the earlier
    // snapshot; an unreadable file also lands here.
    if (!packetHadAS11 || before.finalKind == 0)
        return "MXF file: no AS-11 metadata maintained here, left unchanged; only the sidecar was written";
    if (before.size == after.size && before.finalKind == after.finalKind && before.finalOffset == after.finalOffset &&
        before.metadataBytes == after.metadataBytes && before.metadataHash == after.metadataHash)
        return "MXF file: unchanged, its AS-11 metadata already held these values";
    // Place and lengths match but the test above failed, so the hash is what differs.
    if (after.finalKind == before.finalKind && after.finalOffset == before.finalOffset &&
        after.metadataBytes == before.metadataBytes && before.size == after.size)
        return std::string("MXF file: AS-11 metadata rewritten in place in the ") + KindName(after.finalKind) +
               " partition (" + std::to_string(after.metadataBytes) + " bytes of header metadata; " + sizes + ")";
    // Whatever is left has moved or changed length, for example from kind 2 at offset 0 to kind 4
    // at offset 5000000.
    return std::string("MXF file: AS-11 metadata relocated into the ") + KindName(after.finalKind) +
           " partition at offset " + std::to_string(after.finalOffset) + " (" + std::to_string(after.metadataBytes) +
           " bytes of header metadata; " + sizes + ")";
}

} // namespace mxfxmp::host
