#pragma once
// Every byte the host prints for the user goes through here, so that a failed write (a full
// disk, a closed pipe) is noticed and turns the run into a failure instead of being lost.

#include <optional>
#include <string>
#include <string_view>

namespace mxfxmp::host {

// Makes stdin and stdout carry bytes as they are. On Windows the C library would otherwise turn
// each LF written into CR LF (a sheet's CR LF into CR CR LF, so output differs from the Linux
// host's), and on stdin turn CR LF inside a sheet's quoted cell into LF and end at a Ctrl-Z byte.
// Called once, before anything is read or written.
void UseBinaryStandardStreams() noexcept;

// Writes `text` to stdout. After the first failure nothing more is written; returns false then.
bool WriteStdout(std::string_view text) noexcept;

// Flushes stdout. Returns why output was lost (the first failed write or the flush), or nothing
// when everything reached its destination or the loss was already returned to an earlier caller
// (so that it is reported once).
std::optional<std::string> FinishStdout() noexcept;

} // namespace mxfxmp::host
