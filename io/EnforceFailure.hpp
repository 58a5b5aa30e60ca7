#pragma once
// Failed enforcement checks of the file layer: the text goes to the XMP core's assertion
// notifier (when one is installed) and is then raised as XMP_Error 7.

namespace xmp_io {

// `sourceFile` is written after five "..\" components, as the toolkit names its sources.
[[noreturn]] void RaiseEnforceFailure(const char* condition, const char* sourceFile, int line);

} // namespace xmp_io
