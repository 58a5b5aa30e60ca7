#pragma once
// The module identifier the host passes back at initialisation; the same text, with CR LF,
// is the whole MODULE_IDENTIFIER resource.

namespace XMP_PLUGIN {
inline constexpr const char* kModuleIdentifier = "velto.brimtarn.XMP.plugins.MXF";
inline constexpr const char* kMXFHandlerName = "velto.brimtarn.xmp.MXF";
} // namespace XMP_PLUGIN
