// Open flags and the summary of a store.

#include "host/StoreOutcome.hpp"

#include <CLI/CLI.hpp>

#include "host/HostError.hpp"
#include "host/ReportText.hpp"
#include "host/WriteAccess.hpp"

namespace mxfxmp::host {

// The flags are bound to the fields by reference and filled in while CLI11 parses, so the options
// object must outlive the parse of the command.
void AddStoreOptions(CLI::App& command, StoreOptions& options)
{
    command.add_flag("--safe", options.safe, "Replace the sidecar through a temporary file and a swap");
    command.add_flag("-n,--dry-run", options.dryRun,
                     "Check and plan the update, print what would change, write nothing");
    command.add_flag("--backup", options.backup,
                     "Keep the file's previous metadata beside it (FILE.mxfxmp-backup) for mxfxmp restore; a "
                     "backup already there keeps the metadata from before its first store, and every later "
                     "store extends it");
}

// Each option adds its own bit to the update flag: a dry run with a backup gives kOpenForUpdate |
// kOpenPlanOnly | kOpenKeepBackup. The safe option adds no bit here.
std::uint32_t StoreOpenFlags(const StoreOptions& options)
{
    std::uint32_t flags = kOpenForUpdate;
    if (options.dryRun)
        flags |= kOpenPlanOnly;
    if (options.backup)
        flags |= kOpenKeepBackup;
    return flags;
}

std::vector<std::string> DescribeStore(const HandlerInstance& instance, const StoreOptions& options)
{
    const std::vector<ReportFields> reports = ReportsOf(instance.Notices(), kMXFXMP_ReportUpdate);
    std::vector<std::string> lines;
    // Without a report a dry run has nothing to confirm that it stayed a plan, so it fails; a real
    // store has already succeeded and gets a plain line instead.
    if (reports.empty()) {
        if (options.dryRun)
            throw HostError("", "the plug-in sent no plan for the dry run; it may have written the file");
        lines.push_back("stored (the plug-in reported no details)");
    } else {
        // With several update reports among the notices, the last one counts, here and in the two
        // queries at the end of the file.
        const ReportFields& report = reports.back();
        // rfind from position 0 is a prefix test: "planned-x" passes, while "x-planned-" or a
        // report without a result (read as an empty text) raises the error.
        if (options.dryRun && report.Value("result").value_or("").rfind("planned-", 0) != 0)
            throw HostError("", "the plug-in reported \"" + report.Value("result").value_or("") +
                                    "\" for a dry run: the file may have been written");
        lines = DescribeUpdate(report);
    }
    const std::string backup = reports.empty() ? std::string() : reports.back().Value("backup").value_or("");
    // Tested before the option, because an extended backup restores to an older state than the one
    // just replaced, and the general line below would promise the wrong one.
    if (backup == "extended")
        lines.push_back("the backup still holds the metadata from before its first store: mxfxmp restore puts that back");
    // The plug-in refuses a flag it does not honour, so a store that succeeded kept the backup.
    else if (options.backup && !options.dryRun)
        lines.push_back("previous metadata kept: mxfxmp restore puts it back");
    return lines;
}

// The store's result passes through untouched, and so does any exception that is not a HostError.
FileOutcome WithStoreAccessExplained(const FileTarget& target, const std::function<FileOutcome()>& store)
{
    try {
        return store();
    } catch (const HostError& error) {
        // The host's file primitives name neither the file nor the cause: a permission failure
        // (code 112) when a file cannot be opened for writing, a failed creation of the sidecar
        // or journal when the folder refuses it.
        const std::string& why = error.Why();
        // The cause is recognised by its wording, so a change to either text in the code that
        // raises it must be made here too. Other errors are rethrown as they are.
        if (why.find("(code 112)") == std::string::npos && why.find("cannot create file") == std::string::npos)
            throw;
        // Access is looked up only after the failure; when the system finds nothing refused, the
        // original error is kept.
        if (auto denied = DescribeStoreDenied(target.path))
            throw HostError("", *denied);
        throw;
    }
}

bool StoredSidecarOnly(const HandlerInstance& instance)
{
    const std::vector<ReportFields> reports = ReportsOf(instance.Notices(), kMXFXMP_ReportUpdate);
    // No report counts as false, so silence is never taken for a store that left the MXF file
    // alone.
    return !reports.empty() && reports.back().Value("result").value_or("") == "not-maintained";
}

std::vector<std::string> StoreWarnings(const HandlerInstance& instance)
{
    const std::vector<ReportFields> reports = ReportsOf(instance.Notices(), kMXFXMP_ReportUpdate);
    return reports.empty() ? std::vector<std::string>{} : reports.back().Values("warning");
}

} // namespace mxfxmp::host
