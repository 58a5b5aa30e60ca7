// The host's metadata object, shared with a handler slot for one call.

#include "plugin/PluginMetadataBridge.hpp"

namespace XMP_PLUGIN {

void WithHostMetadata(XMP_MetaRef hostMeta, const std::function<void(SXMPMeta&)>& slot)
{
    // Adds a reference to the host's object; the destructor releases it, also on a throw.
    SXMPMeta shared(static_cast<SXMPMeta::XMPMetaRef>(hostMeta));
    slot(shared);
}

} // namespace XMP_PLUGIN
