#pragma once
// The host's subcommands. Each Setup declares its options on the app and returns the work to
// run once parsing succeeded; the work returns the exit status.

#include <functional>

#include "host/HostOptions.hpp"

namespace CLI {
class App;
}

namespace mxfxmp::host {

using CommandRun = std::function<int()>;

// Each registers one subcommand whose callback stores its run in `chosen`.
void SetupRead(CLI::App& app, const GlobalOptions& global, CommandRun& chosen);
void SetupWrite(CLI::App& app, const GlobalOptions& global, CommandRun& chosen);
void SetupSet(CLI::App& app, const GlobalOptions& global, CommandRun& chosen);
void SetupInfo(CLI::App& app, const GlobalOptions& global, CommandRun& chosen);
void SetupCheck(CLI::App& app, const GlobalOptions& global, CommandRun& chosen);
void SetupList(CLI::App& app, const GlobalOptions& global, CommandRun& chosen);
void SetupRestore(CLI::App& app, const GlobalOptions& global, CommandRun& chosen);

// --version: this program's version, the plug-in's module identifier, handler and build.
int PrintVersion(const GlobalOptions& global);

// Runs `work`, printing a HostError (or anything else) as "mxfxmp: <what failed>: <why>".
int ReportFailures(const std::function<int()>& work);

} // namespace mxfxmp::host
