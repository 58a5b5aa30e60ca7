// mxfxmp check FILE...: judges AS-11 delivery files against their shim's rules and shows what
// they hold. The checker (check/) reads and judges and writes every format; this only prints.

#include <CLI/CLI.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "check/CheckHtml.hpp"
#include "check/ReportFormats.hpp"
#include "host/CmdCheckPages.hpp"
#include "host/Commands.hpp"
#include "host/FileCondition.hpp"
#include "host/FileNotices.hpp"
#include "host/FileRunner.hpp"
#include "host/HostDirectories.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/PathText.hpp"
#include "host/RemoteInputs.hpp"
#include "mapping/ShimProfile.hpp"
#include "mxf/MXFFilePatterns.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace mxfxmp::host {

namespace {

namespace fs = std::filesystem;

struct CheckCommandOptions {
    RunnerOptions runner;
    std::string format = "text";
    bool json = false;
    std::string outputDir;
    bool verbose = false;
    bool strict = false;
    bool deep = false;
    std::string shim;
    std::vector<std::string> conditionTexts;
    std::vector<FileCondition> conditions; // --if
};

// The checker reads with the AS-11 dictionary of the "dictionaries" directory, as the plug-in
// does; a dictionary that cannot be loaded fails the run before any file is opened.
void PrepareDictionary(const GlobalOptions& global)
{
    const fs::path directory = DictionariesDirectory(global);
    RegisterDictionariesDirectory(directory);
    const std::string file = Utf8Path(directory / "mxf_file_as11.bin");
    try {
        (void)XMP_PLUGIN::GetDictionary(XMP_PLUGIN::kDictionaryAS11);
    } catch (const XMP_Error& e) {
        throw HostError(file, std::string("the AS-11 dictionary cannot be loaded: ") + e.GetErrMsg());
    } catch (const std::exception& e) {
        throw HostError(file, std::string("the AS-11 dictionary cannot be loaded: ") + e.what());
    }
}

// A folder holds many kinds of files; only those that start with a header partition pack are
// deliveries to judge. The check needs no plug-in, so its own look at the first key decides.
bool StartsAsMXF(const fs::path& file)
{
    if (IsRemoteInput(Utf8Path(file))) {
        // One that cannot be read is taken, and its check names the failure.
        const auto first = RemoteFirstBytes(Utf8Path(file), 16, true);
        return !first || (first->size() == 16 &&
               XMP_PLUGIN::MatchesHeaderPartitionKey(std::span<const std::uint8_t, 16>(first->data(), 16)));
    }
    std::ifstream in(file, std::ios::binary);
    std::array<std::uint8_t, 16> key{};
    errno = 0;
    if (!in.read(reinterpret_cast<char*>(key.data()), key.size())) {
        // Bytes that could not be read say nothing about the format: the file fails, it is not
        // passed over. One that cannot be opened, or is shorter than a key, is not taken up.
        if (in.bad())
            throw HostError(Utf8Path(file), std::string("cannot read 16 bytes at offset 0: ") +
                                                (errno != 0 ? std::strerror(errno) : "read failure"));
        return false;
    }
    return XMP_PLUGIN::MatchesHeaderPartitionKey(key);
}

std::string ShimNames()
{
    std::string names;
    for (const XMP_PLUGIN::ShimProfile& p : XMP_PLUGIN::ShimProfiles())
        names += (names.empty() ? "" : ", ") + std::string(p.key);
    return names;
}

// --format html --output-dir: each page gets its name before the work starts, in the order of
// the files, and the workers write it under that name; only a page whose name a file of another
// program holds is named again when its turn to be printed comes. Then the index of them all.
class PageSet {
public:
    explicit PageSet(const std::string& folder) : folder_(PathFromUtf8(folder)) {}

    ~PageSet()
    {
        for (const auto& [file, waiting] : pending_)
            for (const Pending& pending : waiting)
                if (!pending.placed)
                    CheckPageFolder::Discard(pending.staged);
    }

    // Before the work: the names, kept for the pages of this run (a file named twice is checked
    // under its first name only).
    void Prepare(const std::vector<FileTarget>& targets)
    {
        for (const FileTarget& target : targets)
            names_[target.shown].push_back(folder_.Reserve(check::PageNameOf(target.shown)));
    }

