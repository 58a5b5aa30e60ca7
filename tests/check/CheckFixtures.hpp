#pragma once
// The fixtures the checker's tests start from: deliveries of the UK DPP HD and SD shims and of
// X2 that keep every rule their header metadata decides.

#include "tests/fixtures/FixtureOptions.hpp"

#include <cstdint>

namespace mxfxmp::check::test {

// The partitions of a UK DPP delivery: a closed header with 9000 bytes of fill after the
// metadata, the complete index table in a body partition before the essence, the essence in one
// body partition, a footer, the random index pack.
void DeliveryPartitions(mxfxmp::fixtures::FixtureOptions& o, std::uint64_t frames);

// The fixture writer's ukdpp-hd-delivery and ukdpp-sd-delivery presets.
// Six frames of UK DPP HD from 10:00:00:00: line-up at frame 0, ident clock at 1, parts 2+2 and
// 5+1; four mono PCM tracks laid out as EBU R 123 4b.
mxfxmp::fixtures::FixtureOptions ValidHD();

// The same programme in UK DPP SD: D-10 625/50, four channels of one AES3 element.
mxfxmp::fixtures::FixtureOptions ValidSD();

// An X2 delivery: AVC-Intra 100 1080i25, stereo WAVE tracks in audio layout mode 0 with their
// labels, X2's specification labels, a valid Programmes_DM document (line-up at 10:00:00:00,
// ident clock at 10:00:00:01), 4 MB of fill after the header metadata.
mxfxmp::fixtures::FixtureOptions ValidX2();

} // namespace mxfxmp::check::test
