// Warnings and notes from the plug-in's reports.

#include "host/FileNotices.hpp"

#include "host/ReportText.hpp"

namespace mxfxmp::host {

// Picks the instance's reports by their code and appends a description of each to the outcome:
// read warnings to its warnings, roll-backs to its notes, keeping existing entries.
void AddFileNotices(const HandlerInstance& instance, FileOutcome& outcome)
{
    for (const auto& report : ReportsOf(instance.Notices(), kMXFXMP_ReportReadWarning))
        outcome.warnings.push_back(DescribeReadWarning(report));
    for (const auto& report : ReportsOf(instance.Notices(), kMXFXMP_ReportRestored))
        outcome.notes.push_back(DescribeRestore(report));
}

const char* ProgramVersion() noexcept
{
    return MXFXMP_VERSION;
}

} // namespace mxfxmp::host
