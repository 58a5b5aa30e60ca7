#pragma once
// What the checker's tests share: the dictionary of the build tree and a check of bytes in a file.

#include "check/CheckFile.hpp"

#include <filesystem>
#include <string>

namespace mxfxmp::check::test {

// The AS-11 dictionary the build wrote, loaded once.
const DictionaryHandle& Dictionary();

// Checks `bytes` as a file of their own.
CheckResult CheckBytes(const std::string& bytes, const std::string& name = "fixture.mxf");

} // namespace mxfxmp::check::test
