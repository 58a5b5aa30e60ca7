#include "mxf/SidecarPacket.hpp"

#include "mxf/MaterialIdentifier.hpp"
#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

namespace XMP_PLUGIN {

namespace {

void StampIdentifier(const std::string& identifier, const std::string& in, std::string& out)
{
    SXMPMeta meta;
    meta.ParsePacket(in, 0);
    if (!identifier.empty())
        meta.WriteText(xmp_ns::kDC, "dc:identifier", identifier, kXMP_DeleteExisting);
    std::string serialized;
    meta.SerializePacket(&serialized, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat, 0, "", "", 0);
    out = std::move(serialized);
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

} // namespace XMP_PLUGIN
