/*
 * Stamps the media's identifier into an XMP packet and serialises it, either at once into a string
 * or on demand through a ByteSource. The builders first get the identifier from the path or
 * session, then stamp the model, then write it in the one form both routes share. The on-demand
 * source owns its model and serialises it afresh on each pass until release() drops it.
 */
#include "mxf/SidecarPacket.hpp"

#include "mapping/AS11PacketValue.hpp"
#include "mxf/MaterialIdentifier.hpp"
#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

#include <optional>

namespace XMP_PLUGIN {

namespace {

constexpr XMP_OptionBits kSidecarForm = kXMP_OmitPacketWrapper | kXMP_UseCompactFormat;

void StampOnly(const std::string& identifier, SXMPMeta& meta)
{
    if (!identifier.empty())
        meta.WriteText(xmp_ns::kDC, "dc:identifier", identifier, kXMP_DeleteExisting);
    // An empty AS-11 value asks for the item's removal; once stored, the sidecar keeps no trace
    // of it (a later read would show the empty text, and a second delete would "remove" it).
    DropAS11Removals(meta);
}

void Stamp(const std::string& identifier, SXMPMeta& meta, std::string& out)
{
    StampOnly(identifier, meta);
    // Serialising into a local first leaves `out` as it was when SerializePacket throws.
    std::string serialized;
    meta.SerializePacket(&serialized, kSidecarForm, 0, "", "", 0);
    out = std::move(serialized);
}

class SerializedPacket final : public ByteSource {
public:
    explicit SerializedPacket(SXMPMeta packet) : packet_(std::move(packet)) {}

    std::uint64_t size() override
    {
        // Without an earlier produce(), one full pass into a sink that discards the pieces
        // measures the packet.
        if (!size_)
            produce([](std::span<const std::uint8_t>) {});
        return *size_;
    }

    void produce(const ByteSink& sink) override
    {
        if (!packet_)
            throw XMP_Error(kXMPErr_InternalFailure, "the new sidecar was asked for after it was released");
        // The length is kept apart from the model, so size() still answers after release() once a
        // pass has finished.
        size_ = packet_->SerializeInPieces(
            [&](std::string_view piece) {
                sink(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
            },
            kSidecarForm);
    }

    void release() override { packet_.reset(); }

private:
    std::optional<SXMPMeta> packet_;
    std::optional<std::uint64_t> size_;
};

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

std::unique_ptr<ByteSource> SidecarPacketSource(MXFFileSession& session, SXMPMeta packet)
{
    // Stamping comes before the hand-over, so later passes need no session and serialise the same
    // model.
    StampOnly(GetMaterialIdentifier(session), packet);
    return std::make_unique<SerializedPacket>(std::move(packet));
}

} // namespace XMP_PLUGIN
