// Power losses at every step of real stores: the update of a fixture file (in place, relocated
// into the footer at KAG 1 and 512 with index tables) together with its sidecar (created,
// replaced, shrunk) runs on the recording folder; then, for every operation after which the
// power could go, and every way unsynced data and names can be lost or torn, the folder is
// "rebooted": the next open's recovery runs, and the media file and the sidecar must be exactly
// the old ones or exactly the new ones, both of which our reader and MediaInfo read. Recovery
// run again changes nothing, and a power loss during recovery is recovered in turn.
// MXFXMP_CRASH_SWEEP=1 tries more torn-write patterns and every partial set of name changes.

#include "tests/crash/MemoryFiles.hpp"

#include "mapping/AS11Import.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/xmp/SXMPMeta.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"
#include "update/CommitStore.hpp"
#include "update/UpdateMXFFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
namespace SDK = MXF::SDK;
using namespace mxfxmp::crash;
using namespace XMP_PLUGIN;

const std::string kMedia = "/media/clip.mxf";
const std::string kSidecar = kMedia + ".xmp";

bool ThoroughSweep()
{
    const char* sweep = std::getenv("MXFXMP_CRASH_SWEEP");
    return sweep && *sweep && std::string(sweep) != "0";
}

// A packet with a new title; a long one also fills the other titles and the synopsis to their
// limits, so the metadata outgrows the fill after it.
std::string Packet(const std::string& title, bool growMuch = false)
{
    SXMPMeta meta;
    meta.WriteText(kAS11CoreNS, "as11c:programmeTitle", title);
    if (growMuch) {
        meta.WriteText(kAS11CoreNS, "as11c:seriesTitle", std::string(127, 'S'));
        meta.WriteText(kAS11CoreNS, "as11c:episodeTitleNumber", std::string(127, 'E'));
        meta.WriteText(kAS11UKDPPNS, "as11u:synopsis", std::string(250, 'Y'));
    }
    std::string text;
    meta.SerializePacket(&text, 0x50);
    return text;
}

std::string TitleOf(const fs::path& path)
{
    SDK::DataIO::File::FileDataSource source(path);
    SDK::MXFIO::Reader2 reader(source, GetDictionary(kDictionaryAS11));
    auto* final = reader.firstPartitionWithFinalMetadata();
    if (!final)
        return "<no final metadata>";
    SXMPMeta packet;
    ImportAS11Metadata(final->headerMetadata(), packet);
    std::string title;
    packet.ReadText(kAS11CoreNS, "as11c:programmeTitle", &title);
    return title;
}

// The plan of a store as the bytes it changes: runs of changed bytes, the grown tail, a cut.
// The commit does not depend on what the bytes mean, and with its journal not on their order.
WritePlan DifferenceOf(const Bytes& before, const Bytes& after)
{
    WritePlan plan;
    const std::size_t common = std::min(before.size(), after.size());
    std::size_t at = 0;
    while (at < common) {
        if (before[at] == after[at]) {
            ++at;
            continue;
        }
        std::size_t end = at;
        std::size_t same = 0;
        while (end < common && same < 64) {
            same = before[end] == after[end] ? same + 1 : 0;
            ++end;
        }
        end -= same;
        plan.patches.push_back({at, Bytes(after.begin() + static_cast<std::ptrdiff_t>(at), after.begin() + static_cast<std::ptrdiff_t>(end)), "changed"});
        at = end;
    }
    if (after.size() > before.size())
        plan.patches.push_back({before.size(), Bytes(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()), "tail"});
    if (after.size() < before.size())
        plan.truncateTo = after.size();
    return plan;
}

struct Scenario {
    const char* what;
    fx::FixtureOptions options;
    std::string title;
    bool growMuch;
    UpdateOutcome::Result where;
    std::optional<std::string> oldSidecar;
    std::string newSidecar;
};

std::vector<Scenario> Scenarios()
{
    const fx::FixtureOptions ukdpp = fx::presetOptions("ukdpp");
    fx::FixtureOptions noFill = ukdpp; // footer with index table segments
    noFill.partitions.front().fillAfterMetadata = 0;
    fx::FixtureOptions kag512 = fx::presetOptions("kag512");
    kag512.partitions.front().fillAfterMetadata = 0; // grown to the grid by the writer
    kag512.partitions.back().indexTable = true;
    const std::string big(6000, 's');
    const std::string longTitle(127, 'R');
    return {
        {"in place, sidecar replaced", ukdpp, "Title in place", false, UpdateOutcome::Result::InPlace, Packet("old"), Packet("Title in place")},
        {"in place, sidecar created", ukdpp, "Another title", false, UpdateOutcome::Result::InPlace, std::nullopt, Packet("Another title")},
        {"in place, sidecar shrinks", ukdpp, "Short", false, UpdateOutcome::Result::InPlace, Packet(big), Packet("Short")},
        {"relocation at KAG 1, footer index", noFill, longTitle, true, UpdateOutcome::Result::Footer, Packet("old"), Packet("r")},
        {"relocation at KAG 512, index tables", kag512, longTitle, true, UpdateOutcome::Result::Footer, std::nullopt, Packet("k")},
    };
}

struct Prepared {
    FileSet before;
    FileSet after;
    WritePlan plan;
};

