// Until the XMP core is part of the build, a host metadata object cannot be wrapped.

#include "plugin/PluginMetadataBridge.hpp"

#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

void WithHostMetadata(XMP_MetaRef, const std::function<void(SXMPMeta&)>&)
{
    throw XMP_Error(10, "Host metadata objects need the XMP core");
}

} // namespace XMP_PLUGIN
