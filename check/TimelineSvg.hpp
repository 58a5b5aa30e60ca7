#pragma once
// The timeline as inline SVG: a scale of timecodes, a strip of the whole material with its parts,
// breaks and marks, then one lane per mark and per part with its label. Horizontal positions are
// percentages of the picture's width, so it fills any window and its texts keep their size.

#include "check/TimelineView.hpp"

#include <string>

namespace mxfxmp::check {

// Appends the <svg> element; nothing when the view has no duration to draw.
void AppendTimelineSvg(std::string& out, const TimelineView& view);

} // namespace mxfxmp::check
