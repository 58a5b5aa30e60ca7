// mxfxmp check FILE...: validates AS-11 delivery files and shows what they hold.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "check/CheckFile.hpp"
#include "check/CheckText.hpp"
#include "host/CmdCheckJson.hpp"
#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "mxf/MXFFilePatterns.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

namespace mxfxmp::host {

namespace {

namespace fs = std::filesystem;

struct CheckOptions {
    std::vector<std::string> inputs;
    bool recursive = false;
    unsigned jobs = 0;
    bool json = false;
    bool verbose = false;
};

struct CheckTarget {
    fs::path path;
    std::string shown;
    std::string error; // set: not checked (a folder without -r), printed on stderr
};

// One file's report, made on a worker thread and printed in the order the files were given.
struct CheckOutcome {
    std::string out;
    std::string error; // the file could not be checked
    bool failed = false;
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
// deliveries to judge.
bool StartsAsMXF(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::array<std::uint8_t, 16> key{};
    if (!in.read(reinterpret_cast<char*>(key.data()), key.size()))
        return false;
    return XMP_PLUGIN::MatchesHeaderPartitionKey(key);
}

std::vector<CheckTarget> ExpandInputs(const CheckOptions& options)
{
    std::vector<CheckTarget> targets;
    for (const std::string& input : options.inputs) {
        const fs::path path = PathFromUtf8(input);
        std::error_code ec;
        if (!fs::is_directory(path, ec)) {
            targets.push_back({path, input, {}});
            continue;
        }
        if (!options.recursive) {
            targets.push_back({path, input, "a folder (use -r to check the MXF files below it)"});
            continue;
        }
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && StartsAsMXF(it->path()))
                found.push_back(it->path());
        }
        if (ec)
            targets.push_back({path, input, "the folder cannot be listed: " + ec.message()});
        std::sort(found.begin(), found.end());
        if (found.empty() && !ec)
            targets.push_back({path, input, "no MXF files found in this folder"});
        for (const fs::path& file : found)
            targets.push_back({file, Utf8Path(file), {}});
    }
    return targets;
}

CheckOutcome CheckOne(const CheckTarget& target, const check::DictionaryHandle& dictionary,
                      const CheckOptions& options)
{
    CheckOutcome outcome;
    if (!target.error.empty()) {
        outcome.error = target.error;
        return outcome;
    }
    const check::CheckResult result = check::CheckFile(target.path, target.shown, dictionary);
    if (!result.facts.opened) {
        outcome.error = result.facts.fatal;
        return outcome;
    }
    outcome.failed = result.fails > 0;
    if (options.json) {
        // An element of the top-level array, indented one level.
        const std::string object = CheckResultJson(result).dump(2);
        outcome.out = "  ";
        for (const char c : object) {
            outcome.out += c;
            if (c == '\n')
                outcome.out += "  ";
        }
    } else {
        outcome.out = check::FormatCheckText(result, {options.verbose});
    }
    return outcome;
}

int RunCheck(const GlobalOptions& global, const CheckOptions& options)
{
    const check::DictionaryHandle dictionary = LoadDictionary(global);
    const std::vector<CheckTarget> targets = ExpandInputs(options);

    // Workers take the next file; the printer waits for each in turn, so output keeps the order
    // of the files while later ones are being checked.
    std::vector<std::optional<CheckOutcome>> outcomes(targets.size());
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t asked = options.jobs ? options.jobs : cores;
    const std::size_t workers = std::clamp<std::size_t>(asked, 1, std::max<std::size_t>(targets.size(), 1));
    std::vector<std::jthread> pool;
    for (std::size_t w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (;;) {
                const std::size_t i = next.fetch_add(1);
                if (i >= targets.size())
                    return;
                CheckOutcome outcome;
                try {
                    outcome = CheckOne(targets[i], dictionary, options);
                } catch (const std::exception& e) {
                    outcome.error = e.what();
                }
                const std::lock_guard lock(mutex);
                outcomes[i] = std::move(outcome);
                ready.notify_all();
            }
        });
    }

    bool failed = false, printed = false;
    if (options.json)
        std::cout << '[';
    for (std::size_t i = 0; i < targets.size(); ++i) {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return outcomes[i].has_value(); });
        const CheckOutcome outcome = std::move(*outcomes[i]);
        outcomes[i].reset();
        lock.unlock();
        if (!outcome.error.empty()) {
            std::cout.flush();
            std::cerr << "mxfxmp: " << targets[i].shown << ": " << outcome.error << '\n';
            failed = true;
            continue;
        }
        failed = failed || outcome.failed;
        if (options.json)
            std::cout << (printed ? ",\n" : "\n");
        std::cout << outcome.out;
        printed = true;
    }
    if (options.json)
        std::cout << (printed ? "\n]\n" : "]\n");
    std::cout.flush();
    if (!std::cout)
        throw HostError("standard output", "cannot be written");
    return failed ? kExitFailure : kExitSuccess;
}

} // namespace

void SetupCheck(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand(
        "check", "Check AS-11 delivery files against the AS-11 core and UK DPP rules and show what they hold");
    check->add_option("FILE", options->inputs, "MXF files, or folders with -r")->required();
    check->add_flag("-r,--recursive", options->recursive, "Check every MXF file below the folders named");
    check->add_option("-j,--jobs", options->jobs, "Files checked at once (default: one per core)")
        ->check(CLI::Range(1u, 1024u));
    check->add_flag("--json", options->json, "One JSON array, an object per file (shape mxfxmp-check 1, see the README)");
    check->add_flag("--verbose", options->verbose, "List every PASS verdict, not only their count");
    check->footer("Exit status: 0 when no rule FAILs, 1 when one does or a file cannot be checked, 2 usage error.");
    check->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunCheck(global, *options); };
    });
}

} // namespace mxfxmp::host
