#pragma once
// Every byte the host prints for the user goes through here, so that a failed write (a full
// disk, a closed pipe) is noticed and turns the run into a failure instead of being lost.

#include <optional>
#include <string>
#include <string_view>

namespace mxfxmp::host {

// Writes `text` to stdout. After the first failure nothing more is written; returns false then.
bool WriteStdout(std::string_view text) noexcept;

// Flushes stdout. Returns why output was lost (the first failed write or the flush), or nothing
// when everything reached its destination or the loss was already returned to an earlier caller
// (so that it is reported once).
std::optional<std::string> FinishStdout() noexcept;

} // namespace mxfxmp::host
