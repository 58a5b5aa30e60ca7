#pragma once
// What a file's instance reported besides its answers: read warnings (damaged AS-11 metadata)
// and roll-backs of an interrupted update, as the runner prints them.

#include "host/FileRunner.hpp"
#include "host/PluginHost.hpp"

namespace mxfxmp::host {

// Adds the instance's read warnings (902) to `outcome.warnings` and its roll-backs (901) to
// `outcome.notes`.
void AddFileNotices(const HandlerInstance& instance, FileOutcome& outcome);

// The programme's own version, "0.2.0".
const char* ProgramVersion() noexcept;

} // namespace mxfxmp::host
