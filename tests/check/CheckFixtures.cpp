#include "tests/check/CheckFixtures.hpp"

#include "tests/fixtures/FixtureDocuments.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/ShimPresets.hpp"

namespace mxfxmp::check::test {

namespace fx = mxfxmp::fixtures;

void DeliveryPartitions(fx::FixtureOptions& o, std::uint64_t frames)
{
    o.partitions = {
        {fx::PartitionKind::Header, fx::PartitionStatus::ClosedComplete, true, 9000, false, 0, {}},
        {fx::PartitionKind::Body, fx::PartitionStatus::ClosedComplete, false, 0, true, 0, {}},
        {fx::PartitionKind::Body, fx::PartitionStatus::ClosedComplete, false, 0, false, frames, {}},
        {fx::PartitionKind::Footer, fx::PartitionStatus::ClosedComplete, false, 0, false, 0, {}},
    };
}

fx::FixtureOptions ValidHD()
{
    fx::FixtureOptions o;
    DeliveryPartitions(o, 6);
    o.essence.soundTracks = 4;
    o.as11.core->audioTrackLayout = 28;
    fx::setSegmentation(o, {{2, 2}, {5, 1}});
    o.as11.ukdpp->lineUpStart = 0;
    o.as11.ukdpp->identClockStart = 1;
    return o;
}

fx::FixtureOptions ValidSD()
{
    fx::FixtureOptions o = ValidHD();
    o.as11.core->shimName = "UK DPP SD";
    o.essence.pictureCoding = fx::parseUL("06.0e.2b.34.04.01.01.01.04.01.02.02.01.02.01.01");
    o.essence.pictureContainer = fx::parseUL("06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.01.01");
    o.essence.width = 720;
    o.essence.height = 576;
    o.essence.soundTracks = 1;
    o.essence.soundChannels = 4;
    o.essence.soundWrapping = fx::SoundWrapping::AES3;
    return o;
}

fx::FixtureOptions X2Essence()
{
    fx::FixtureOptions o = ValidHD();
    o.as11.core.reset();
    o.as11.ukdpp.reset();
    o.essence.soundTracks = 2;
    o.essence.soundChannels = 2;
    o.essence.channelAssignment = fx::parseUL("06.0e.2b.34.04.01.01.01.0d.01.08.01.02.01.00.00");
    o.essence.audioLabels = {fx::AudioTrackLabels{}, fx::AudioTrackLabels{{"chL", "chR"}, "sgST", "fr", "ggAPg"}};
    return o;
}

fx::FixtureOptions ValidX2() { return fx::shimDelivery("x2"); }

} // namespace mxfxmp::check::test
