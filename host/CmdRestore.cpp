// mxfxmp restore FILE...: put back the metadata from before the first update made with --backup.

#include <CLI/CLI.hpp>

#include <memory>

#include "host/Commands.hpp"
#include "host/FileNotices.hpp"
#include "host/FileRunner.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/ReportText.hpp"

namespace mxfxmp::host {

namespace {

// Undoes stores made with a backup. Each file is opened with the restore flag, its packet is read
// once, and the notices the instance leaves are turned into the outcome's text and warnings.
// SetupRestore only declares the arguments and puts a closure in `chosen`; RunRestore does its
// work when that closure is run.
struct RestoreOptions {
    RunnerOptions runner;
};

int RunRestore(const GlobalOptions& global, const RestoreOptions& options)
{
    HostSession session(global);
    FileCommand command;
    command.doneVerb = "restored";
    command.wantedNoun = "MXF files";
    command.wanted = [&](const std::filesystem::path& file) { return session.PassesManifestCheck(file); };
    command.headed = true;
    command.oncePerFile = true;
    command.work = [&](const FileTarget& target) {
        // The instance puts the backup back before it reads anything.
        auto instance = session.OpenAccepted(target.path, kOpenForUpdate | kOpenRestoreBackup);
        (void)instance->ReadPacket();
        // A restore shows itself only as a notice, so an empty list is raised as a failure even
        // though the open and the read went through. When there are several reports, the last one
        // gives both the text and the warnings.
        const auto reports = ReportsOf(instance->Notices(), kMXFXMP_ReportRestored);
        if (reports.empty())
            throw HostError("", "the plug-in restored nothing (is there a " + target.shown + ".mxfxmp-backup?)");
        FileOutcome outcome;
        // Quiet drops the description only; the warnings below are gathered either way.
        if (!options.runner.quiet)
            outcome.out = DescribeRestore(reports.back()) + "\n";
        // The file is restored; a clean-up step after that failed (exit status 0).
        for (const auto& warning : reports.back().Values("warning"))
            outcome.warnings.push_back("restored, but " + warning);
        // These do not set `failing`, so damaged metadata in a restored file stays a warning here.
        for (const auto& report : ReportsOf(instance->Notices(), kMXFXMP_ReportReadWarning))
            outcome.warnings.push_back(DescribeReadWarning(report));
        return outcome;
    };
    return RunFiles(options.runner, command);
}

} // namespace

void SetupRestore(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<RestoreOptions>();
    CLI::App* restore = app.add_subcommand(
        "restore", "Put back the metadata from before the first update made with --backup (FILE.mxfxmp-backup)");
    AddFileArguments(*restore, options->runner, "The MXF files");
    restore->footer("Only the metadata bytes are kept and restored, never essence. Every store since the "
                    "backup was made is undone with it; a file another program changed since is refused.\nExit status: 0 every file restored (a warning says when "
                    "a clean-up step after the restore failed, such as removing the backup), 1 some were not "
                    "(nothing of such a file was changed), 2 usage error.");
    // `options` is held by shared pointer and outlives this function; `global` and `chosen` are
    // references the caller must keep alive until the run is over.
    restore->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunRestore(global, *options); };
    });
}

} // namespace mxfxmp::host
