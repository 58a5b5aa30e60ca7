#pragma once
// What a store did to the MXF file, told from the file itself before and after: whether its
// final header metadata changed, and whether it stayed in place or moved into the footer.

#include <cstdint>
#include <filesystem>
#include <string>

namespace mxfxmp::host {

struct MXFFileState {
    bool readable = false;
    std::uint64_t size = 0;
    std::uint8_t finalKind = 0;     // partition kind holding the final header metadata, 0 none
    std::uint64_t finalOffset = 0;
    std::uint64_t metadataBytes = 0; // its header byte count
    std::uint64_t metadataHash = 0;  // of those bytes
};

// Never throws: a file that cannot be read as MXF is simply not readable.
MXFFileState InspectMXFFile(const std::filesystem::path& file) noexcept;

// One line for the user, e.g. "MXF file: AS-11 metadata rewritten in place in the header
// partition (file size unchanged)".
std::string DescribeStore(const MXFFileState& before, const MXFFileState& after, bool packetHadAS11);

} // namespace mxfxmp::host
