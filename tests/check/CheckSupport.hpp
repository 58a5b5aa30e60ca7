#pragma once
// What the checker's tests share: the dictionary of the build tree and a check of bytes in a file.

#include "check/CheckFile.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace mxfxmp::check::test {

// The AS-11 dictionary the build wrote, loaded once.
const DictionaryHandle& Dictionary();

// Checks `bytes` as a file of their own; `beside` may put other files next to it first.
CheckResult CheckBytes(const std::string& bytes, const std::string& name = "fixture.mxf",
                       const std::function<void(const std::filesystem::path& media)>& beside = nullptr);

} // namespace mxfxmp::check::test