    // On a worker: the page of a file that was checked, written under its name unless a file of
    // another program has it or it holds this page already, and its index row.
    void Checked(const FileTarget& target, const std::string& page, check::HtmlIndexRow row)
    {
        std::string name;
        {
            std::lock_guard lock(mutex_);
            if (auto& names = names_[target.shown]; !names.empty()) {
                name = std::move(names.front());
                names.pop_front();
            }
        }
        const auto holder = name.empty() ? CheckPageFolder::Holder::Foreign : folder_.HolderOf(name, page);
        Pending pending{{}, false, std::move(row)};
        if (holder == CheckPageFolder::Holder::Foreign) {
            pending.staged = folder_.Stage(page); // named when its turn comes
        } else {
            // A second run over unchanged files finds their pages as they would be written: kept.
            if (holder == CheckPageFolder::Holder::Free)
                folder_.Write(name, page);
            pending.placed = true;
            pending.row.page = name;
        }
        std::lock_guard lock(mutex_);
        pending_[target.shown].push_back(std::move(pending));
    }

    // On the printing thread, in order: the page's index row; the page itself goes to the folder
    // instead of stdout.
    void Deliver(const FileTarget& target, FileOutcome& outcome)
    {
        Pending pending;
        {
            std::lock_guard lock(mutex_);
            if (auto& waiting = pending_[target.shown]; !waiting.empty()) {
                pending = std::move(waiting.front());
                waiting.pop_front();
            }
        }
        // A file the run's condition passed over gets no row.
        if (outcome.notMatching) {
            if (!pending.placed && !pending.staged.empty())
                CheckPageFolder::Discard(pending.staged);
            return;
        }
        check::HtmlIndexRow row = std::move(pending.row);
        row.file = target.shown;
        if (!outcome.error && !pending.staged.empty() && !pending.placed) {
            try {
                row.page = folder_.Place(pending.staged, check::PageNameOf(target.shown));
            } catch (const HostError& error) {
                outcome.error = error.what();
            }
        } else if (!pending.staged.empty() && !pending.placed) {
            CheckPageFolder::Discard(pending.staged);
        }
        if (outcome.error) {
            row.page.reset();
            row.error = *outcome.error;
        }
        rows_.push_back(std::move(row));
    }

