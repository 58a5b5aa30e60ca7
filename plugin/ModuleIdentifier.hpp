#pragma once
// The module identifier the host passes back at initialisation; the same text, with CR LF,
// is the whole MODULE_IDENTIFIER resource. (The handler's name, declared in the same manifest,
// is the MXF handler's own constant.)

namespace XMP_PLUGIN {
inline constexpr const char* kModuleIdentifier = "velto.brimtarn.XMP.plugins.MXF";
} // namespace XMP_PLUGIN
