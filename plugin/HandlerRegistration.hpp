#pragma once
// The one seam between the frame and the handlers it serves: the library that links the frame
// defines this and registers its creators (the plug-in registers the MXF handler; frame tests
// register a handler of their own).

namespace XMP_PLUGIN {
void RegisterHandlerCreators();
} // namespace XMP_PLUGIN
