#pragma once
// The check reports' timecodes are the plug-in's own (the X documents' durations are written with
// them too).

#include "mapping/Timecode.hpp"

namespace mxfxmp::check {

using XMP_PLUGIN::FormatTimecode;
using XMP_PLUGIN::FormatTimecodeAt;
using XMP_PLUGIN::ParseTimecode;
using XMP_PLUGIN::TimecodeBase;
using XMP_PLUGIN::TimecodeForm;

} // namespace mxfxmp::check
