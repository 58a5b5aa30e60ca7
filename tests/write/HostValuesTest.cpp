// What `mxfxmp set` and `mxfxmp write` do with each kind of value, asked of independent
// evidence: MediaInfo's reading of the AS-11 sets and the file's own bytes. Every case gives
// either the change asked for or a refusal that names the property, the value and the rule and
// leaves the MXF file as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/fixtures/KlvWalk.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;

using namespace mxfxmp::writetest;

// MediaInfo's XML of the file; the AS-11 items are elements named after them.
std::string MediaInfo(const fs::path& file)
{
    return MediaInfoXml(file.string());
}

// The header metadata's primer, sets and fill, each top-level KLV with its offset in the file.
std::vector<fx::test::Klv> HeaderMetadataKlvs(const std::string& file, const fx::FixtureLayout& layout)
{
    const fx::ByteRange region = layout.partitions.front().headerMetadata; // the fill after the sets too
    // walkKlv counts offsets from the start of the view it is given, so the region's own offset is
    // added below. The callers can then index the whole file with each Klv's offset, valueOffset()
    // and end().
    auto klvs = fx::test::walkKlv(std::string_view(file).substr(region.offset, region.length));
    for (auto& k : klvs)
        k.offset += region.offset;
    return klvs;
}

// Overwrites bytes in place, most significant first, and never grows the string: offset + bytes
// must lie within it. Bits of the value above the given width are dropped. With value 0x0102 and 2
// bytes, i = 0 shifts by 8 and stores 01, i = 1 shifts by 0 and stores 02.
void PutBE(std::string& file, std::uint64_t offset, std::uint64_t value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i)
        file[offset + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
}

// Every item with this local tag and width in every set of the header metadata takes the value.
void SetItems(std::string& file, const fx::FixtureLayout& layout, std::uint16_t tag, std::uint64_t value)
{
    for (const auto& k : HeaderMetadataKlvs(file, layout)) {
        // Byte 5 of a SMPTE key tells how a set is coded; 0x53 means local items with a 2-byte tag
        // and a 2-byte length. The primer and the fill carry other values there, so their bytes
        // are not taken for items.
        if (k.key[5] != 0x53)
            continue;
        // Each item is tag (2), length (2), value. The bound asks for a whole 4-byte item header
        // before it is read, and the step of 4 + length leads to the next header.
        for (std::uint64_t at = k.valueOffset(); at + 4 <= k.end();) {
            const auto length = fx::test::readBE(file, at + 2, 2);
            // The width is checked too, so an item that shares the tag but is not 8 bytes long
            // keeps its value and the item after it is not overwritten.
            if (fx::test::readBE(file, at, 2) == tag && length == 8)
                PutBE(file, at + 4, value, 8);
            at += 4 + length;
        }
    }
}

// Takes the primer entries of these tags out; the fill after the sets grows by as much, so no
// other byte moves.
void RemovePrimerEntries(std::string& file, const fx::FixtureLayout& layout, const std::set<std::uint16_t>& tags)
{
    // The offsets taken here describe the bytes as they are on entry. For that reason the new
    // primer and the new fill are built aside, and the file is replaced only in the last
    // statement.
    const auto klvs = HeaderMetadataKlvs(file, layout);
    const fx::test::Klv& primer = klvs.front();
    const fx::ByteRange fill = layout.partitions.front().fillAfterMetadata;
    // A fatal assertion ends only this helper; the test that called it goes on. The file is then
    // still unchanged, since nothing has been assigned to it yet.
    ASSERT_FALSE(fill.empty());
    // The primer's value is a batch: a 4-byte count, a 4-byte entry size, then entries of 18
    // bytes, each a 2-byte tag followed by its 16-byte label. That is where the 8 and the 18 below
    // come from.
    const std::uint64_t count = fx::test::readBE(file, primer.valueOffset(), 4);
    std::string entries;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = primer.valueOffset() + 8 + 18 * i;
        if (tags.count(static_cast<std::uint16_t>(fx::test::readBE(file, at, 2))) == 0)
            entries += file.substr(at, 18);
    }
    const std::uint64_t removed = count * 18 - entries.size();
    // The tags asked for must all be there, with one entry each: two tags must free exactly 36
    // bytes. A tag without an entry would make the case test something other than it says.
    ASSERT_EQ(removed, tags.size() * 18);
    // Copies the key, the length field and the batch header as they stand, then the entries that
    // are kept. The length and the count in this copy are still the old ones until the next two
    // lines patch them.
    std::string newPrimer = file.substr(primer.offset, 16 + primer.berWidth + 8) + entries;
    // A long-form BER length starts with a byte that gives the number of length bytes. That byte,
    // at 16, stays; the value starts at 17 and fills the other berWidth - 1 bytes. Keeping the
    // field's width is what makes the primer shrink by exactly the removed entries.
    PutBE(newPrimer, 16 + 1, primer.length - removed, primer.berWidth - 1);
    PutBE(newPrimer, 16 + primer.berWidth, entries.size() / 18, 4);
    const auto fillKlv = fx::test::walkKlv(std::string_view(file).substr(fill.offset, fill.length)).front();
    // The fill's key and length field are kept and its content is written anew as zeros, longer by
    // what the primer lost. Its length is patched at the same width, as the primer's was.
    std::string newFill = file.substr(fill.offset, 16 + fillKlv.berWidth) + std::string(fillKlv.length + removed, '\0');
    PutBE(newFill, 16 + 1, fillKlv.length + removed, fillKlv.berWidth - 1);
    // The sets between primer and fill slide towards the start of the file by the removed bytes,
    // and the longer fill makes up for them. The file's size and the bytes from the end of the
    // fill on stay put, so the partition offsets in the layout still hold afterwards.
    file = file.substr(0, primer.offset) + newPrimer + file.substr(primer.end(), fill.offset - primer.end()) + newFill +
           file.substr(fill.end());
}

// The primer's tag of an item label (dotted, the version byte aside).
std::optional<std::uint16_t> PrimerTag(const std::string& file, const fx::FixtureLayout& layout, const char* label)
{
    // Taken by value: the vector is a temporary that is gone after this statement, and a reference
    // to its first element would dangle.
    const fx::test::Klv primer = HeaderMetadataKlvs(file, layout).front();
    const auto wanted = fx::test::key(label);
    // Starts behind the 8-byte batch header and goes from entry to entry. The tag is at the
    // entry's first two bytes and the label at the 16 after them, hence the at + 2 below.
    for (std::uint64_t at = primer.valueOffset() + 8; at + 18 <= primer.end(); at += 18) {
        std::array<std::uint8_t, 16> entry{};
        for (unsigned i = 0; i < 16; ++i)
            entry[i] = static_cast<std::uint8_t>(file[at + 2 + i]);
        if (fx::test::sameKey(entry, wanted))
            return static_cast<std::uint16_t>(fx::test::readBE(file, at, 2));
    }
    // Having no entry is an ordinary answer: the primer case further down asks first and takes out
    // only what is there.
    return std::nullopt;
}

// How often a local tag heads an item of a set of the header metadata.
int ItemsWithTag(const std::string& file, const fx::FixtureLayout& layout, std::uint16_t tag)
{
    int n = 0;
    for (const auto& k : HeaderMetadataKlvs(file, layout)) {
        if (k.key[5] != 0x53)
            continue;
        // Items of whatever width are counted, unlike in SetItems. An item of length 0 still
        // advances by its 4-byte header, so the loop comes to an end.
        for (std::uint64_t at = k.valueOffset(); at + 4 <= k.end(); at += 4 + fx::test::readBE(file, at + 2, 2))
            n += fx::test::readBE(file, at, 2) == tag ? 1 : 0;
    }
    return n;
}

