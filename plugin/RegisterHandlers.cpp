// The handlers this plug-in serves: the MXF handler, under the name its manifest declares.

#include "plugin/HandlerRegistration.hpp"

#include "mxf/MXF_MetaHandler.hpp"
#include "plugin/CreatorRegistry.hpp"
#include "plugin/PluginCreator.hpp"

#include <memory>

namespace XMP_PLUGIN {

void RegisterHandlerCreators()
{
    CreatorRegistry::Register(std::make_unique<PluginCreator<MXF_MetaHandler>>(kMXFHandlerName));
}

} // namespace XMP_PLUGIN
