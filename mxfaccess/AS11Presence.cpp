#include "mxfaccess/AS11Presence.hpp"

#include "io/ReadFailure.hpp"
#include "mxfaccess/MXFFileSession.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "sdk/mxf/Metadata/TextBasedMetadataKeys.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

namespace {

// The offset of the next SMPTE key prefix at or after `from` and before `limit`, for a scan
// that met a packet it cannot step over: damage inside the header metadata must not hide the
// framework sets after it, or a damaged file would pass for one without AS-11 metadata.
std::optional<std::uint64_t> NextKeyPrefix(MXF::SDK::DataIO::DataSource& source, std::uint64_t from, std::uint64_t limit)
{
    static constexpr std::uint8_t kPrefix[4] = {0x06, 0x0e, 0x2b, 0x34};
    std::vector<std::uint8_t> chunk(4096 + 3);
    for (std::uint64_t at = from; at < limit;) {
        source.seek(at);
        const std::size_t got = source.read(chunk.data(), chunk.size());
        if (got < 4) return std::nullopt;
        for (std::size_t i = 0; i + 4 <= got && at + i < limit; ++i)
            if (std::equal(kPrefix, kPrefix + 4, chunk.data() + i)) return at + i;
        at += got - 3;
    }
    return std::nullopt;
}

// The sets an AS-11 file of any shim carries: the core and UK DPP frameworks, the segmentation
// framework of its parts, the text-based framework of the X shims' documents.
bool IsAS11Key(const MXF::SDK::Types::UniversalLabel& key)
{
    using namespace MXF::SDK::Metadata;
    return key == AS11::CoreMetadataKeys::as11coreFramework || key == AS11::UKDPPMetadataKeys::ukdpp_framework ||
           key == AS11::SegmentationMetadataKeys::as11_segmentation_framework ||
           key == TextBasedMetadataKeys::textBasedDMFramework;
}

} // namespace

bool ScanForAS11Framework(MXF::SDK::DataIO::DataSource& source)
{
    using namespace MXF::SDK;
    const std::uint64_t limit = std::min<std::uint64_t>(source.size(), kAS11ScanLimit);
    std::uint64_t at = 0;
    KLV::Reader reader(source);
    std::uint64_t counter = 0;
    while (at < limit) {
        source.seek(at);
        Templates::auto_ptr<KLV::Packet> packet;
        try {
            // Only the key decides; a value is never read (prefetch 0), fill included.
            packet = reader.nextKLV(counter, 0);
        } catch (const Exceptions::BaseException&) {
            // Bytes that were read but are no KLV (the source's own failures are not
            // BaseException and end the scan as errors). Data that does not even start as KLV is
            // no MXF file; later, the walk goes on at the next key.
            if (counter == 0) return false;
            const auto next = NextKeyPrefix(source, at + 1, limit);
            if (!next) return false;
            at = *next;
            continue;
        }
        if (!packet) return false;
        if (IsAS11Key(packet->key()))
            return true;
        at = packet->endOffset();
    }
    return false;
}

bool HasAS11Framework(const char16_t* mediaPath)
{
    try {
        if (!mediaPath) return false;
        MXFFileSession session(orvcore::utility::ConvertUTF16ToUTF8(mediaPath), false);
        return session.HasAS11Framework();
    } catch (...) {
        // Kept for this path-taking form: a path that names no file that can be opened (a
        // folder, no permission, a name that does not convert) holds no AS-11 metadata. A file
        // that was opened and could not be read raises.
        Host_IO::RethrowReadFailure();
        return false;
    }
}

} // namespace XMP_PLUGIN
