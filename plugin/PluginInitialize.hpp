#pragma once
// Initialisation of the plug-in by the host: the bodies of the two exported entry points.

#include <cstdint>

#include "plugin/PluginAPI.hpp"

namespace XMP_PLUGIN {

std::int32_t InitializePluginEntry(const char* moduleID, PluginAPI* pluginAPI,
                                   ErrorRecord* record) noexcept;
std::int32_t InitializePlugin2Entry(const char* moduleID, HostAPI* hostAPI, PluginAPI* pluginAPI,
                                    ErrorRecord* record) noexcept;

} // namespace XMP_PLUGIN
