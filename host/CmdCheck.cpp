// mxfxmp check FILE...: validates AS-11 delivery files and shows what they hold.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "check/CheckFile.hpp"
#include "check/CheckText.hpp"
#include "host/CmdCheckJson.hpp"
#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

namespace mxfxmp::host {

namespace {

struct CheckOptions {
    std::vector<std::string> files;
    bool json = false;
    bool verbose = false;
};

check::DictionaryHandle LoadDictionary(const GlobalOptions& global)
{
    const std::filesystem::path file = DictionariesDirectory(global) / "mxf_file_as11.bin";
    try {
        return check::LoadCheckDictionary(file);
    } catch (const MXF::SDK::Exceptions::BaseException& e) {
        throw HostError(Utf8Path(file), std::string("the AS-11 dictionary cannot be loaded: ") + e.what());
    }
}

int RunCheck(const GlobalOptions& global, const CheckOptions& options)
{
    const check::DictionaryHandle dictionary = LoadDictionary(global);
    bool failed = false;
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const std::string& file : options.files) {
        const check::CheckResult result = check::CheckFile(PathFromUtf8(file), file, dictionary);
        if (!result.facts.opened) {
            std::cerr << "mxfxmp: " << file << ": " << result.facts.fatal << '\n';
            failed = true;
            continue;
        }
        failed = failed || result.fails > 0;
        if (options.json)
            all.push_back(CheckResultJson(result));
        else
            std::cout << check::FormatCheckText(result, {options.verbose});
    }
    if (options.json)
        std::cout << all.dump(2) << '\n';
    return failed ? kExitFailure : kExitSuccess;
}

} // namespace

void SetupCheck(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand(
        "check", "Check AS-11 delivery files against the AS-11 core and UK DPP rules and show what they hold");
    check->add_option("FILE", options->files, "MXF files")->required();
    check->add_flag("--json", options->json, "One JSON object per file (shape mxfxmp-check 1, see the README)");
    check->add_flag("--verbose", options->verbose, "List every PASS verdict, not only their count");
    check->footer("Exit status: 0 when no rule FAILs, 1 when one does or a file cannot be checked.");
    check->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunCheck(global, *options); };
    });
}

} // namespace mxfxmp::host
