#include "mxfaccess/ImportNativeMetadata.hpp"

#include "mapping/AS11Import.hpp"
#include "mxfaccess/AS11Presence.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"

namespace XMP_PLUGIN {

namespace {
// Same form as every packet the handler produces: compact, no packet wrapper.
constexpr XMP_OptionBits kPacketSerializeOptions = kXMP_OmitPacketWrapper | kXMP_UseCompactFormat;
} // namespace

bool ImportNativeMetadata(std::string_view mediaPath, std::string& packet) noexcept
{
    try {
        const std::u16string widePath = orvcore::utility::ConvertUTF8ToUTF16(mediaPath);
        if (!HasAS11Framework(widePath.c_str()))
            return false;

        DictionaryHandle dictionary = GetDictionary(kDictionaryAS11);
        MXF::SDK::DataIO::File::FileDataSource source(std::filesystem::path(widePath), -1);
        MXF::SDK::MXFIO::Reader2 reader(source, dictionary, 65536);
        if (reader.footerPartition() == nullptr)
            return false;
        // Searching back from the footer finds the copy of the header metadata that was
        // written last, which is the one a single-pass writer completed.
        const MXF::SDK::MXFIO::Partition* partition = reader.backwardFirstPartitionWithFinalMetadata();
        if (partition == nullptr)
            return false;
        const PartitionMetadataHandle metadata = partition->headerMetadata();
        if (!IsSupportedAS11File(metadata))
            return false;

        SXMPMeta meta;
        meta.ParsePacket(packet, 0);
        ImportAS11Metadata(metadata, meta);
        std::string updated;
        meta.SerializePacket(&updated, kPacketSerializeOptions, 0);
        packet = std::move(updated);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace XMP_PLUGIN