// The AS_11_Segmentation track's sequence as the file's bytes hold it: its own Duration and the
// Duration of each of its components.
struct SegmentationDurations {
    // Empty when there is no such track, when its sequence reference leads nowhere, or when the
    // sequence has no Duration of 8 bytes. The test asserts that it has a value before using it.
    std::optional<std::int64_t> sequence;
    std::vector<std::int64_t> components;
};
// Follows the references in the decoded sets: instance UIDs are indexed first, then the track is
// found by name, its sequence by UID, and the components by the UIDs in the sequence's batch. It
// reads the bytes without going through the tool under test, so the two can disagree.
SegmentationDurations SegmentationInFile(const std::string& file, const fx::FixtureLayout& layout)
{
    constexpr const char* kInstanceUID = "06.0e.2b.34.01.01.01.01.01.01.15.02.00.00.00.00";
    constexpr const char* kTrackName = "06.0e.2b.34.01.01.01.02.01.07.01.02.01.00.00.00";
    constexpr const char* kSequenceRef = "06.0e.2b.34.01.01.01.02.06.01.01.04.02.04.00.00";
    constexpr const char* kDuration = "06.0e.2b.34.01.01.01.02.07.02.02.01.01.03.00.00";
    constexpr const char* kComponents = "06.0e.2b.34.01.01.01.02.06.01.01.04.06.09.00.00";
    const fx::ByteRange region = layout.partitions.front().headerMetadata;
    const auto md = fx::test::decodeHeaderMetadata(file, region.offset, region.end());
    // The map holds pointers into md.sets, so md must outlive it and must not change while it is
    // in use. If two sets had the same UID, the later one would be found.
    std::map<std::string, const fx::test::DecodedSet*> byUID;
    for (const auto& set : md.sets)
        if (const auto uid = set.items.find(kInstanceUID); uid != set.items.end())
            byUID[uid->second] = &set;
    // A Duration that is missing or not 8 bytes wide gives no value, which the callers can tell
    // from a Duration of 0.
    const auto durationOf = [&](const fx::test::DecodedSet& set) -> std::optional<std::int64_t> {
        const auto d = set.items.find(kDuration);
        if (d == set.items.end() || d->second.size() != 8)
            return std::nullopt;
        return static_cast<std::int64_t>(fx::test::readBE(d->second, 0, 8));
    };
    SegmentationDurations out;
    for (const auto& set : md.sets) {
        const auto name = set.items.find(kTrackName);
        // Asking rfind for position 0 makes this a test of the beginning of the name, so
        // characters after it, such as a terminator stored with the text, do not matter.
        if (name == set.items.end() || fx::test::utf16ToUtf8(name->second).rfind("AS_11_Segmentation", 0) != 0)
            continue;
        const auto ref = set.items.find(kSequenceRef);
        // The search ends with the first track of that name, here as well as at the end of the
        // loop body. A broken reference therefore gives an empty result and not the durations of
        // some other track.
        if (ref == set.items.end() || byUID.count(ref->second) == 0)
            break;
        const fx::test::DecodedSet& sequence = *byUID[ref->second];
        out.sequence = durationOf(sequence);
        const auto batch = sequence.items.find(kComponents);
        // The sequence's own Duration is already stored at this point, so a sequence without a
        // usable batch comes back with its Duration and no components.
        if (batch == sequence.items.end() || batch->second.size() < 8)
            break;
        // The 8 bytes of count and entry size are skipped, then UIDs of 16 bytes follow: three
        // components make 56 bytes, read at 8, 24 and 40. A UID without a set is left out, and a
        // component without a Duration counts as -1; either way the sum no longer matches the
        // sequence.
        for (std::size_t at = 8; at + 16 <= batch->second.size(); at += 16)
            if (const auto c = byUID.find(batch->second.substr(at, 16)); c != byUID.end())
                out.components.push_back(durationOf(*c->second).value_or(-1));
        break;
    }
    return out;
}

// GoogleTest makes a new object for each test, so each has a scratch directory of its own and one
// test's files and sidecars cannot reach another.
class HostValues : public ::testing::Test {
protected:
    // A second call with the same name writes to the same path and leaves a sidecar beside it
    // alone. Tests that build several files in a loop remove the sidecar themselves or pass
    // different names.
    fs::path Fixture(const fx::FixtureOptions& options, const char* name = "f.mxf")
    {
        const fs::path file = dir_ / name;
        fx::writeFixture(options, file);
        return file;
    }
    // The programme most cases start from. Its figures agree with each other: the parts last 100 +
    // 200 + 100 = 400 frames, the total stored below, and the last one ends at 400 + 100 = 500,
    // the file's length. Change one and the others must follow.
    static fx::FixtureOptions Delivery()
    {
        fx::FixtureOptions o = fx::presetOptions("ukdpp");
        fx::setFrames(o, 500);
        o.as11.segmentation = std::vector<fx::SegmentPart>{{0, 100}, {150, 200}, {400, 100}};
        o.as11.ukdpp->totalNumberOfParts = 3;
        o.as11.ukdpp->totalProgrammeDuration = 400;
        return o;
    }
    mxfxmp::test::ScratchDir dir_;
};

TEST_F(HostValues, ValuesThatCannotBeStoredAreRefusedAndTheFileKeepsEveryByte)
{
    struct Case {
        std::string assignment;
        const char* why;
        int status = 1; // 2: refused as bad usage before any file is opened
    };
    // Several values lie right at a limit. 128 letters are one more than a title may have. 32767
    // UTF-16 units take 65534 bytes, and with a 2-byte terminator 65536, one more than a 2-byte
    // item length can state; 32766 units with the terminator take 65534 and fit.
    const Case cases[] = {
        {"as11u:openCaptionsType=2", "as11u:openCaptionsType: no such property; did you mean as11u:opencaptionsType", 2},
        {"as11u:copyrightYear=abc", "not a four-digit year"},
        {"as11u:copyrightYear=99999999999", "not a four-digit year"},
        {"as11u:copyrightYear=999", "not a four-digit year"},
        {"as11u:completionDate=2019", "not a whole date such as 2015-06-30"},
        {"as11u:pictureRatio=16:9:1", "not a ratio"},
        {"as11c:shimVersion=1.1.1", "not a version"},
        {"as11c:shimVersion=1.1x", "not a version"},
        {"as11u:completionDate=not-a-date", "not a date"},
        {"as11u:pictureRatio=wide", "not a ratio"},
        {"as11u:pictureRatio=0:0", "both numbers must be above 0"},
        {"as11c:audioTrackLayout=999", "out of range for a UInt8 item (0-255)"},
        {"as11c:audioTrackLayout=-1", "out of range for a UInt8 item (0-255)"},
        {"as11u:signingPresent=300", "out of range for a UInt8 item (0-255)"},
        {"as11u:totalNoOfParts=-1", "out of range for a UInt16 item (0-65535)"},
        {"as11u:psePass=7", "not one of the allowed values: 0 = yes, 1 = no, 2 = not tested"},
        {"as11u:programmeDuration=-5", "outside 0 or more"},
        {"as11u:synopsis=" + std::string(32767, 'x'), "a text of 32767 UTF-16 units; an item holds at most 32766"},
        {"as11c:seriesTitle=" + std::string(128, 'x'), "longer than 127 characters (128)"},
        {"as11c:shimName=AMWA AS-11 X9", "not a shim name this plug-in maintains"},
        {"as11c:shimVersion=1.2", "not the shim version this plug-in maintains"},
        {"as11c:primaryAudioLanguage=english", "not an ISO 639-2 language code"},
    };
    const fs::path file = Fixture(Delivery());
    // Read once, before the loop: as no case may change the file, all of them are compared with
    // the same bytes, and a change made by an early case cannot become the baseline of a later
    // one.
    const std::string before = mxfxmp::test::readFile(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment.substr(0, 60));
        // Each case starts without a sidecar, so nothing left by an earlier one can affect the
        // result. Removing a file that is not there is no error for fs::remove.
        fs::remove(file.string() + ".xmp");
        // A valid title travels with each bad value. A store that wrote the good assignment before
        // it refused the bad one would change the file and fail the byte comparison.
        const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=Not alone either", c.assignment});
        EXPECT_EQ(set.status, c.status) << set.out;
        const std::string name = c.assignment.substr(0, c.assignment.find('='));
        // Only the first 20 characters are compared, which is enough to recognise the value and
        // does not depend on how the message shows the texts of thousands of letters.
        const std::string value = c.assignment.substr(c.assignment.find('=') + 1, 20);
        // The bad-usage case ends before a value is judged, so its message names the property
        // without quoting the value.
        if (c.status == 1) {
            EXPECT_TRUE(Contains(set.err, name + ": \"" + value)) << set.err.substr(0, 300);
        }
        EXPECT_TRUE(Contains(set.err, c.why)) << set.err.substr(0, 300);
        // The comparison sits inside EXPECT_TRUE because EXPECT_EQ would print both operands on
        // failure, here two whole MXF files.
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    }
    // The items as MediaInfo reads them: still the fixture's.
    const std::string mi = MediaInfo(file);
    EXPECT_TRUE(Contains(mi, Tag("ProgrammeTitle", "Fixture Programme"))) << mi;
    EXPECT_TRUE(Contains(mi, Tag("Genre", "Documentary")));
}

