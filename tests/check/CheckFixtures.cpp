/*
 * Each fixture is a fresh shim preset; partitions can be swapped for the HD layout with another
 * frame count.
 */
#include "tests/check/CheckFixtures.hpp"

#include "tests/fixtures/ShimPresets.hpp"

namespace mxfxmp::check::test {

namespace fx = mxfxmp::fixtures;

void DeliveryPartitions(fx::FixtureOptions& o, std::uint64_t frames)
{
    o.partitions = fx::shimDelivery("ukdpp-hd").partitions;
    // Partition 2 holds the essence, after header and index table, so the preset's order matters
    // here.
    o.partitions[2].frames = frames;
}

fx::FixtureOptions ValidHD() { return fx::shimDelivery("ukdpp-hd"); }

fx::FixtureOptions ValidSD() { return fx::shimDelivery("ukdpp-sd"); }

fx::FixtureOptions ValidX2() { return fx::shimDelivery("x2"); }

} // namespace mxfxmp::check::test
