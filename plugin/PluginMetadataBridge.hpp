#pragma once
// Lends a handler slot the host's own metadata object for the duration of one call.

#include <functional>

#include "plugin/PluginAPI.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace XMP_PLUGIN {

// Wraps the host's object so that what the slot changes is the host's, and releases the extra
// reference afterwards, also when the slot throws.
void WithHostMetadata(XMP_MetaRef hostMeta, const std::function<void(SXMPMeta&)>& slot);

} // namespace XMP_PLUGIN
