#pragma once
// What the checker's tests share: the dictionaries of the build tree registered as the host
// registers them, and a check of bytes in a file.

#include "check/CheckReport.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace mxfxmp::check::test {

// Registers the build tree's "dictionaries" directory (once).
void UseBuildDictionaries();

// Checks a file with the build tree's dictionaries.
CheckReport Check(const std::filesystem::path& path, const std::string& shown, const CheckOptions& options = {});

// Checks `bytes` as a file of their own; `beside` may put other files next to it first.
CheckReport CheckBytes(const std::string& bytes, const std::string& name = "fixture.mxf",
                       const std::function<void(const std::filesystem::path& media)>& beside = nullptr,
                       const CheckOptions& options = {});

} // namespace mxfxmp::check::test