// Text limits count characters (code points): 127 emoji are a valid title although each takes
// two UTF-16 units in the file; the 128th is one too many. The stored title is found in the
// file's own bytes, UTF-16BE.
TEST_F(HostValues, TextsAreCountedInCharactersNotUTF16Units)
{
    const fs::path file = Fixture(Delivery());
    std::string title, utf16;
    for (int i = 0; i < 127; ++i) {
        title += "\xF0\x9F\x8E\xAC";             // U+1F3AC
        utf16 += std::string("\xD8\x3C\xDF\xAC", 4); // its surrogate pair
    }
    const std::string before = mxfxmp::test::readFile(file);
    // The same title with one more emoji makes 128 characters. Trying the refusal first also shows
    // that it leaves nothing behind to disturb the valid title that follows.
    const Outcome refused = Host({"set", file.string(), "as11c:programmeTitle=" + title + "\xF0\x9F\x8E\xAC"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "longer than 127 characters (128)")) << refused.err.substr(0, 300);
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    fs::remove(file.string() + ".xmp");
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=" + title});
    EXPECT_EQ(set.status, 0) << set.err.substr(0, 300);
    // The length is given to the string constructor because it would otherwise stop at the first
    // zero byte and add nothing. With the terminator included, the search proves that the stored
    // title ends after the 127th pair, 508 bytes in, and was not merely cut or extended.
    EXPECT_TRUE(Contains(mxfxmp::test::readFile(file), utf16 + std::string("\0\0", 2)));
}

TEST_F(HostValues, DeleteRemovesOptionalItemsFromTheFileAndRefusesRequiredOnes)
{
    const fs::path file = Fixture(Delivery());
    const Outcome set = Host({"set", file.string(), "--delete", "as11u:genre", "--delete", "as11u:distributor"});
    ASSERT_EQ(set.status, 0) << set.err;
    // With the sidecar gone, the read below can take its values only from the MXF file, so it
    // shows what was really removed there.
    fs::remove(file.string() + ".xmp");
    const std::string mi = MediaInfo(file);
    // Only the opening tag is looked for, so an item left in the file with an empty value would
    // fail this as well.
    EXPECT_FALSE(Contains(mi, "<Genre>")) << mi;
    EXPECT_FALSE(Contains(mi, "<Distributor>"));
    EXPECT_TRUE(Contains(mi, Tag("OtherIdentifierType", "House number"))) << "a neighbour is kept";
    const Outcome read = Host({"read", "--json", file.string()});
    EXPECT_FALSE(Contains(read.out, "as11u:genre")) << read.out;

    // The baseline is taken again, after the two deletions that succeeded, because the refusal
    // must preserve this state and not that of the fixture.
    const std::string before = mxfxmp::test::readFile(file);
    const Outcome required = Host({"set", file.string(), "--delete", "as11c:seriesTitle"});
    EXPECT_EQ(required.status, 1);
    // A deletion has no value of its own, so the message quotes an empty one between the property
    // and the rule.
    EXPECT_TRUE(Contains(required.err, "as11c:seriesTitle: \"\": a required item cannot be removed")) << required.err;
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
}

TEST_F(HostValues, AListGivenAsPlainTextBecomesAListOfOneItem)
{
    fx::FixtureOptions o = Delivery();
    // The item is taken out first, and its absence asserted, so the element seen at the end can
    // only come from this set.
    o.as11.ukdpp->audioComments.reset();
    const fs::path file = Fixture(o);
    ASSERT_FALSE(Contains(MediaInfo(file), "<AudioComments>"));
    // The name is given without the []= form that addresses one list item; the plain assignment
    // has to be turned into a list.
    const Outcome set = Host({"set", file.string(), "as11u:audioComments=TEXT"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Contains(MediaInfo(file), Tag("AudioComments", "TEXT")));
}

TEST_F(HostValues, APacketWithoutLanguagesOrListsAddsNothingToTheFile)
{
    // A file that lacks the secondary and tertiary languages and the three lists, and a packet
    // that lacks them too: no "zxx" and no empty list is written, not a byte changes.
    fx::FixtureOptions o = Delivery();
    o.as11.ukdpp->secondaryAudioLanguage.reset();
    o.as11.ukdpp->tertiaryAudioLanguage.reset();
    o.as11.ukdpp->distributor.reset();
    o.as11.ukdpp->videoComments.reset();
    o.as11.ukdpp->audioComments.reset();
    const fs::path file = Fixture(o);
    const std::string before = mxfxmp::test::readFile(file);
    // The packet is well formed but holds only dc:format, so not one AS-11 property is mentioned.
    // The write must succeed and treat what is missing as nothing to do, not as a request to clear
    // or to fill in defaults.
    const fs::path packet = dir_ / "packet.xmp";
    mxfxmp::test::writeFile(packet, R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                                    R"(<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">)"
                                    R"(<dc:format>application/mxf</dc:format></rdf:Description></rdf:RDF>)");
    const Outcome write = Host({"write", file.string(), packet.string()});
    ASSERT_EQ(write.status, 0) << write.err;
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    const std::string mi = MediaInfo(file);
    // Equal bytes show that nothing was added; this loop shows that the fixture really lacked the
    // items, without which the comparison would prove little.
    for (const char* item :
         {"<SecondaryAudioLanguage>", "<TertiaryAudioLanguage>", "<Distributor>", "<VideoComments>", "<AudioComments>"})
        EXPECT_FALSE(Contains(mi, item)) << item;
}

