// The handlers this plug-in serves. The MXF handler registers here under kMXFHandlerName:
//   CreatorRegistry::Register(std::make_unique<PluginCreator<MXF_MetaHandler>>(kMXFHandlerName));
// Until it is part of the build the registry stays empty, and every handler request is answered
// as one for an unknown handler.

#include "plugin/HandlerRegistration.hpp"

namespace XMP_PLUGIN {

void RegisterHandlerCreators() {}

} // namespace XMP_PLUGIN
