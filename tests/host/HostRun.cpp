/*
 * Builds one shell command around the mxfxmp program beside the test binary, waits for it, and
 * reads its exit status and both streams back from files in that call's own scratch folder.
 */
#include "tests/host/HostRun.hpp"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/TestFiles.hpp"

namespace mxfxmp::test {

std::filesystem::path HostBinDir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

HostOutcome RunHostCommand(const std::string& arguments, const std::string& environment, const std::string& input,
                           const std::string& stdoutPath)
{
    ScratchDir dir;
    writeFile(dir / "in", input);
    // env first drops both variables and then applies `environment`, so a setting from the caller
    // takes effect while one inherited from the surrounding shell does not.
    const std::string command = "env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES " + environment + " " +
                                ShellQuote((HostBinDir() / "mxfxmp").string()) + " " + arguments + " >" +
                                ShellQuote(stdoutPath.empty() ? (dir / "out").string() : stdoutPath) + " 2>" + ShellQuote((dir / "err").string()) +
                                " <" + ShellQuote((dir / "in").string());
    const int raw = std::system(command.c_str());
    HostOutcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (stdoutPath.empty())
        outcome.out = readFile(dir / "out");
    outcome.err = readFile(dir / "err");
    return outcome;
}

} // namespace mxfxmp::test