TEST_F(HostValues, PartsAreCountedAtTheFilesOwnRate)
{
    struct Case {
        const char* what;
        fx::Rational rate;
        std::uint64_t frames;
        std::vector<std::string> arguments;
        std::vector<std::string> parts; // MediaInfo: "+ duration" of each part
        const char* total;             // MediaInfo's TotalProgrammeDuration of the segmentation
        const char* json;               // read --json: the UK DPP total in file frames
    };
    // At 50 fps, 0+100 and 200+300 last 2 s and 6 s: 400 file frames. Without --part-rate the
    // numbers count at 25, so 0+100 and 150+200 last 4 s and 8 s, which is 200 + 400 = 600 file
    // frames. At 30000/1001 the times count 30 frames to the second: 120 gives 4 s. A duration of
    // 0 runs to the end, so 500+0 of 1000 frames is 500 frames, or 10 s.
    const Case cases[] = {
        {"50p", {50, 1}, 1000, {"--part-rate", "50", "--part", "0+100", "--part", "200+300"},
         {"+ 00:00:02:00", "+ 00:00:06:00"}, "00:00:08:00", "\"as11u:programmeDuration\": 400"},
        {"50p, parts counted at 25", {50, 1}, 1000, {"--part", "0+100", "--part", "150+200"},
         {"+ 00:00:04:00", "+ 00:00:08:00"}, "00:00:12:00", "\"as11u:programmeDuration\": 600"},
        {"29.97", {30000, 1001}, 600, {"--part-rate", "30000/1001", "--part", "0+120", "--part", "180+240"},
         {"+ 00:00:04:00", "+ 00:00:08:00"}, "00:00:12:00", "\"as11u:programmeDuration\": 360"},
        {"the last part runs to the end of a 50p programme", {50, 1}, 1000, {"--part-rate", "50", "--part", "0+100",
         "--part", "500+0"}, {"+ 00:00:02:00", "+ 00:00:10:00"}, "00:00:12:00", "\"as11u:programmeDuration\": 600"},
        {"clear parts: one part, the whole programme", {50, 1}, 1000, {"--clear-parts"}, {"+ 00:00:20:00"},
         "00:00:20:00", "\"as11u:totalNoOfParts\": 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins with Delivery's three parts, whose positions do not depend on the case,
        // so the set always has old parts to replace, also where the new ones are fewer.
        fx::FixtureOptions o = Delivery();
        o.essence.frameRate = c.rate;
        fx::setFrames(o, c.frames);
        const fs::path file = Fixture(o, "rate.mxf");
        std::vector<std::string> arguments{"set", file.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome set = Host(arguments);
        ASSERT_EQ(set.status, 0) << set.err;
        const std::string mi = MediaInfo(file);
        EXPECT_TRUE(Contains(mi, Tag("PartTotal", std::to_string(c.parts.size())))) << mi;
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const std::string tag = "<_" + std::to_string(i + 1) + ">";
            const auto at = mi.find(tag);
            ASSERT_NE(at, std::string::npos) << tag;
            // The search is limited to the rest of the part's own line. Over the whole report, the
            // duration of one part could be satisfied by that of another.
            EXPECT_TRUE(Contains(mi.substr(at, mi.find('\n', at) - at), c.parts[i])) << mi.substr(at, 60);
        }
        // The element after the last expected one must be missing. For the cases with two parts
        // this is the third, which the fixture had; for the cleared one it is the second.
        EXPECT_FALSE(Contains(mi, "<_" + std::to_string(c.parts.size() + 1) + ">")) << "an old part is left";
        EXPECT_TRUE(Contains(mi, Tag("TotalProgrammeDuration", c.total)));
        // The sequence lasts as long as its components together: the programme, in file frames.
        const SegmentationDurations seg = SegmentationInFile(mxfxmp::test::readFile(file), fx::planFixture(o));
        // The layout comes from the fixture's options and not from the changed file, so the lookup
        // relies on the header metadata still being in the region where the fixture had it.
        ASSERT_TRUE(seg.sequence.has_value());
        EXPECT_EQ(*seg.sequence, std::accumulate(seg.components.begin(), seg.components.end(), std::int64_t{0}));
        // The parts alone would not add up to this: in the first case they last 400 of 1000
        // frames. The sequence must also hold components that cover the stretches between and
        // after the parts, 100 and 500 frames there.
        EXPECT_EQ(*seg.sequence, static_cast<std::int64_t>(c.frames));
        fs::remove(file.string() + ".xmp");
        EXPECT_TRUE(Contains(Host({"read", "--json", file.string()}).out, c.json));
        // All cases use the same file name, so the file goes too and the next one starts from a
        // fresh fixture.
        fs::remove(file);
    }
}

TEST_F(HostValues, PartsThatCannotBeLaidOutAreRefusedNamingThePart)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* why;
    };
    // Against a programme of 500 frames: the first part ends at 100 while the next starts at 50;
    // 450 + 100 = 550 lies past the end; 600 starts after it. In the last case only 10 frames lie
    // between the two markers, fewer than the 25 a break takes, so the open first part has no
    // room. Markers are numbered from 1 in the messages.
    const Case cases[] = {
        {{"--part", "0+100", "--part", "50+10"}, "segmentation marker 1 (frame 0, 100 frames at 25/1 fps): overlaps"},
        {{"--part", "0+100", "--part", "450+100"}, "marker 2 (frame 450, 100 frames at 25/1 fps): runs past the end"},
        {{"--part", "600+0"}, "marker 1 (frame 600, 0 frames at 25/1 fps): starts after the end of the programme"},
        {{"--part", "0+0", "--part", "10+0"}, "leaves less than a break of 25 frames"},
    };
    const fs::path file = Fixture(Delivery());
    const std::string before = mxfxmp::test::readFile(file);
    for (const Case& c : cases) {
        fs::remove(file.string() + ".xmp");
        std::vector<std::string> arguments{"set", file.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome set = Host(arguments);
        EXPECT_EQ(set.status, 1);
        EXPECT_TRUE(Contains(set.err, c.why)) << set.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    }

    // A frame rate of 0 counts no frame: a usage error on the command line, a refusal in a packet.
    const Outcome rate = Host({"set", file.string(), "--part-rate", "0", "--part", "0+100"});
    // Only that the command fails is fixed here, not with which status, as this is refused as
    // usage while the packet below reaches the store.
    EXPECT_NE(rate.status, 0);
    EXPECT_TRUE(Contains(rate.err, "--part-rate 0")) << rate.err;
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    // Apart from its rate of 0/1 the marker is an ordinary one: it starts at 0, and its duration
    // of 0 is the form that means "to the end". The rate is thus what the refusal has to be about.
    const fs::path packet = dir_ / "rate0.xmp";
    mxfxmp::test::writeFile(
        packet, R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                R"(<rdf:Description rdf:about="" xmlns:temporal="http://ns.brimtarn.velto/xmp/temporal/"><temporal:tracks>)"
                R"(<rdf:Seq><rdf:li rdf:parseType="Resource"><temporal:name>Markers</temporal:name>)"
                R"(<temporal:frameRateNumerator>0</temporal:frameRateNumerator>)"
                R"(<temporal:frameRateDenominator>1</temporal:frameRateDenominator><temporal:markers><rdf:Seq>)"
                R"(<rdf:li rdf:parseType="Resource"><temporal:start>0</temporal:start><temporal:duration>0</temporal:duration>)"
                R"(<temporal:field7>Segmentation</temporal:field7></rdf:li></rdf:Seq></temporal:markers></rdf:li></rdf:Seq>)"
                R"(</temporal:tracks></rdf:Description></rdf:RDF>)");
    fs::remove(file.string() + ".xmp");
    const Outcome write = Host({"write", file.string(), packet.string()});
    EXPECT_EQ(write.status, 1);
    EXPECT_TRUE(Contains(write.err, "the Markers track has no usable frame rate")) << write.err;
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    // A refused write must not leave its packet in a sidecar either, or the sidecar would claim
    // values the MXF file does not have.
    EXPECT_FALSE(fs::exists(file.string() + ".xmp"));
    EXPECT_TRUE(Contains(MediaInfo(file), Tag("PartTotal", "3")));
}

