#pragma once
// What only the essence and the index table segments show, read for `check --deep`: the index
// table segments of every partition, each picture element's size and what its AVC access unit
// holds, and whether the sound elements of chosen tracks are digital silence. Reads every
// essence byte of the file once; a check without --deep never calls it.

#include "check/FileFacts.hpp"
#include "mxfaccess/MXFFileSession.hpp"

#include <cstdint>
#include <set>

namespace mxfxmp::check {

// Scans the partitions the walk found. `avc`: parse the picture elements as AVC access units;
// `silence`: the file package sound track numbers whose samples are tested for silence.
EssenceScanFacts ScanEssence(XMP_PLUGIN::MXFFileSession& session, bool avc, const std::set<std::uint32_t>& silence);

} // namespace mxfxmp::check
