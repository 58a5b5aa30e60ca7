#pragma once
// A cheap test whether a file carries AS-11 descriptive metadata at all: a walk over the
// top-level KLV packets of its first 2 MiB looking for a set of AS-11 metadata: a core, UK DPP or
// segmentation framework, or the text-based framework that carries the X shims' documents.
// It reads keys and lengths only and needs no dictionary, so files without AS-11
// metadata never pay for a full header metadata parse.

#include "sdk/mxf/DataIO/DataSource.hpp"

#include <cstdint>

namespace XMP_PLUGIN {

// Packets starting at or beyond this offset are not looked at.
inline constexpr std::uint64_t kAS11ScanLimit = 2097152;

// `mediaPath` is a null-terminated UTF-16 path. True when such a set starts before
// kAS11ScanLimit. A path without a file that can be opened
// and data that does not start as KLV give false. A later packet the walk cannot step over (a
// length that lies) does not end the scan: it goes on at the next key, so damage never hides the
// framework sets. A file that cannot be read raises Host_IO::ReadFailure: it is never taken for a
// file without AS-11 metadata.
bool HasAS11Framework(const char16_t* mediaPath);

// The same scan over a source positioned anywhere; it starts at the beginning of the data. The
// source's own failures pass.
bool ScanForAS11Framework(MXF::SDK::DataIO::DataSource& source);

} // namespace XMP_PLUGIN
