#pragma once
// Checks a packet read from an interop file against what its README says.

#include "sdk/xmp/SXMPMeta.hpp"
#include "tests/read/InteropExpectations.hpp"

namespace mxfxmp::test {

// The identifier, every listed AS-11 value in its XMP form, and no other AS-11 property.
void ExpectInteropPacket(const SXMPMeta& meta, const InteropFile& file);

} // namespace mxfxmp::test
