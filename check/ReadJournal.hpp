#pragma once
// An undo journal beside a file being checked: the update that was cut off, judged as the next
// open's roll-back would judge it, never applied.

#include "check/FileFacts.hpp"
#include "io/Host_IO.hpp"

#include <string>

namespace mxfxmp::check {

// `mediaHandle` is the check's own open handle of the media file. XMP_Error of a journal that
// cannot be read passes to the caller.
JournalFacts ReadJournalFacts(const std::string& mediaPath, Host_IO::FileHandle mediaHandle);

} // namespace mxfxmp::check