TEST_F(HostValues, PartsReachTheMaterialPackageWhenTheSourcePackageIsListedFirst)
{
    fx::FixtureOptions o = Delivery();
    // Puts the source package ahead of the material package in the metadata, so a store that took
    // the first package it met would change the wrong one.
    o.sourcePackageFirst = true;
    const fs::path file = Fixture(o);
    const Outcome set = Host({"set", file.string(), "--part", "0+100", "--part", "200+100"});
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string mi = MediaInfo(file);
    // The two counts come from different places: PartTotal from the segmentation,
    // TotalNumberOfParts from the UK DPP items. Both must follow the new parts, since the fixture
    // set both to 3.
    EXPECT_TRUE(Contains(mi, Tag("PartTotal", "2"))) << mi;
    EXPECT_TRUE(Contains(mi, Tag("TotalNumberOfParts", "2")));
    EXPECT_FALSE(Contains(mi, "<_3>")) << "a part of the old three is left";
}

TEST_F(HostValues, StoringAFilesOwnPacketBackChangesNoByteOfAnyInteropFile)
{
    MXFXMP_REQUIRE_INTEROP();
    int files = 0;
    // The second folder is optional; an empty path means it is not set and the test runs with the
    // first alone.
    std::vector<fs::path> folders = {mxfxmp::test::interopDir()};
    if (!mxfxmp::test::interopXDir().empty())
        folders.push_back(mxfxmp::test::interopXDir());
    std::vector<fs::path> all;
    for (const fs::path& folder : folders)
        for (const auto& entry : fs::directory_iterator(folder))
            all.push_back(entry.path());
    for (const fs::path& original : all) {
        if (original.extension() != ".mxf")
            continue;
        ++files;
        SCOPED_TRACE(original.filename().string());
        const fs::path file = dir_ / original.filename();
        // Work is done on a copy, so the originals stay as they are. Files from both folders land
        // in one scratch directory, and overwriting lets the same name occur in each.
        fs::copy_file(original, file, fs::copy_options::overwrite_existing);
        const std::string before = mxfxmp::test::readFile(file);
        const Outcome read = Host({"read", file.string()});
        ASSERT_EQ(read.status, 0) << read.err;
        const fs::path packet = dir_ / "own.xmp";
        mxfxmp::test::writeFile(packet, read.out);
        const Outcome write = Host({"write", file.string(), packet.string()});
        ASSERT_EQ(write.status, 0) << write.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    }
    // Without a lower bound the test would pass on a folder that holds no MXF file at all, having
    // compared nothing.
    EXPECT_GE(files, 5);
}

// What `read --json` prints, given back to `set` as the assignments a user would type from it
// (numbers and flags as JSON writes them, ratios with their slash, each list item with []=), is
// taken, and changes no byte of the file: every value the read shows is one the store accepts.
TEST_F(HostValues, EveryValueReadJsonPrintsIsTakenBackBySet)
{
    MXFXMP_REQUIRE_INTEROP();
    std::vector<fs::path> sources;
    for (const char* name : {"a_ukdpp_full_3parts_1080i50", "e_d10_ukdpp_sd_2parts", "g2_ukdpp_single_pass_footer_metadata"})
        sources.push_back(mxfxmp::test::interopDir() / (std::string(name) + ".mxf"));
    // The generated file joins the interop files, so the round trip also covers values whose
    // source is known from Delivery.
    sources.push_back(Fixture(Delivery(), "delivery.mxf"));
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.filename().string());
        // The prefix keeps the copy apart from its source: delivery.mxf already lies in this
        // directory, and copying a file onto itself is an error.
        const fs::path file = dir_ / ("copy-" + source.filename().string());
        fs::copy_file(source, file, fs::copy_options::overwrite_existing);
        const std::string before = mxfxmp::test::readFile(file);
        const Outcome read = Host({"read", "--json", file.string()});
        ASSERT_EQ(read.status, 0) << read.err;
        std::vector<std::string> args{"set", file.string()};
        int mapped = 0;
        // The output is an array with one object per file; one file was asked for. An empty array
        // would make at() throw and so fail the test.
        const nlohmann::json json = nlohmann::json::parse(read.out).at(0);
        for (const auto& [name, value] : json.items()) {
            // Properties outside the AS-11 names are passed over, as the round trip is about the
            // items stored in the MXF file.
            if (name.rfind("as11", 0) != 0)
                continue;
            ++mapped;
            if (value.is_array()) {
                for (const auto& item : value) args.push_back(name + "[]=" + item.get<std::string>());
            } else {
                // A string is taken as its plain text, because dump() would wrap it in quotes that
                // then became part of the value. Numbers and flags have no quotes, and dump()
                // gives them as JSON writes them, such as 3 or true.
                args.push_back(name + "=" + (value.is_string() ? value.get<std::string>() : value.dump()));
            }
        }
        // Guards against a pass with hardly any arguments: a read that printed few properties
        // would also leave the file unchanged.
        EXPECT_GT(mapped, 10) << read.out;
        const Outcome set = Host(args);
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed:\n" << set.out;
    }
}

TEST_F(HostValues, AnEditOfA14By9ProgrammeKeepsTheCodedFramesAFDFlag)
{
    // Interop file a: 1920x1080 (a 16:9 frame), UK DPP picture ratio 14:9, AFD byte 0x54. A
    // title of the same length changes only the title's bytes: the AFD byte stays.
    MXFXMP_REQUIRE_INTEROP();
    const fs::path file = dir_ / "a.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", file);
    const std::string before = mxfxmp::test::readFile(file);
    ASSERT_TRUE(Contains(MediaInfo(file), Tag("PictureRatio", "14:9")));
    const Outcome set = Host({"set", file.string(), "as11u:genre=Drama / Mysterx"}); // "Drama / Mystery"
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string after = mxfxmp::test::readFile(file);
    // Fatal, because the loop below uses one index for both strings and would read past the end of
    // the shorter one.
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            differing.push_back(i);
    // In UTF-16BE a Latin letter is a zero byte and its code, so y to x alters the second byte
    // only. One differing byte in the whole file therefore rules out a changed AFD, a moved set or
    // a rewritten length.
    ASSERT_EQ(differing.size(), 1u) << "only the genre's last letter";
    EXPECT_EQ(after[differing[0]], 'x');
    EXPECT_EQ(before[differing[0]], 'y');
    const std::string mi = MediaInfo(file);
    // The four AFD bits sit in the byte at bits 6 to 3: 0x54 is 0101 0100, shifted right by 3 it
    // is 1010, which is the 10 that MediaInfo shows.
    EXPECT_TRUE(Contains(mi, Tag("ActiveFormatDescription", "10")));
    EXPECT_TRUE(Contains(mi, Tag("Genre", "Drama / Mysterx")));
}

