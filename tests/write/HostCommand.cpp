#include "tests/write/HostCommand.hpp"

#include "tests/support/TestFiles.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace mxfxmp::writetest {

namespace fs = std::filesystem;

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

Outcome Run(const std::string& command)
{
    mxfxmp::test::ScratchDir dir;
    const std::string line = command + " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string()) +
                             " </dev/null";
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, mxfxmp::test::readFile(dir / "out"),
            mxfxmp::test::readFile(dir / "err")};
}

Outcome Host(const std::vector<std::string>& arguments)
{
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    std::string command = "env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES " + Quote((bin / "mxfxmp").string());
    for (const auto& a : arguments)
        command += " " + Quote(a);
    return Run(command);
}

} // namespace mxfxmp::writetest
