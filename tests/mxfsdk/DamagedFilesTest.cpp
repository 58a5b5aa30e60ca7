// Every damaged file ends in a BaseException or a clean result: no crash, no other exception,
// nothing the sanitizers object to.

#include "sdk/mxf/DataIO/Memory/MemoryDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MXFIO/EssenceReader.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "tests/mxfsdk/DamagedFiles.hpp"
#include "tests/mxfsdk/SdkTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace MXF::SDK;
namespace S = Metadata::Structural;

// What a reader of the final header metadata does with a file, all of it.
void ReadEverything(const std::vector<std::uint8_t>& bytes)
{
    DataIO::Memory::MemoryDataSource source(bytes);
    // The reader works on the source declared above it, so the source has to outlive it.
    MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
    reader.loadRIP();
    reader.footerPartition();
    for (MXFIO::Partition* p : reader.partitions()) {
        auto metadata = p->headerMetadata();
        if (!metadata)
            continue;
        (void)metadata->serialize();
        const S::Preface preface = S::findPreface(*metadata);
        if (!preface || !preface.contentStorage())
            continue;
        for (const S::GenericPackage& package : preface.contentStorage().packages()) {
            for (const auto& track : S::getAllTimelineTracks(package)) {
                const S::Sequence sequence = track.sequence();
                // The sequence is tested before its count is asked for, so a track without one is
                // passed over.
                for (std::size_t i = 0; sequence && i < sequence.structuralComponentsCount(); ++i)
                    (void)sequence.structuralComponent(i);
            }
            if (const auto material = S::MaterialPackage::From(package))
                (void)MXFIO::EssenceReader(reader, preface, material).duration();
        }
    }
    // Both searches run after the walk, so a file whose partitions read well must also survive
    // these lookups.
    reader.firstPartitionWithFinalMetadata();
    reader.backwardFirstPartitionWithFinalMetadata();
}

TEST(DamagedFiles, TheValidFixtureReadsCleanly)
{
    // The baseline for the next test: if the undamaged file were refused too, the failures there
    // would say nothing about the damage.
    EXPECT_NO_THROW(ReadEverything(sdktest::ValidFixture()));
}

TEST(DamagedFiles, EveryCaseFailsCleanly)
{
    const auto cases = sdktest::DamagedFiles();
    // Guards against a table that has shrunk without notice, which would let the loop pass with
    // little tested.
    ASSERT_GT(cases.size(), 1000u);
    EXPECT_LT(sdktest::DamagedFiles(false).size(), cases.size() / 10) << "the short table stays short";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadEverything(c.bytes);
            // Reached only when nothing was thrown. That is a failure for cases marked mustFail
            // and an accepted outcome for the others.
            EXPECT_FALSE(c.mustFail) << "damage went unnoticed";
        } catch (const Exceptions::BaseException& e) {
            // The exception must also carry a message, so a refusal without a reason fails.
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        // Anything else escapes and fails the test.
    }
}

} // namespace
