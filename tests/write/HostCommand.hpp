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

// The program as a shell command's first words (quoted, in the clean environment `Host` gives),
// for pipes and folders of a test's own.
std::string HostProgram();

// The same with `input` on stdin (bytes, NULs included).
Outcome HostWithInput(const std::vector<std::string>& arguments, const std::string& input);

// The same under a wrapper command, e.g. "strace -f -o /dev/null -e inject=...".
Outcome HostUnder(const std::string& wrapper, const std::vector<std::string>& arguments);

// The same as user 65534 when the test runs as root (root passes every permission check), from
// copies of the program, plug-in and dictionaries that user can reach; as the test's own user
// otherwise. Folders the command must enter need to be open to that user.
Outcome HostAsAnotherUser(const std::vector<std::string>& arguments);

// MediaInfo's XML of the file (the AS-11 items are elements named after them).
std::string MediaInfoXml(const std::string& file);

// "<name>value</name>", as MediaInfo writes an item.
inline std::string Tag(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">";
}

// The text of the first element `name` of MediaInfo's XML of `file` ("(none)" when absent), e.g.
// ProgrammeTitle, which MediaInfo reads from the AS-11 core set.
std::string MediaInfoItem(const std::string& file, const std::string& name);

// One system call of a process as `strace -f -o FILE` wrote it down, and which call of its name it
// was (what strace's fault injection calls `when`).
struct TracedCall {
    std::string name;
    int when = 0;
    std::string line;
};
std::vector<TracedCall> TracedCalls(const std::string& straceOutput);

// The strace command a test runs the host under (a sanitizer's leak checker cannot work under
// ptrace, so it is off there).
inline const char* kStrace = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq";

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace mxfxmp::writetest
