// mxfxmp check FILE...: validates AS-11 delivery files and shows what they hold.

#include <CLI/CLI.hpp>

#include <array>
#include <fstream>
#include <memory>

#include "check/CheckFile.hpp"
#include "check/CheckText.hpp"
#include "host/CmdCheckJson.hpp"
#include "host/Commands.hpp"
#include "host/FileRunner.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "host/RemoteInputs.hpp"
#include "mxf/MXFFilePatterns.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

namespace mxfxmp::host {

namespace {

namespace fs = std::filesystem;

struct CheckOptions {
    RunnerOptions runner;
    bool json = false;
    bool verbose = false;
};

check::DictionaryHandle LoadDictionary(const GlobalOptions& global)
{
    const fs::path file = DictionariesDirectory(global) / "mxf_file_as11.bin";
    try {
        return check::LoadCheckDictionary(file);
    } catch (const MXF::SDK::Exceptions::BaseException& e) {
        throw HostError(Utf8Path(file), std::string("the AS-11 dictionary cannot be loaded: ") + e.what());
    }
}

// A folder holds many kinds of files; only those that start with a header partition pack are
// deliveries to judge. The check needs no plug-in, so its own look at the first key decides.
bool StartsAsMXF(const fs::path& file)
{
    if (IsRemoteInput(Utf8Path(file))) {
        const auto first = RemoteFirstBytes(Utf8Path(file), 16);
        return first && first->size() == 16 &&
               XMP_PLUGIN::MatchesHeaderPartitionKey(std::span<const std::uint8_t, 16>(first->data(), 16));
    }
    std::ifstream in(file, std::ios::binary);
    std::array<std::uint8_t, 16> key{};
    if (!in.read(reinterpret_cast<char*>(key.data()), key.size()))
        return false;
    return XMP_PLUGIN::MatchesHeaderPartitionKey(key);
}

// Each line of `text` indented by two spaces, as an element of the top-level array.
std::string Indented(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    out += "  ";
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out += "  ";
    }
    return out;
}

int RunCheck(const GlobalOptions& global, const CheckOptions& options)
{
    const check::DictionaryHandle dictionary = LoadDictionary(global);
    FileCommand command;
    command.doneVerb = "checked";
    command.failingNoun = "with FAIL verdicts";
    command.wantedNoun = "MXF files";
    command.wanted = StartsAsMXF;
    if (options.json) {
        command.begin = "[\n";
        command.separator = ",\n";
        command.end = "\n]\n";
        command.empty = "[]\n";
    }
    command.work = [&](const FileTarget& target) {
        const check::CheckResult result = check::CheckFile(target.path, target.shown, dictionary);
        FileOutcome outcome;
        if (!result.facts.opened) {
            outcome.error = result.facts.fatal;
            return outcome;
        }
        outcome.failing = result.fails > 0;
        outcome.out = options.json ? Indented(CheckResultJson(result).dump(2))
                                   : check::FormatCheckText(result, {options.verbose});
        return outcome;
    };
    return RunFiles(options.runner, command);
}

} // namespace

void SetupCheck(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand(
        "check", "Check AS-11 delivery files against the AS-11 core and UK DPP rules and show what they hold");
    AddFileArguments(*check, options->runner, "The MXF files");
    check->add_flag("--json", options->json, "One JSON array, an object per file (shape mxfxmp-check 1, see the README)");
    check->add_flag("--verbose", options->verbose, "List every PASS verdict, not only their count");
    check->footer("Exit status: 0 when no rule FAILs (WARNs change nothing), 1 when one does or a file cannot be "
                  "checked, 2 usage error.");
    check->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunCheck(global, *options); };
    });
}

} // namespace mxfxmp::host