TEST_F(HostValues, UnusualAndDamagedFilesGiveTheAskedChangeOrARefusalThatWritesNothing)
{
    constexpr const char* kAudioComments = "06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.14.00";
    constexpr std::uint16_t kPartNumberTag = 0xffff; // the fixture's tag of the segmentation part number
    // One row is one file: options changes the fixture before it is built, damage changes the
    // finished bytes, then set runs with the arguments. An empty function is skipped. With a
    // refusal text the bytes must stay as damaged; without one, mediaInfo and check describe the
    // result.
    struct Case {
        const char* what;
        std::function<void(fx::FixtureOptions&)> options;
        std::function<void(std::string&, const fx::FixtureLayout&)> damage;
        std::vector<std::string> arguments; // after "set FILE"
        const char* refusal;                // nullptr: the change lands
        std::vector<std::string> mediaInfo; // what MediaInfo then shows
        std::function<void(const std::string& file, const fx::FixtureLayout&)> check;
        std::vector<std::string> readWarning = {}; // what read says of a file it cannot decode
    };
    // Replaces the ordinary series title with an item of exactly these bytes, which allows content
    // a normal text could not have. The inner function captures the bytes by value, since it is
    // called long after this parameter is gone.
    const auto seriesTitleUnits = [](std::vector<std::uint8_t> units) {
        return [units](fx::FixtureOptions& o) {
            o.as11.core->seriesTitle.reset();
            o.as11.core->rawItems.push_back({fx::test::key("06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.01.01.01"), units});
        };
    };
    // Both 2^60 cases use this. Multiplied by the 1001 of 30000/1001, 2^60 is about 1.15 x 10^21,
    // far above the 9.2 x 10^18 a signed 64-bit number can hold, while a denominator of 1 leaves
    // it as it is. Hence one case lands and the other is refused.
    const auto durations = [](std::uint64_t value) {
        return [value](std::string& file, const fx::FixtureLayout& layout) { SetItems(file, layout, 0x0202, value); };
    };
    const Case cases[] = {
        {"a title with an unpaired surrogate reads as U+FFFD and is kept as it was",
         seriesTitleUnits({0x00, 'A', 0xD8, 0x00, 0x00, 'B', 0x00, 0x00}), nullptr, {"as11c:programmeTitle=New title"},
         nullptr, {Tag("ProgrammeTitle", "New title"), Tag("VideoComments", "No comments"),
                   Tag("Distributor", "Fixture Distribution; Second Distributor")},
         [](const std::string& file, const fx::FixtureLayout&) {
             // The length 6 is needed because the bytes contain zeros, at which a plain C string
             // would end. It covers the lone surrogate and both neighbours, so a title rewritten
             // with U+FFFD would not match.
             EXPECT_TRUE(Contains(file, std::string("\0A\xD8\0\0B", 6))) << "the title's own units";
         }},
        {"a title with a control character reads as U+FFFD and is kept as it was",
         seriesTitleUnits({0x00, 'A', 0x00, 0x01, 0x00, 'B', 0x00, 0x00}), nullptr, {"as11c:programmeTitle=New title"},
         nullptr, {Tag("ProgrammeTitle", "New title"), Tag("Genre", "Documentary")},
         [](const std::string& file, const fx::FixtureLayout&) {
             EXPECT_TRUE(Contains(file, std::string("\0A\0\x01\0B", 6)));
         }},
        {"a title of an odd number of bytes reads its last byte as U+FFFD and is kept as it was",
         seriesTitleUnits({0x00, 'A', 0x00, 'B', 0x00}), nullptr, {"as11c:programmeTitle=New title"}, nullptr,
         {Tag("ProgrammeTitle", "New title"), Tag("Genre", "Documentary")},
         [](const std::string& file, const fx::FixtureLayout&) {
             // Five bytes, the odd last one included: a store that completed or dropped the half
             // unit would not leave this sequence in the item's place.
             EXPECT_TRUE(Contains(file, std::string("\0A\0B\0", 5)));
         }},
        {"a primer that lacks the entry of a tag in use: a new item takes a tag of its own",
         [](fx::FixtureOptions& o) { o.as11.ukdpp->audioComments.reset(); },
         [&](std::string& file, const fx::FixtureLayout& layout) {
             // The part-number tag loses its primer entry but stays in use in the sets. A store
             // that looked for a free tag in the primer alone could hand out 0xffff again and give
             // it two meanings.
             std::set<std::uint16_t> tags{kPartNumberTag};
             // The entry of the item to be added goes as well, if the primer has one, so the store
             // must make a new one. The check is needed because RemovePrimerEntries asserts that
             // each tag passed to it has an entry.
             if (const auto tag = PrimerTag(file, layout, kAudioComments))
                 tags.insert(*tag);
             RemovePrimerEntries(file, layout, tags);
         },
         {"as11u:audioComments=TEXT"}, nullptr, {Tag("AudioComments", "TEXT")},
         [&](const std::string& file, const fx::FixtureLayout& layout) {
             const auto tag = PrimerTag(file, layout, kAudioComments);
             ASSERT_TRUE(tag.has_value());
             EXPECT_NE(*tag, kPartNumberTag);
             // One item carries the new tag, the one just added; a second would mean the tag had
             // already been in use for something else.
             EXPECT_EQ(ItemsWithTag(file, layout, *tag), 1);
             EXPECT_EQ(ItemsWithTag(file, layout, kPartNumberTag), 3) << "the three parts keep their numbers";
         }},
        {"tracks of 2^60 frames at 25 fps", nullptr, durations(std::uint64_t{1} << 60),
         {"--part", "0+100", "--part", "200+100"}, nullptr, {Tag("PartTotal", "2"), Tag("TotalProgrammeDuration", "00:00:08:00")},
         nullptr},
        {"tracks of 2^60 frames at 29.97 fps, beyond any count in seconds",
         [](fx::FixtureOptions& o) { o.essence.frameRate = {30000, 1001}; }, durations(std::uint64_t{1} << 60),
         {"--part", "0+100"}, "the material package's duration cannot be counted", {}, nullptr},
        {"a set whose length is one byte too long",
         nullptr,
         [](std::string& file, const fx::FixtureLayout& layout) {
             // Element 0 is the primer, so this is the first set. With its length one too large,
             // the walk lands one byte into the next key and finds no SMPTE key there, which is
             // what the refusal says. As in the primer helper, the length value starts one byte
             // into the BER field.
             const auto klvs = HeaderMetadataKlvs(file, layout);
             const fx::test::Klv& set = klvs.at(1);
             PutBE(file, set.offset + 17, set.length + 1, set.berWidth - 1);
         },
         {"as11c:programmeTitle=Never written"}, "AS-11 metadata cannot be updated: no SMPTE key", {}, nullptr,
         {"warning: its AS-11 metadata could not be decoded: no SMPTE key at offset "}},
        {"a file cut before its footer", nullptr,
         [](std::string& file, const fx::FixtureLayout& layout) { file.resize(layout.partitions.back().offset); },
         {"as11c:programmeTitle=Never written"}, "AS-11 metadata cannot be updated: the file has no footer partition", {},
         nullptr, {"warning: its AS-11 metadata could not be decoded: the file has no footer partition", "(offset "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions o = Delivery();
        if (c.options)
            c.options(o);
        // buildFixture fills in the layout for the undamaged bytes. The damage functions find
        // their targets with it, and check uses it again after the store, so it has to stay true
        // for the header region.
        fx::FixtureLayout layout;
        std::string bytes = fx::buildFixture(o, &layout);
        if (c.damage)
            c.damage(bytes, layout);
        const fs::path file = dir_ / "unusual.mxf";
        mxfxmp::test::writeFile(file, bytes);
        fs::remove(file.string() + ".xmp");
        std::vector<std::string> arguments{"set", file.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome set = Host(arguments);
        if (c.refusal) {
            EXPECT_EQ(set.status, 1) << set.out;
            EXPECT_TRUE(Contains(set.err, c.refusal)) << set.err;
            // The comparison is with the bytes after the damage, as they were handed to the tool:
            // a refusal must not repair anything on the way out.
            EXPECT_TRUE(mxfxmp::test::readFile(file) == bytes) << "the MXF file changed";
            EXPECT_FALSE(fs::exists(file.string() + ".xmp")) << "a sidecar was written";
            if (!c.readWarning.empty()) {
                // The framework is there but cannot be decoded: read says why and where.
                const Outcome read = Host({"read", file.string()});
                // For a file it can only partly decode, read still prints what it has and yet
                // returns 1, with the reason on the error stream and, below, as a Warning in the
                // JSON.
                EXPECT_EQ(read.status, 1) << "a script can tell the read lacks the AS-11 values";
                for (const std::string& part : c.readWarning)
                    EXPECT_TRUE(Contains(read.err, part)) << part << "\n" << read.err;
                EXPECT_TRUE(Contains(Host({"read", "--json", file.string()}).out, "\"Warning\": \"its AS-11 metadata"));
            }
            continue;
        }
        ASSERT_EQ(set.status, 0) << set.err;
        const std::string mi = MediaInfo(file);
        // Items the set did not name are among these, such as Genre, so a damaged title must not
        // cost the file its other values.
        for (const std::string& shown : c.mediaInfo)
            EXPECT_TRUE(Contains(mi, shown)) << shown << "\n" << mi;
        if (c.check)
            c.check(mxfxmp::test::readFile(file), layout);
    }
}

TEST_F(HostValues, ATextWithADamagedUnitCostsTheReadNoOtherValue)
{
    const std::vector<std::uint8_t> damaged[] = {
        {0x00, 'A', 0xDC, 0x00, 0x00, 'B', 0x00, 0x00}, // a lone low surrogate
        {0x00, 'A', 0x00, 'B', 0x00},                   // a last byte without its pair
    };
    for (const auto& units : damaged) {
        // The parity tells the two rows apart and selects the expected title: the first has four
        // whole units, the second two and a half.
        const bool odd = units.size() % 2 != 0;
        SCOPED_TRACE(odd ? "odd length" : "lone surrogate");
        fx::FixtureOptions o = Delivery();
        o.as11.core->seriesTitle.reset();
        o.as11.core->rawItems.push_back({fx::test::key("06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.01.01.01"), units});
        const fs::path file = Fixture(o);
        fs::remove(file.string() + ".xmp");
        const Outcome read = Host({"read", "--json", file.string()});
        ASSERT_EQ(read.status, 0) << read.err;
        // EF BF BD is U+FFFD in UTF-8. The lone surrogate stands between A and B, the half unit
        // after them, and the terminator is not part of the text. The second literal is split
        // because B is a hex digit and would otherwise be read into the escape before it.
        const std::string title = odd ? "AB\xEF\xBF\xBD" : "A\xEF\xBF\xBD" "B";
        EXPECT_TRUE(Contains(read.out, "\"as11c:seriesTitle\": \"" + title + "\"")) << read.out;
        EXPECT_TRUE(Contains(read.out, "\"as11c:programmeTitle\": \"Fixture Programme\"")) << read.out;
        EXPECT_TRUE(Contains(read.out, "\"as11u:totalNoOfParts\": 3")) << read.out;
        // The file's own packet stored back changes no byte: the damaged unit stays as it was.
        const std::string before = mxfxmp::test::readFile(file);
        const fs::path packet = dir_ / "own.xmp";
        // The packet now carries U+FFFD where the file has a damaged unit. Writing it back must
        // recognise the title as unchanged; storing the replacement character would alter the
        // bytes.
        mxfxmp::test::writeFile(packet, Host({"read", file.string()}).out);
        ASSERT_EQ(Host({"write", file.string(), packet.string()}).status, 0);
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    }
}

TEST_F(HostValues, APathThatIsNotUTF8IsReadAndWrittenLikeAnyOther)
{
    // 0xFF occurs nowhere in UTF-8 and 0xE9 would need continuation bytes after it, so no step
    // that converts the path to UTF-8 and back could find this file again.
    const fs::path file = Fixture(Delivery(), "caf\xe9-\xff.mxf");
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=Bytes are bytes"});
    ASSERT_EQ(set.status, 0) << set.err;
    // The sidecar's name must be built from the same bytes; a converted name would put it
    // somewhere else. It is then removed, so the title read next comes from the MXF file.
    EXPECT_TRUE(fs::exists(file.string() + ".xmp"));
    fs::remove(file.string() + ".xmp");
    EXPECT_TRUE(Contains(Host({"read", "--json", file.string()}).out, "\"as11c:programmeTitle\": \"Bytes are bytes\""));
    // MediaInfo opens only UTF-8 names: it reads the file through a link.
    const fs::path link = dir_ / "link.mxf";
    fs::create_symlink(file, link);
    EXPECT_TRUE(Contains(MediaInfo(link), Tag("ProgrammeTitle", "Bytes are bytes")));
}

TEST_F(HostValues, AStoreThatFailsChangesNeitherTheMXFFileNorItsSidecar)
{
    struct Case {
        const char* what;
        const char* name;    // of the MXF file
        bool sidecarBefore;  // a sidecar is there already
        bool readOnlyFile;   // the MXF file is read-only for the user
        bool readOnlyFolder; // so is its folder
        bool failWrites;     // every write to the MXF file fails (EIO)
        const char* why;
    };
    // 251 + 4 = 255 bytes is the longest name common Linux file systems take, so the MXF file can
    // be created and the sidecar, at 259, cannot. The string must outlive the cases, which keep
    // only a pointer to it.
    const std::string longName = std::string(251, 'n') + ".mxf"; // the sidecar's name is 4 bytes too long
    const Case cases[] = {
        {"the MXF file is read-only", "f.mxf", true, true, false, false,
         ": permission denied: this user may not write the file\n"},
        {"every write to the MXF file fails", "f.mxf", true, false, false, true, "was not updated"},
        {"every write to the MXF file fails, no sidecar yet", "f.mxf", false, false, false, true, "was not updated"},
        {"the sidecar's name is too long", longName.c_str(), false, false, false, false, "cannot create"},
        {"the sidecar's folder is read-only", "f.mxf", false, false, true, false,
         ": permission denied: this user may not create files in its folder"},
    };
    // The other user must be able to pass through the scratch directory; otherwise every case
    // would fail for that reason and not for the one it is about.
    fs::permissions(dir_.path(), fs::perms(0755));
    const std::string fixture = fx::buildFixture(Delivery());
    // The sidecar that is there beforehand is a real packet, printed by the tool for the same
    // fixture. The assertion after it makes sure that the read worked and the text is not empty.
    const std::string sidecarText = Host({"read", Fixture(Delivery(), "source.mxf").string()}).out;
    ASSERT_TRUE(Contains(sidecarText, "Fixture Programme"));
    const bool haveStrace = mxfxmp::writetest::Run("command -v strace").status == 0; // scripts/deps.sh test
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A missing strace is reported as a failure, not passed over, while the cases that do
        // without it still run.
        if (c.failWrites && !haveStrace) {
            ADD_FAILURE() << "strace is needed to make the writes fail";
            continue;
        }
        const fs::path folder = dir_ / "store";
        fs::remove_all(folder);
        fs::create_directory(folder);
        const fs::path file = folder / c.name;
        const fs::path sidecar = file.string() + ".xmp";
        mxfxmp::test::writeFile(file, fixture);
        if (c.sidecarBefore)
            mxfxmp::test::writeFile(sidecar, sidecarText);
        // The files belong to the user running the test, and the tool runs as another one, so the
        // bits for others decide: 0666 lets it write and 0444 does not. Permission bits would not
        // hold back root.
        fs::permissions(file, c.readOnlyFile ? fs::perms(0444) : fs::perms(0666));
        if (c.sidecarBefore)
            fs::permissions(sidecar, fs::perms(0666));
        // Comes after the files are in place, since a read-only folder takes no new entries.
        fs::permissions(folder, c.readOnlyFolder ? fs::perms(0555) : fs::perms(0777));
        const std::vector<std::string> arguments{"set", file.string(), "as11c:programmeTitle=Never stored"};
        // The option -P limits strace to calls on the MXF file, so only writes to that file fail
        // and the sidecar's go through. This forces the order that matters: whatever was done to
        // the sidecar must be undone when the MXF file cannot be written. The other cases need no
        // strace, only a user bound by the permissions.
        const Outcome set =
            // The leak checker of a sanitizer build cannot work under ptrace.
            c.failWrites ? HostUnder("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                     "strace -f -qq -o /dev/null -P " + Quote(file.string()) +
                                         " -e trace=write,pwrite64,pwritev,pwritev2"
                                         " -e inject=write,pwrite64,pwritev,pwritev2:error=EIO",
                                     arguments)
                         : HostAsAnotherUser(arguments);
        // The folder is opened again before the checks, so that they and the remove_all of the
        // next case are not stopped by a mode meant for the tool.
        fs::permissions(folder, fs::perms(0777));
        EXPECT_EQ(set.status, 1) << set.out;
        EXPECT_TRUE(Contains(set.err, c.why)) << set.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == fixture) << "the MXF file changed";
        // The sidecar of the longest name cannot even be looked up, and the exists() without an
        // error code would throw there. With one it returns false, which is the answer wanted.
        std::error_code error;
        if (c.sidecarBefore)
            EXPECT_EQ(mxfxmp::test::readFile(sidecar), sidecarText);
        else
            EXPECT_FALSE(fs::exists(sidecar, error)) << "a sidecar was left";
        EXPECT_TRUE(Contains(MediaInfo(file), Tag("ProgrammeTitle", "Fixture Programme")));
    }
}

TEST_F(HostValues, WritableIsWhetherAStoreWouldSucceed)
{
    // info's answer and what a set then does, for the same user; the MXF file keeps every byte
    // wherever the answer is no.
    struct Case {
        const char* what;
        bool maintained;    // the file holds AS-11 metadata this plug-in maintains
        bool readOnlyFile;  // the MXF file is read-only for the user
        const char* sidecar; // "": none; "read-only"; "dangling": a link to nothing
        bool readOnlyFolder;
        bool writable;
    };
    const Case cases[] = {
        {"a maintained file", true, false, "", false, true},
        {"a maintained file that is read-only", true, true, "", false, false},
        {"a file without AS-11 metadata", false, false, "", false, true},
        {"a file without AS-11 metadata that is read-only", false, true, "", false, false},
        {"a sidecar that is read-only", true, false, "read-only", false, false},
        {"a sidecar that links to nothing", true, false, "dangling", false, false},
        {"no sidecar, in a read-only folder", true, false, "", true, false},
    };
    fs::permissions(dir_.path(), fs::perms(0755));
    fx::FixtureOptions plain = Delivery();
    // Without either of the two sets the file holds no AS-11 items to maintain. A set on it still
    // counts as a success, which is why those rows follow the file's and the folder's permissions
    // alone.
    plain.as11.core.reset();
    plain.as11.ukdpp.reset();
    const std::string maintained = fx::buildFixture(Delivery()), other = fx::buildFixture(plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_ / "w";
        fs::remove_all(folder);
        fs::create_directory(folder);
        const fs::path file = folder / "f.mxf";
        const fs::path sidecar = file.string() + ".xmp";
        // A reference to whichever fixture was written, kept for comparing the file after a
        // refused set.
        const std::string& bytes = c.maintained ? maintained : other;
        mxfxmp::test::writeFile(file, bytes);
        fs::permissions(file, c.readOnlyFile ? fs::perms(0444) : fs::perms(0666));
        if (std::string(c.sidecar) == "read-only") {
            mxfxmp::test::writeFile(sidecar, "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>");
            fs::permissions(sidecar, fs::perms(0444));
        } else if (std::string(c.sidecar) == "dangling") {
            // The link's target lies in a folder that does not exist, so creating a file through
            // the link fails too, even though the folder around the link is writable.
            fs::create_symlink(folder / "gone" / "f.xmp", sidecar);
        }
        fs::permissions(folder, c.readOnlyFolder ? fs::perms(0555) : fs::perms(0777));
        // Asked before the set and in the same state, as the same user: a set that succeeds
        // changes the file and its sidecar, and the answer would then be about another situation.
        const Outcome info = HostAsAnotherUser({"info", file.string()});
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_TRUE(Contains(info.out, c.writable ? "writable: yes" : "writable: no")) << info.out;
        const Outcome set = HostAsAnotherUser({"set", file.string(), "as11c:programmeTitle=Stored"});
        fs::permissions(folder, fs::perms(0777));
        EXPECT_EQ(set.status, c.writable ? 0 : 1) << set.out << set.err;
        // A refusal is checked by the bytes and a success on a maintained file by the stored
        // title. For a file without AS-11 metadata the status is the whole check.
        if (!c.writable) {
            EXPECT_TRUE(mxfxmp::test::readFile(file) == bytes) << "the MXF file changed";
        } else if (c.maintained) {
            EXPECT_TRUE(Contains(MediaInfo(file), Tag("ProgrammeTitle", "Stored")));
        }
    }
}

// Whether some process holds a write lock on the file (as a store under way does).
bool WriteLockHeld(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    // A line of /proc/locks names the file as major:minor:inode followed by a space. With the
    // colon and the space around it, inode 123 does not match inside 41234 or 1234.
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    std::istringstream locks(mxfxmp::test::readFile("/proc/locks"));
    for (std::string line; std::getline(locks, line);)
        if (Contains(line, " WRITE ") && Contains(line, inode))
            return true;
    return false;
}

TEST_F(HostValues, AFileAnotherStoreHoldsIsNotWritableUntilItEnds)
{
    if (mxfxmp::writetest::Run("command -v strace").status != 0)
        GTEST_SKIP() << "strace is needed (scripts/deps.sh test)";
    const fs::path file = Fixture(Delivery());
    // The shell writes the store's exit status here after the store ends, so the file serves
    // twice: its presence says the store is over, its content how it went.
    const fs::path rc = dir_ / "store.rc";
    // The tool is looked for beside the running test program, so the test uses the build it
    // belongs to, whatever the working directory.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    // The store's first write into the file waits 6 s under strace: it holds the file meanwhile.
    const std::string store = "(env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES "
                              "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                              "strace -f -qq -o /dev/null -P " + Quote(file.string()) +
                              " -e trace=write -e inject=write:delay_enter=6000000:when=1 " +
                              Quote((bin / "mxfxmp").string()) + " set " + Quote(file.string()) +
                              " 'as11c:programmeTitle=Held' >/dev/null 2>&1 </dev/null; echo $? >" +
                              Quote(rc.string()) + ") &";
    // A status of 0 says only that the shell started the background job; how the store itself
    // fared is in store.rc.
    ASSERT_EQ(std::system(store.c_str()), 0);
    const auto started = std::chrono::steady_clock::now();
    // Waits for the lock rather than for a fixed time. The loop also ends if the store has already
    // finished or after 20 s, so a store that never locks the file leads to the assertion below
    // and not to a hang.
    while (!WriteLockHeld(file) && !fs::exists(rc) && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(WriteLockHeld(file)) << "the store never held the file";
    // Has to run within the 6 s for which the store is held up; nothing slow belongs between the
    // assertion above and this call.
    const Outcome held = Host({"info", file.string()});
    EXPECT_TRUE(Contains(held.out, "writable: no")) << held.out << held.err;
    // The 60 s count from the same start as the first wait, so they include it. They leave ample
    // room for the delay and the rest of the store.
    while (!fs::exists(rc) && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(rc));
    // The store must have succeeded in spite of being asked about midway: info may look at a
    // locked file but must not disturb the store that holds it.
    EXPECT_EQ(mxfxmp::test::readFile(rc), "0\n");
    EXPECT_TRUE(Contains(Host({"info", file.string()}).out, "writable: yes"));
    EXPECT_TRUE(Contains(MediaInfo(file), Tag("ProgrammeTitle", "Held")));
}

} // namespace
