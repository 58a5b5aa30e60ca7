#pragma once
// Names of picture essence coding labels (the SMPTE labels register), for reports.

#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <string>

namespace mxfxmp::check {

// "AVC-Intra 100", "D-10 50 Mbit/s 625/50", ...; empty for a label this table does not know.
std::string PictureCodingName(const MXF::SDK::Types::UniversalLabel& coding);

} // namespace mxfxmp::check
