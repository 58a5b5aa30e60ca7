#pragma once
// The entries of the plug-in API table and the filling of the table by its declared size.

#include "plugin/PluginAPI.hpp"

namespace XMP_PLUGIN {

// Writes the version and every entry the declared size covers; nothing else of the table.
void FillPluginAPI(PluginAPI* table) noexcept;

} // namespace XMP_PLUGIN
