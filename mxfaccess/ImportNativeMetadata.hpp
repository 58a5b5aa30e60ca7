#pragma once
// Completes a packet with the AS-11 metadata of the MXF file it belongs to.

#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

class MXFFileSession;

// True when the file is a supported AS-11 file and the packet was rewritten (compact, without
// wrapper) with its AS-11 properties. False, with the packet unchanged, in every other case:
// no AS-11 framework in the first 2 MiB, no footer, no final header metadata, an unsupported
// shim or version, a dictionary that cannot be loaded, a packet that does not parse, or any
// failure while reading. Never throws.
bool ImportNativeMetadata(std::string_view mediaPath, std::string& packet) noexcept;

// The same from a session's load, which it shares with every other question of the instance.
bool ImportNativeMetadata(MXFFileSession& session, std::string& packet) noexcept;

// The read warning of a file whose AS-11 framework sets are there but whose metadata cannot be
// used as it stands (damaged, cut short, a region its partition does not hold): the report text
// naming cause and offset, or nothing for a file that reads cleanly. Never throws.
std::optional<std::string> ReadWarning(MXFFileSession& session) noexcept;

} // namespace XMP_PLUGIN
