#pragma once
// Running the built mxfxmp program as a user runs it, in a clean environment, with its stdout
// and stderr kept apart.

#include <filesystem>
#include <string>

#include "tests/support/TestFiles.hpp" // ShellQuote

namespace mxfxmp::test {

struct HostOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The folder the test program (and the host beside it) lives in.
std::filesystem::path HostBinDir();

// Runs the host with `arguments` (already quoted for the shell), with `environment` settings in
// front and `input` on stdin; stdout goes to `stdoutPath` when one is given (out stays empty).
HostOutcome RunHostCommand(const std::string& arguments, const std::string& environment = "",
                           const std::string& input = "", const std::string& stdoutPath = "");

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace mxfxmp::test