    void WriteIndex(const std::string& generator)
    {
        folder_.WriteIndex(check::FormatCheckHtmlIndex(rows_, {generator}));
    }

private:
    struct Pending {
        std::filesystem::path staged;
        bool placed = false; // renamed to its name already
        check::HtmlIndexRow row;
    };
    CheckPageFolder folder_;
    std::mutex mutex_;
    std::map<std::string, std::deque<std::string>> names_;
    std::map<std::string, std::deque<Pending>> pending_;
    std::vector<check::HtmlIndexRow> rows_;
};

int RunCheck(const GlobalOptions& global, const CheckCommandOptions& options)
{
    const std::string format = options.json ? std::string("json") : options.format;
    const bool html = format == "html";
    const auto report = check::ParseReportFormat(format);
    if (!html && !report)
        throw HostError("--format " + format, "one of " + std::string(check::ReportFormatNames()) + ", html");
    PrepareDictionary(global);
    const std::string generator = std::string("mxfxmp ") + ProgramVersion();
    std::optional<PageSet> pages;
    if (!options.outputDir.empty())
        pages.emplace(options.outputDir);

    FileCommand command;
    command.doneVerb = "checked";
    command.failingNoun = options.strict ? "with FAIL or WARN verdicts" : "with FAIL verdicts";
    command.wantedNoun = "MXF files";
    command.wanted = StartsAsMXF;
    if (report) {
        const check::ReportFraming framing = check::FramingOf(*report);
        command.begin = framing.begin;
        command.separator = framing.separator;
        command.end = framing.end;
        command.empty = framing.empty;
    }
    // The page shows the metadata as read shows it: the plug-in's packet, read by the checker.
    const check::CheckOptions checkOptions{options.deep, options.shim, html};
    const check::ReportOptions reportOptions{options.verbose, options.strict};
    // --if judges the packet the plug-in reads, as read and set do.
    std::optional<HostSession> session;
    if (!options.conditions.empty())
        session.emplace(global);
    command.work = [&](const FileTarget& target) {
        FileOutcome outcome;
        if (session && !MeetsConditions(options.conditions, ReadFilePacket(*session, target.path))) {
            outcome.notMatching = true;
            return outcome;
        }
        try {
            const check::CheckReport result = check::CheckFile(target.path, target.shown, checkOptions);
            if (!result.facts.opened) {
                outcome.error = result.facts.fatal;
                return outcome;
            }
            const bool passes = result.Passes(options.strict);
            outcome.failing = !passes;
            if (html && pages) {
                // Written and freed here: the printing thread gets only the index row.
                pages->Checked(target, check::FormatCheckHtml(result, {generator}), check::IndexRowOf(result));
            } else if (html) {
                outcome.out = check::FormatCheckHtml(result, {generator});
            } else if (!(options.runner.quiet && passes)) { // -q: only the files that do not pass
                outcome.out = check::FormatReport(result, *report, reportOptions);
            }
        } catch (const XMP_Error& e) {
            if (e.GetID() != kXMPErr_ReadError)
                throw;
            outcome.error = e.GetErrMsg();
        }
        return outcome;
    };
    if (pages) {
        // A page per file: a file named twice (a link, another spelling) gets one page and one
        // index row, under its first name.
        command.oncePerFile = true;
        command.prepare = [&](const std::vector<FileTarget>& targets) { pages->Prepare(targets); };
        command.deliver = [&](const FileTarget& target, FileOutcome& outcome) { pages->Deliver(target, outcome); };
    }
    const int status = AfterConditions(options.conditions, RunFiles(options.runner, command));
    if (!pages)
        return status;
    pages->WriteIndex(generator);
    return status;
}

// One page goes to stdout; a run that may cover several files needs a folder for them.
void CheckOutputChoice(const CheckCommandOptions& options)
{
    const std::string format = options.json ? std::string("json") : options.format;
    if (!options.outputDir.empty() && format != "html")
        throw CLI::ValidationError("--output-dir", "is for --format html");
    if (format != "html" || !options.outputDir.empty())
        return;
    const auto& inputs = options.runner.inputs;
    std::error_code error;
    if (inputs.size() != 1 || inputs.front() == "-" || fs::is_directory(PathFromUtf8(inputs.front()), error))
        throw CLI::ValidationError("--format html",
                                   "writes one page to stdout; several files need --output-dir DIR");
}

} // namespace

void SetupCheck(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<CheckCommandOptions>();
    CLI::App* check = app.add_subcommand(
        "check", "Check AS-11 delivery files against the rules of their shim and show what they hold");
    AddFileArguments(*check, options->runner, "The MXF files");
    check->add_option("--format", options->format,
                      "text (default), json (as --json), junit (JUnit XML for CI), csv (a row per file and verdict), "
                      "or html: one self-contained page for people, with the programme's timeline")
        ->check(CLI::IsMember({"text", "json", "junit", "csv", "html"}))
        ->type_name("FORMAT");
    check->add_flag("--json", options->json, "The same as --format json (shape mxfxmp-check 2, see the README)");
    check->add_option("--output-dir", options->outputDir,
                      "With --format html: one page per file in DIR (names from the files' paths) and index.html "
                      "linking them; other files in DIR are left alone")
        ->type_name("DIR");
    check->add_option("--shim", options->shim,
                      "Judge against this shim whatever the file says: " + ShimNames() + " (or a shim name)")
        ->check(CLI::Validator(
            [](const std::string& name) {
                return XMP_PLUGIN::FindShimProfile(name) ? std::string() : "no such shim; one of " + ShimNames();
            },
            "SHIM"));
    AddConditionOption(*check, options->conditionTexts);
    check->add_flag("--strict", options->strict, "A WARN fails the exit status too");
    check->add_flag("--deep", options->deep,
                    "Also read the essence and the index table segments, for the rules that need them");
    check->add_flag("--verbose", options->verbose, "List every PASS verdict, not only their count");
    check->footer("-q prints only the files that do not pass (and leaves out the closing count).\n"
                  "Exit status: 0 when no rule FAILs (WARNs change nothing unless --strict), 1 when one does or a "
                  "file cannot be checked, 2 usage error.");
    check->callback([&global, &chosen, options] {
        options->conditions = ParseConditions(options->conditionTexts);
        CheckOutputChoice(*options);
        chosen = [&global, options] { return RunCheck(global, *options); };
    });
}

} // namespace mxfxmp::host
