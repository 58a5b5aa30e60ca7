#pragma once
// The text a generic stream carries (ST 410), read back whole: the bytes of its data elements in
// every generic stream partition of that stream ID, in file order. A text-based set of the header
// metadata names the stream when its document is too large for the set itself (over 65,535
// bytes) or was written apart from the metadata.

#include "mapping/EmbeddedDocuments.hpp"
#include "sdk/mxf/DataIO/DataSource.hpp"
#include "sdk/mxf/MXFIO/Partition.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace XMP_PLUGIN {

class MXFFileSession;

// Texts larger than this are not read: no document of the AS-11 kind comes near it, and a
// length in a damaged file must not decide how much memory a read takes.
inline constexpr std::size_t kMaxGenericStreamTextBytes = 8u << 20;

// The stream's bytes, or why they cannot be read: no generic stream partition of that ID, a KLV
// that runs past its partition or the file, a text over `limit` bytes, an item that is neither
// a data element nor fill. A read failure of the file raises (kXMPErr_ReadError), as every read
// of the session does. Needs the session's partitions (AS11() loaded them).
StreamText ReadGenericStreamText(MXFFileSession& session, std::uint32_t streamID,
                                 std::size_t limit = kMaxGenericStreamTextBytes);

// The same over partitions found otherwise (a walk of a damaged file), in any order; each one's
// content ends where the next one by offset starts, or at the end of the source.
StreamText ReadGenericStreamText(MXF::SDK::DataIO::DataSource& source,
                                 std::span<MXF::SDK::MXFIO::Partition* const> partitions, std::uint32_t streamID,
                                 std::size_t limit = kMaxGenericStreamTextBytes);

// ReadGenericStreamText over the session, for the document readers of mapping/.
StreamTextReader GenericStreamsOf(MXFFileSession& session);

} // namespace XMP_PLUGIN
