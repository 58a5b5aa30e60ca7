#pragma once
// What the plug-in counts of its own work for benchmarks and tests: opens of media files for its
// work, opens for the host's format checks (apart, since they are the host's choice), decodes of
// header metadata and bytes read through sessions. With MXFXMP_STATS=FILE set, the counts since
// the last line are appended to FILE as one line
// "mxfxmp-stats opens=N metadata-parses=N bytes-read=N checks=N" whenever a handler's file session
// ends (and once more when the handler type is terminated, for opens made outside a session).
// Without the variable nothing is written.

#include <cstdint>

namespace XMP_PLUGIN::stats {

void CountOpen() noexcept;
void CountFormatCheck() noexcept;
void CountMetadataParse() noexcept;
void CountBytesRead(std::uint64_t bytes) noexcept;
// Appends the counts made since the last line, if any, and starts again from zero.
void Flush() noexcept;

} // namespace XMP_PLUGIN::stats
