#pragma once
// Whether this user may write a file, or create it where it is not yet: what `info` says of the
// MXF file and of its sidecar beside the plug-in's own answer.

#include <filesystem>
#include <optional>
#include <string>

namespace mxfxmp::host {

// "writable", "read-only for this user", "not there; can be created", "not there; its folder is
// read-only for this user", ...
std::string DescribeWriteAccess(const std::filesystem::path& file);

// Why this user may not store into `file`, in words: the file itself, its sidecar or its folder
// (where the sidecar and the undo journal are created) refuses writing. Nothing when all three
// would take it, so the caller keeps the cause it has.
std::optional<std::string> DescribeStoreDenied(const std::filesystem::path& file);

} // namespace mxfxmp::host
