#pragma once
// Where the manifest resources sit in an ELF build of the plug-in library.

namespace XMP_PLUGIN {
inline constexpr const char* kModuleIdentifierSection = ".rsrc.TXT.MODULE_IDENTIFIER";
inline constexpr const char* kPluginUIDsSection = ".rsrc.TXT.XMPPLUGINUIDS";
// Not part of the manifest: names the build, for a host's --version.
inline constexpr const char* kBuildSection = ".rsrc.TXT.MXFXMP_BUILD";
} // namespace XMP_PLUGIN
