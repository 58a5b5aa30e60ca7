#pragma once
// What `set` and `write` share: the open flags their options ask for, and what they print after
// a store, taken from the plug-in's update report.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/FileRunner.hpp"
#include "host/PluginHost.hpp"

namespace CLI {
class App;
}

namespace mxfxmp::host {

struct StoreOptions {
    bool safe = false;   // the sidecar through a temporary file and a swap
    bool dryRun = false; // plan and report, write nothing
    bool backup = false; // keep the previous metadata for `mxfxmp restore`
};

// Declares --safe, --dry-run and --backup.
void AddStoreOptions(CLI::App& command, StoreOptions& options);

std::uint32_t StoreOpenFlags(const StoreOptions& options);

// The lines after a successful store: what the plug-in reported it did (or planned). Raises
// HostError when a dry run was not reported as a plan: the host cannot vouch that nothing was
// written.
std::vector<std::string> DescribeStore(const HandlerInstance& instance, const StoreOptions& options);

// Runs one file's store; a permission failure the plug-in gives as "Open, file permission error"
// becomes what this user may not write (the file, its sidecar, its folder).
FileOutcome WithStoreAccessExplained(const FileTarget& target, const std::function<FileOutcome()>& store);

// True when the plug-in reported that the file holds no AS-11 metadata it maintains, so the
// store (or the plan) reached only the sidecar.
bool StoredSidecarOnly(const HandlerInstance& instance);

// What the plug-in warned of after a store that happened (a backup that could not be brought up
// to date, one left as it was).
std::vector<std::string> StoreWarnings(const HandlerInstance& instance);

} // namespace mxfxmp::host
