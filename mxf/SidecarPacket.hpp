#pragma once
// Every packet the handler makes passes through here: parsed, stamped with the media's
// dc:identifier, and serialised compact and without packet wrapper.

#include "sdk/xmp/SXMPMeta.hpp"
#include "update/ByteSource.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

class MXFFileSession;

// `out` receives the serialised packet; it is left alone when `in` does not parse (the XMP
// core's XMP_Error passes to the caller). An identifier already in `in` is replaced by the
// media's, and kept when the media yields none.
void BuildSidecarPacket(std::string_view mediaPath, const std::string& in, std::string& out);
// The same with the identifier of a session's load.
void BuildSidecarPacket(MXFFileSession& session, const std::string& in, std::string& out);
// The same for a packet parsed already (a store's, which has other uses for it): `packet` is
// stamped in place.
void BuildSidecarPacket(MXFFileSession& session, SXMPMeta& packet, std::string& out);

// The same as a store's new sidecar: `packet` stamped now, then serialised each time the store
// asks for the bytes (for their digest, then into the sidecar's file) instead of held as text
// beside the model; once the store releases it, the model goes.
std::unique_ptr<ByteSource> SidecarPacketSource(MXFFileSession& session, SXMPMeta packet);

} // namespace XMP_PLUGIN
