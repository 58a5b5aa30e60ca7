#include "mxfaccess/AS11Presence.hpp"

#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"

#include <filesystem>
#include <string>

namespace XMP_PLUGIN {

namespace {
// Values up to this size come with the packet; the scan never uses them.
constexpr std::uint64_t kScanPrefetch = 16384;
} // namespace

bool HasAS11Framework(const char16_t* mediaPath) noexcept {
    using namespace MXF::SDK;
    try {
        if (!mediaPath) return false;
        DataIO::File::FileDataSource source(std::filesystem::path(std::u16string(mediaPath)), -1);
        KLV::Reader reader(source);
        std::uint64_t counter = 0;
        for (;;) {
            if (source.endOfStream() || source.absoluteOffset() >= kAS11ScanLimit) return false;
            const auto packet = reader.nextKLV(counter, kScanPrefetch);
            if (!packet) return false;
            if (packet->key() == Metadata::AS11::CoreMetadataKeys::as11coreFramework ||
                packet->key() == Metadata::AS11::UKDPPMetadataKeys::ukdpp_framework)
                return true;
            reader.skipValue(*packet);
        }
    } catch (...) {
        return false;
    }
}

} // namespace XMP_PLUGIN
