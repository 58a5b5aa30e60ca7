#pragma once
// Where a partition's header metadata really ends, found KLV by KLV from keys and lengths alone:
// fill is stepped over, never read, so measuring a metadata region with a multi-megabyte reserve
// costs the metadata and one key of fill. The same walk refuses a region that holds anything a
// header metadata cannot (a partition pack, the random index pack, an index table segment,
// essence or system items): writing such a region would destroy what is there.

#include "sdk/mxf/DataIO/DataSource.hpp"

#include <cstdint>

namespace MXF::SDK::Metadata {

struct HeaderMetadataExtent {
    // Primer pack, sets, dark packets and the fill between them: the bytes to decode.
    std::uint64_t metadataLength = 0;
    // The fill item directly after the last set, when there is one that starts in the region.
    std::uint64_t fillLength = 0;     // key, length field and value; 0 when none
    std::uint8_t fillBerWidth = 0;    // its length field, 0 when none
    bool fillInsideRegion = false;    // it ends at or before the region's end
};

// Walks [offset, offset + length) of the source. Throws Exceptions::DecodeException, with the file
// offset of the packet at fault, when the region does not start with a primer pack, holds a packet
// that is no header metadata, or a set or dark packet runs past its end. Trailing fill may run
// past the end (it is cut there by readers); nothing of it is read beyond its key and length.
HeaderMetadataExtent MeasureHeaderMetadata(DataIO::DataSource& source, std::uint64_t offset, std::uint64_t length);

} // namespace MXF::SDK::Metadata
