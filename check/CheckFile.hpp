#pragma once
// Checking one file: its facts and the verdicts of every rule.

#include "check/CheckRules.hpp"
#include "check/FileFacts.hpp"
#include "check/ReadFileFacts.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace mxfxmp::check {

struct CheckResult {
    FileFacts facts;
    std::vector<Finding> findings;
    std::size_t fails = 0, warns = 0, passes = 0;

    // FAIL when any rule fails, else WARN when any warns, else PASS.
    Verdict overall() const;
};

// Reads the file and judges it. Never throws for a bad file (see ReadFileFacts).
CheckResult CheckFile(const std::filesystem::path& path, std::string shown, const DictionaryHandle& dictionary);

} // namespace mxfxmp::check
