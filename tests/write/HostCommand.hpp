#pragma once
// Runs the mxfxmp program the test was built with, as a user would from a shell.

#include <string>
#include <vector>

namespace mxfxmp::writetest {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The text in single quotes for the shell.
std::string Quote(const std::string& text);

// A shell command, its output and errors taken from files (no pipes a child could hold).
Outcome Run(const std::string& command);

// mxfxmp beside the test program, with the plug-in and dictionaries it finds itself.
Outcome Host(const std::vector<std::string>& arguments);

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace mxfxmp::writetest
