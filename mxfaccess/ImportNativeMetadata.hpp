#pragma once
// Completes a packet with the AS-11 metadata of the MXF file it belongs to.

#include "sdk/xmp/SXMPMeta.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

class MXFFileSession;

// True when the file is a supported AS-11 file and the packet was rewritten (compact, without
// wrapper) with its AS-11 properties. False, with the packet unchanged, in every other case:
// no AS-11 framework in the first 2 MiB, no footer, no final header metadata, an unsupported
// shim or version, damaged metadata, a dictionary that cannot be loaded, a packet that does not
// parse, or a path without a file that can be opened. A file that cannot be read raises
// Host_IO::ReadFailure: that is never a file without AS-11 metadata.
bool ImportNativeMetadata(std::string_view mediaPath, std::string& packet);

// The same from a session's load, which it shares with every other question of the instance.
// The session's own failures (opening it) are the caller's.
bool ImportNativeMetadata(MXFFileSession& session, std::string& packet);

// After a store's plan: the embedded documents of the packet as the session's header metadata
// now holds them (what UK DPP names and rebuilt parts changed in them too), so that the new
// sidecar says what a read of the file will. The plan's metadata objects must still be loaded.
void ImportPlannedDocuments(MXFFileSession& session, SXMPMeta& packet);

// The read warning of a file whose AS-11 framework sets are there but whose metadata cannot be
// used as it stands (damaged, cut short, a region its partition does not hold): the report text
// naming cause and offset, or nothing for a file that reads cleanly. Raises what the load raises.
std::optional<std::string> ReadWarning(MXFFileSession& session);

} // namespace XMP_PLUGIN
