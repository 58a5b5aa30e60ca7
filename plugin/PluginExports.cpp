// The library's only exported symbols.

#include "plugin/PluginAPI.hpp"
#include "plugin/PluginInitialize.hpp"

#if defined(_WIN32)
// Gives the host two entry points with C linkage, so that a lookup by plain name finds them, and
// forwards the arguments unchanged to the bodies in XMP_PLUGIN.
#define MXFXMP_EXPORT __declspec(dllexport)
#else
// Keeps the symbols visible even when the library is built with hidden visibility.
#define MXFXMP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

MXFXMP_EXPORT std::int32_t InitializePlugin(const char* moduleID, PluginAPI* pluginAPI,
                                            ErrorRecord* record)
{
    return XMP_PLUGIN::InitializePluginEntry(moduleID, pluginAPI, record);
}

MXFXMP_EXPORT std::int32_t InitializePlugin2(const char* moduleID, HostAPI* hostAPI,
                                             PluginAPI* pluginAPI, ErrorRecord* record)
{
    return XMP_PLUGIN::InitializePlugin2Entry(moduleID, hostAPI, pluginAPI, record);
}

} // extern "C"
