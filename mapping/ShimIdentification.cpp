#include "mapping/ShimIdentification.hpp"

#include "mapping/AS11PropertyMap.hpp"
#include "mapping/ShimName.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;
using MXF::SDK::Metadata::AS11::CoreMetadataKeys;

bool IdentifyShim(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, std::string* plainName,
                  bool* placeholder) noexcept
{
    try {
        if (!metadata)
            return false;
        const auto* core = metadata->findFirst(CoreMetadataKeys::as11coreFramework);
        if (core == nullptr)
            return false;
        const auto* element = core->findElement(CoreMetadataKeys::as_11_shim_name);
        const Types::Value* value = element ? element->value() : nullptr;
        const auto* text = value ? value->getIf<Types::UTF16String>() : nullptr;
        if (text == nullptr)
            return false;
        const auto shim = ClassifyShimName(MXF::SDK::Utils::Utf16ToUtf8(text->value()));
        if (!shim)
            return false;
        if (plainName)
            *plainName = shim->plainName;
        if (placeholder)
            *placeholder = shim->placeholder;
        return true;
    } catch (...) {
        // Kept: a shim name that cannot be taken from the decoded metadata is no shim this
        // plug-in recognises (nothing is read from the file here).
        return false;
    }
}

} // namespace XMP_PLUGIN
