// mxfxmp read FILE...: each file's XMP packet on stdout, or one JSON array for scripts.

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
#include <mutex>

#include "check/PacketView.hpp"
#include "check/ReadFileFacts.hpp"
#include "host/Commands.hpp"
#include "host/FileCondition.hpp"
#include "host/FileNotices.hpp"
#include "host/FileRunner.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/PacketCsv.hpp"
#include "host/PacketJson.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

namespace {

struct ReadOptions {
    RunnerOptions runner;
    std::vector<std::string> conditionTexts;
    std::vector<FileCondition> conditions;
    bool json = false;
    bool csv = false;
    bool text = false;
};

// The file's timecode, for positions and parts shown as timecodes; nothing when the file has none
// the checker's reader finds.
std::optional<check::PacketTimeline> TimelineOf(const FileTarget& target)
{
    const check::FileFacts facts = check::ReadFileFacts(target.path, target.shown);
    const check::TimelineFacts& timeline = facts.timeline;
    if (!facts.opened || timeline.timecodeBase == 0 || !timeline.startTimecode)
        return std::nullopt;
    return check::PacketTimeline{check::TimecodeBase{timeline.timecodeBase, timeline.dropFrame}, *timeline.startTimecode};
}

// Each line of `text` indented by two spaces, as an element of the top-level array.
std::string Indented(const std::string& text)
{
    std::string out = "  ";
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out += "  ";
    }
    return out;
}

int RunRead(const GlobalOptions& global, const ReadOptions& options)
{
    HostSession session(global);
    const JsonProvenance provenance{ProgramVersion(), session.Manifest().moduleIdentifier,
                                    session.Manifest().build};
    FileCommand command;
    command.doneVerb = "read";
    command.wantedNoun = "MXF files";
    // Scripts must be able to tell a read that lacks the file's AS-11 values from a full one.
    command.failingNoun = "with damaged AS-11 metadata";
    command.wanted = [&](const std::filesystem::path& file) { return session.PassesManifestCheck(file); };
    // A sheet's columns are known only once every file is read: the rows wait for the last one.
    CsvSheet sheet;
    std::mutex rowsMutex;
    std::map<std::size_t, std::vector<std::pair<std::string, CsvValue>>> rows;
    if (options.csv) {
        command.deliver = [&](const FileTarget& target, FileOutcome& outcome) {
            if (outcome.error)
                return;
            std::lock_guard lock(rowsMutex);
            const auto row = rows.find(target.index);
            if (row == rows.end())
                return;
            sheet.AddRow(target.shown, outcome.warnings, std::move(row->second));
            rows.erase(row);
        };
        command.finish = [&] { return sheet.Empty() ? std::string() : sheet.Text(); };
    } else if (options.json) {
        command.begin = "[\n";
        command.separator = ",\n";
        command.end = "\n]\n";
        command.empty = "[]\n";
    } else {
        command.headed = true;
    }
    command.work = [&](const FileTarget& target) {
        auto instance = session.OpenAccepted(target.path, kOpenForRead | (target.sidecarUnlisted ? kOpenNoSidecar : 0));
        std::string packet = instance->ReadPacket();
        FileOutcome outcome;
        AddFileNotices(*instance, outcome);
        // The plug-in's only read warning: AS-11 metadata that is there but cannot be decoded.
        outcome.failing = !outcome.warnings.empty();
        // What the plug-in hands over must be XMP; a sidecar that is not is named, not printed.
        try {
            if (!options.conditions.empty()) {
                SXMPMeta meta;
                meta.ParsePacket(packet);
                if (!MeetsConditions(options.conditions, meta)) {
                    outcome.notMatching = true;
                    outcome.failing = false;
                    return outcome;
                }
            }
            if (options.csv) {
                SXMPMeta meta;
                meta.ParsePacket(packet);
                auto values = PacketCsvValues(meta);
                std::lock_guard lock(rowsMutex);
                rows.emplace(target.index, std::move(values));
                return outcome;
            }
            if (options.text) {
                SXMPMeta meta;
                meta.ParsePacket(packet);
                outcome.out = check::FormatPacketRows(check::PacketRows(meta, TimelineOf(target)));
                return outcome;
            }
            if (options.json) {
                outcome.out = Indented(JsonText(FileObject(target.shown, provenance, outcome.warnings, packet)));
                return outcome;
            }
            SXMPMeta check;
            check.ParsePacket(packet);
        } catch (const XMP_Error& e) {
            throw HostError(target.shown, std::string("the XMP packet does not parse: ") + e.GetErrMsg());
        }
        // Moved, with room for the line end made exactly: a large packet is not held twice.
        const bool ended = packet.empty() || packet.back() == '\n';
        outcome.out = std::move(packet);
        if (!ended) {
            outcome.out.reserve(outcome.out.size() + 1);
            outcome.out += '\n';
        }
        return outcome;
    };
    return AfterConditions(options.conditions, RunFiles(options.runner, command));
}

} // namespace

void SetupRead(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<ReadOptions>();
    CLI::App* read = app.add_subcommand(
        "read", "Print the XMP packet of MXF files (sidecar and AS-11 properties)");
    AddFileArguments(*read, options->runner, "The MXF files");
    read->add_flag("--json", options->json,
                   "Print one JSON array, an object per file: SourceFile, then each property typed "
                   "by its kind (see the README)");
    AddConditionOption(*read, options->conditionTexts);
    read->add_flag("--text", options->text,
                   "Print each file for people: Property : value lines grouped by namespace, lists one item a "
                   "line, positions and parts as timecodes")
        ->excludes("--json");
    read->add_flag("--csv", options->csv,
                   "Print one sheet (RFC 4180): a row per file, SourceFile first, a column per property; "
                   "list items joined by | (see the README); mxfxmp set --csv takes it back")
        ->excludes("--json")
        ->excludes("--text");
    read->footer("Exit status: 0 every file read, 1 some failed or had AS-11 metadata that could not be "
                 "decoded (such a file is still printed, without its AS-11 values, with a warning on "
                 "stderr), 2 usage error.");
    read->callback([&global, &chosen, options] {
        options->conditions = ParseConditions(options->conditionTexts);
        chosen = [&global, options] { return RunRead(global, *options); };
    });
}

} // namespace mxfxmp::host
