/*
 * Builds shell command lines for the host program and other tools, runs them, and returns exit
 * status, output and errors as one value. The host variants differ in what they put around the
 * same quoted command: a wrapper, another user, or a file as stdin. Most end in one runner that
 * redirects into a scratch folder. The rest turns what MediaInfo and strace print into values a
 * test can compare.
 */
#include "tests/write/HostCommand.hpp"

#include "tests/support/TestFiles.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace mxfxmp::writetest {

namespace fs = std::filesystem;

std::string Quote(const std::string& text)
{
    return mxfxmp::test::ShellQuote(text);
}

Outcome Run(const std::string& command)
{
    mxfxmp::test::ScratchDir dir;
    // The redirections bind to the last command of the line, so in a list such as "a; b" only the
    // output of b is captured.
    const std::string line = command + " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string()) +
                             " </dev/null";
    const int raw = std::system(line.c_str());
    // system() returns a wait status, not an exit code: 768 stands for exit 3. A shell ended by a
    // signal gives -1. The files are read before the scratch folder goes out of scope.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, mxfxmp::test::readFile(dir / "out"),
            mxfxmp::test::readFile(dir / "err")};
}

std::string MediaInfoXml(const std::string& file)
{
    const Outcome mi = Run("mediainfo --Output=XML " + Quote(file));
    return mi.status == 0 ? mi.out : "mediainfo failed: " + mi.err;
}

std::string MediaInfoItem(const std::string& file, const std::string& name)
{
    const std::string xml = MediaInfoXml(file);
    const std::string open = "<" + name + ">";
    const std::size_t begin = xml.find(open);
    if (begin == std::string::npos)
        return "(none)";
    const std::size_t end = xml.find("</" + name + ">", begin);
    // An element that is never closed gives an empty text, unlike the "(none)" of an absent one.
    return xml.substr(begin + open.size(), end == std::string::npos ? 0 : end - begin - open.size());
}

std::vector<TracedCall> TracedCalls(const std::string& straceOutput)
{
    std::vector<TracedCall> calls;
    std::map<std::string, int> seen;
    std::istringstream lines(straceOutput);
    for (std::string line; std::getline(lines, line);) {
        // "PID  call(arguments) = result"
        const std::size_t name = line.find_first_not_of(' ', line.find(' '));
        const std::size_t paren = line.find('(', name);
        // Lines without an opening parenthesis are skipped. That includes the "resumed" half of a
        // call strace split in two, so such a call counts once, by its first half.
        if (name == std::string::npos || paren == std::string::npos)
            continue;
        const std::string call = line.substr(name, paren - name);
        // Counted per name: fsync, rename, fsync get 1, 1 and 2.
        calls.push_back({call, ++seen[call], line});
    }
    return calls;
}

namespace {

std::string Command(const fs::path& host, const std::vector<std::string>& arguments)
{
    // Both variables are removed so that settings in the tester's environment do not reach the
    // program.
    std::string command = "env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES " + Quote(host.string());
    for (const auto& a : arguments)
        command += " " + Quote(a);
    return command;
}

fs::path OwnHost()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "mxfxmp";
}

// The build tree may lie below a folder only its owner may enter (a fresh clone in mktemp -d).
fs::path HostForOtherUsers()
{
    // Static, so the copying happens once per test process and the folder stays until it exits. It
    // is declared before the path that is built from it.
    static const mxfxmp::test::ScratchDir copies;
    static const fs::path host = [] {
        const fs::path bin = OwnHost().parent_path();
        fs::permissions(copies.path(), fs::perms(0755));
        for (const char* name : {"mxfxmp", "libmxfxmp.so"})
            fs::copy_file(bin / name, copies / name, fs::copy_options::overwrite_existing);
        fs::copy(bin / "Dictionaries", copies / "Dictionaries", fs::copy_options::recursive);
        fs::permissions(copies / "Dictionaries", fs::perms(0755));
        return copies / "mxfxmp";
    }();
    return host;
}

} // namespace

Outcome Host(const std::vector<std::string>& arguments)
{
    return Run(Command(OwnHost(), arguments));
}

std::string HostProgram()
{
    return Command(OwnHost(), {});
}

Outcome HostWithInput(const std::vector<std::string>& arguments, const std::string& input)
{
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / "in", input);
    // Does not go through Run, whose closing </dev/null would override this stdin, as the last
    // redirection wins.
    const std::string line = Command(OwnHost(), arguments) + " >" + Quote((dir / "out").string()) + " 2>" +
                             Quote((dir / "err").string()) + " <" + Quote((dir / "in").string());
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, mxfxmp::test::readFile(dir / "out"),
            mxfxmp::test::readFile(dir / "err")};
}

Outcome HostUnder(const std::string& wrapper, const std::vector<std::string>& arguments)
{
    return Run(wrapper + " " + Command(OwnHost(), arguments));
}

Outcome HostAsAnotherUser(const std::vector<std::string>& arguments)
{
    if (::geteuid() != 0)
        return Host(arguments);
    // Root's supplementary groups are dropped as well, since they could still grant access through
    // group permissions.
    return Run("setpriv --reuid=65534 --regid=65534 --clear-groups " + Command(HostForOtherUsers(), arguments));
}

} // namespace mxfxmp::writetest