// Old and new bytes by the real update, checked once with our reader and MediaInfo.
Prepared Prepare(const Scenario& s, const mxfxmp::test::ScratchDir& dir)
{
    Prepared p;
    const fs::path file = dir / "real.mxf";
    fx::writeFixture(s.options, file);
    const Bytes oldMedia = ToBytes(mxfxmp::test::readFile(file));
    const std::string oldTitle = TitleOf(file);
    const UpdateOutcome outcome = UpdateMXFFileDetailed(file.string().c_str(), Packet(s.title, s.growMuch));
    EXPECT_EQ(outcome.result, s.where) << outcome.cause;
    const Bytes newMedia = ToBytes(mxfxmp::test::readFile(file));
    EXPECT_EQ(TitleOf(file), s.title);

    mxfxmp::test::writeFile(dir / "old.mxf", ToText(oldMedia));
    for (const auto& [name, title] : {std::pair{"old.mxf", oldTitle}, std::pair{"real.mxf", s.title}}) {
        const fs::path path = dir / name;
        const std::string out = (dir / "mediainfo.xml").string();
        const std::string cmd = "mediainfo --Output=XML '" + path.string() + "' > '" + out + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
        EXPECT_NE(mxfxmp::test::readFile(out).find(title.substr(0, 40)), std::string::npos) << "MediaInfo on " << name;
    }

    p.before[kMedia] = oldMedia;
    if (s.oldSidecar)
        p.before[kSidecar] = ToBytes(*s.oldSidecar);
    p.after[kMedia] = newMedia;
    p.after[kSidecar] = ToBytes(s.newSidecar);
    p.plan = DifferenceOf(oldMedia, newMedia);
    return p;
}

std::vector<FileOp> StoreTrace(const Scenario& s, const Prepared& p)
{
    MemoryFiles files(p.before);
    auto media = files.open(kMedia, true);
    CommitRequest rq;
    rq.mediaPath = kMedia;
    rq.media = media.get();
    rq.plan = p.plan;
    rq.sidecarPath = kSidecar;
    rq.sidecarChange = SidecarChange::Write;
    rq.newSidecar = std::make_unique<OwnedText>(s.newSidecar);
    CommitStore(rq, files);
    EXPECT_EQ(files.current(), p.after);
    return files.trace();
}

// A leftover under a temporary name of an interrupted store that never wrote its journal is
// harmless (nothing reads it, the next store replaces it); anything else must be old or new.
FileSet WithoutTemporaries(FileSet files)
{
    files.erase(kMedia + ".mxfxmp-journal-new");
    files.erase(kSidecar + ".mxfxmp-new");
    return files;
}

enum class Outcome { Old, New, Neither };

Outcome Classify(const FileSet& files, const Prepared& p)
{
    const FileSet seen = WithoutTemporaries(files);
    if (seen == p.before)
        return Outcome::Old;
    if (seen == p.after)
        return Outcome::New;
    return Outcome::Neither;
}

// The next open of the file: recovery, and what it leaves.
FileSet Reopen(const FileSet& state, std::vector<FileOp>* recoveryTrace = nullptr)
{
    MemoryFiles files(state);
    auto media = files.open(kMedia, true);
    RecoverFromJournal(kMedia, *media, files);
    if (recoveryTrace)
        *recoveryTrace = files.trace();
    return files.current();
}

class PowerLoss : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto dir = (mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / "").u16string();
        Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", dir);
    }
};

TEST_F(PowerLoss, EveryOutcomeIsTheOldOrTheNewFileAndRecoveryIsIdempotent)
{
    const bool thorough = ThoroughSweep();
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.what);
        mxfxmp::test::ScratchDir dir;
        const Prepared p = Prepare(s, dir);
        const std::vector<FileOp> trace = StoreTrace(s, p);
        std::size_t olds = 0;
        std::size_t news = 0;
        std::size_t recoveries = 0;
        for (const mxfxmp::crash::PowerLoss& loss : PowerLossesOf(trace, thorough)) {
            const FileSet crashed = AfterPowerLoss(p.before, trace, loss);
            std::vector<FileOp> recovery;
            FileSet recovered;
            try {
                recovered = Reopen(crashed, &recovery);
            } catch (const std::exception& e) {
                ADD_FAILURE() << Describe(loss, trace) << ": recovery failed: " << e.what();
                continue;
            }
            const Outcome outcome = Classify(recovered, p);
            ASSERT_NE(outcome, Outcome::Neither) << Describe(loss, trace) << "\n" << Summary(recovered);
            (outcome == Outcome::Old ? olds : news) += 1;
            EXPECT_EQ(Reopen(recovered), recovered) << Describe(loss, trace) << ": a second recovery changed something";
            if (recovery.empty())
                continue;
            ++recoveries;
            // The power goes again while recovery runs: the open after that recovers to the same.
            for (const mxfxmp::crash::PowerLoss& again : PowerLossesOf(recovery, thorough)) {
                const FileSet twice = Reopen(AfterPowerLoss(crashed, recovery, again));
                ASSERT_EQ(Classify(twice, p), outcome)
                    << Describe(loss, trace) << ", then during recovery " << Describe(again, recovery);
            }
        }
        // Both ends are reached: early losses keep the old file, late ones the new.
        EXPECT_GT(olds, 0u);
        EXPECT_GT(news, 0u);
        EXPECT_GT(recoveries, 0u);
    }
}

} // namespace
