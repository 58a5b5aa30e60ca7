#pragma once
// `mxfxmp read --json`: a packet as one JSON object of property -> value, for scripts.

#include <string>

namespace mxfxmp::host {

// Keys are prefixed paths ("as11c:seriesTitle"); arrays of simple items become JSON arrays,
// fields of structs and of struct items flat keys ("ns:s/ns:f", "ns:a[1]/ns:f"); qualifiers are
// left out. Raises XMP_Error when the packet does not parse.
std::string PacketToJson(const std::string& packet);

} // namespace mxfxmp::host
