#include "mxf/SidecarPacket.hpp"

#include "mapping/AS11PacketValue.hpp"
#include "mxf/MaterialIdentifier.hpp"
#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

namespace XMP_PLUGIN {

namespace {

void Stamp(const std::string& identifier, SXMPMeta& meta, std::string& out)
{
    if (!identifier.empty())
        meta.WriteText(xmp_ns::kDC, "dc:identifier", identifier, kXMP_DeleteExisting);
    // An empty AS-11 value asks for the item's removal; once stored, the sidecar keeps no trace
    // of it (a later read would show the empty text, and a second delete would "remove" it).
    DropAS11Removals(meta);
    std::string serialized;
    meta.SerializePacket(&serialized, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat, 0, "", "", 0);
    out = std::move(serialized);
}

void StampIdentifier(const std::string& identifier, const std::string& in, std::string& out)
{
    SXMPMeta meta;
    meta.ParsePacket(in, 0);
    Stamp(identifier, meta, out);
}

} // namespace

void BuildSidecarPacket(std::string_view mediaPath, const std::string& in, std::string& out)
{
    StampIdentifier(GetMaterialIdentifier(mediaPath), in, out);
}

void BuildSidecarPacket(MXFFileSession& session, const std::string& in, std::string& out)
{
    StampIdentifier(GetMaterialIdentifier(session), in, out);
}

void BuildSidecarPacket(MXFFileSession& session, SXMPMeta& packet, std::string& out)
{
    Stamp(GetMaterialIdentifier(session), packet, out);
}

} // namespace XMP_PLUGIN
