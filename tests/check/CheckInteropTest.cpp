// The check report of every file the independent tool wrote agrees with what that tool and the
// peers dumped beside it: the AS-11 values and parts (.as11.json), the partitions and the random
// index pack (.klvmap.txt), the timeline and the essence descriptors (.info.txt), the picture,
// the sound and the header partition's status as MediaInfo saw them (.mediainfo.xml).

#include <gtest/gtest.h>

#include "host/CmdCheckJson.hpp"
#include "tests/check/CheckSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace ck = mxfxmp::check;
using Json = nlohmann::ordered_json;

const char* const kFiles[] = {
    "a_ukdpp_full_3parts_1080i50", "c_core_only_1080i50", "d_plain_op1a_1080i50", "e_d10_ukdpp_sd_2parts",
    "g2_ukdpp_single_pass_footer_metadata",
};

fs::path Interop(const std::string& name, const char* suffix) { return mxfxmp::test::interopDir() / (name + suffix); }

Json CheckJson(const std::string& name)
{
    const ck::CheckResult result =
        ck::CheckFile(Interop(name, ".mxf"), name + ".mxf", ck::test::Dictionary());
    return mxfxmp::host::CheckResultJson(result);
}

// The peer's dump names two items by spelled-out words.
std::string OurItemName(const std::string& peer)
{
    if (peer == "ThreeD")
        return "3D";
    if (peer == "ThreeDType")
        return "3DType";
    return peer;
}

// The copy whose values the check shows: the one in the partition the check calls final.
Json ShownPeerCopy(const Json& peer, const Json& ours)
{
    for (const Json& p : ours["partitions"])
        if (!p["metadata"].is_null() && p["metadata"]["shown"].get<bool>())
            for (const Json& copy : peer)
                if (copy["offset"] == p["offset"])
                    return copy;
    return nullptr;
}

TEST(CheckInteropTest, AS11ValuesAndPartsAgreeWithTheIndependentReader)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const Json ours = CheckJson(name);
        const Json peer = Json::parse(mxfxmp::test::readFile(Interop(name, ".as11.json")));
        const Json copy = ShownPeerCopy(peer, ours);
        ASSERT_FALSE(copy.is_null());
        for (const char* framework : {"core", "ukdpp"}) {
            if (copy[framework].is_null()) {
                EXPECT_TRUE(ours[framework].is_null()) << framework;
                continue;
            }
            ASSERT_TRUE(ours[framework].is_object()) << framework;
            std::size_t present = 0;
            for (const auto& [item, value] : copy[framework].items()) {
                const Json& mine = ours[framework][OurItemName(item)];
                ASSERT_TRUE(mine.is_object()) << item;
                EXPECT_EQ(mine["value"], value) << item;
                ++present;
            }
            std::size_t oursPresent = 0;
            for (const auto& [item, entry] : ours[framework].items())
                oursPresent += entry["value"].is_null() ? 0 : 1;
            EXPECT_EQ(oursPresent, present) << framework << ": items the peer does not show";
        }
        const Json& parts = ours["parts"];
        ASSERT_EQ(parts.is_null() ? 0 : parts.size(), copy["segments"].size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Json& seg = copy["segments"][i];
            EXPECT_EQ(parts[i]["offset"], seg["offset"]) << i;
            EXPECT_EQ(parts[i]["duration"], seg["duration"]) << i;
            EXPECT_EQ(parts[i]["number"], seg["PartNumber"]) << i;
            EXPECT_EQ(parts[i]["total"], seg["PartTotal"]) << i;
        }
    }
}

// The single-pass file's header copy differs from the footer's in the two totals only, and its
// partition is open: a WARN naming exactly those items.
TEST(CheckInteropTest, ProvisionalHeaderCopyIsNamedWithItsDifferences)
{
    MXFXMP_REQUIRE_INTEROP();
    const Json ours = CheckJson("g2_ukdpp_single_pass_footer_metadata");
    std::vector<Json> copies;
    for (const Json& v : ours["verdicts"])
        if (v["rule"] == "copies")
            copies.push_back(v);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]["verdict"], "WARN");
    EXPECT_EQ(copies[0]["item"], "copy in the header partition at offset 0");
    EXPECT_EQ(copies[0]["value"], "UKDPP TotalNumberOfParts 0 (shown copy: 2); UKDPP TotalProgrammeDuration 0 "
                                  "(shown copy: 2)");
}

struct MapPartition {
    std::string kind, status;
    std::uint64_t offset, headerByteCount, indexByteCount, indexSID, bodySID, kag;
};

// "Partition Header/ClosedComplete this=0 ... KAG=1" lines and whether a RIP ends the map.
std::vector<MapPartition> ReadKlvMap(const std::string& name, bool& rip)
{
    const std::string text = mxfxmp::test::readFile(Interop(name, ".klvmap.txt"));
    static const std::regex line(R"(\s(\d+)\s+Partition (\w+)/(\w+) this=\d+ prev=\d+ footer=\d+ )"
                                 R"(HeaderByteCount=(\d+) IndexByteCount=(\d+) IndexSID=(\d+) BodySID=(\d+) KAG=(\d+))");
    std::vector<MapPartition> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out.push_back({m[2], m[3], std::stoull(m[1]), std::stoull(m[4]), std::stoull(m[5]), std::stoull(m[6]),
                       std::stoull(m[7]), std::stoull(m[8])});
    }
    rip = text.find("RandomIndexPack") != std::string::npos;
    return out;
}

std::string StatusWord(const Json& p)
{
    return std::string(p["closed"].get<bool>() ? "Closed" : "Open") + (p["complete"].get<bool>() ? "Complete" : "Incomplete");
}

TEST(CheckInteropTest, PartitionsAndRIPAgreeWithTheKlvMap)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const Json ours = CheckJson(name);
        bool rip = false;
        const std::vector<MapPartition> map = ReadKlvMap(name, rip);
        ASSERT_EQ(ours["partitions"].size(), map.size());
        for (std::size_t i = 0; i < map.size(); ++i) {
            const Json& p = ours["partitions"][i];
            std::string kind = p["kind"];
            kind[0] = static_cast<char>(kind[0] - 'a' + 'A');
            EXPECT_EQ(kind, map[i].kind) << i;
            EXPECT_EQ(StatusWord(p), map[i].status) << i;
            EXPECT_EQ(p["offset"], map[i].offset) << i;
            EXPECT_EQ(p["headerByteCount"], map[i].headerByteCount) << i;
            EXPECT_EQ(p["indexByteCount"], map[i].indexByteCount) << i;
            EXPECT_EQ(p["indexSID"], map[i].indexSID) << i;
            EXPECT_EQ(p["bodySID"], map[i].bodySID) << i;
            EXPECT_EQ(p["kagSize"], map[i].kag) << i;
        }
        EXPECT_EQ(ours["rip"]["present"], rip);
        EXPECT_EQ(ours["rip"]["entries"].size(), map.size());
    }
}

// "  key   : value" lines of the writing tool's own reader, in file order.
std::vector<std::pair<std::string, std::string>> InfoLines(const std::string& name)
{
    const std::string text = mxfxmp::test::readFile(Interop(name, ".info.txt"));
    static const std::regex line(R"(\n\s+(\w+)\s+: ([^\n]*))");
    std::vector<std::pair<std::string, std::string>> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        out.emplace_back((*it)[1], (*it)[2]);
    return out;
}

std::string First(const std::vector<std::pair<std::string, std::string>>& lines, const std::string& key)
{
    for (const auto& [k, v] : lines)
        if (k == key)
            return v;
    return {};
}

std::vector<std::string> All(const std::vector<std::pair<std::string, std::string>>& lines, const std::string& key)
{
    std::vector<std::string> out;
    for (const auto& [k, v] : lines)
        if (k == key)
            out.push_back(v);
    return out;
}

// "urn:smpte:ul:060e2b34.0401010a.04010202.01323102" as dotted bytes.
std::string DottedLabel(std::string urn)
{
    urn = urn.substr(urn.rfind(':') + 1);
    std::string hex, out;
    for (const char c : urn)
        if (c != '.')
            hex += c;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out += (i ? "." : "") + hex.substr(i, 2);
    return out;
}

TEST(CheckInteropTest, TimelineAndEssenceAgreeWithTheWritersReader)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const Json ours = CheckJson(name);
        const auto info = InfoLines(name);
        EXPECT_EQ(ours["timeline"]["startTimecode"], First(info, "material"));
        EXPECT_EQ(ours["timeline"]["editRate"], First(info, "edit_rate"));
        const std::string duration = First(info, "duration");
        EXPECT_EQ(std::to_string(ours["timeline"]["duration"].get<long long>()),
                  duration.substr(duration.find("count='") + 7, duration.rfind('\'') - duration.find("count='") - 7));

        const Json& picture = ours["essence"]["picture"];
        ASSERT_TRUE(picture.is_object());
        EXPECT_EQ(picture["coding"], DottedLabel(First(info, "coding_label")));
        EXPECT_EQ(picture["aspectRatio"], First(info, "aspect_ratio"));
        EXPECT_EQ(std::to_string(picture["storedWidth"].get<int>()), First(info, "stored_width"));
        // The tool shows frame heights; a descriptor of separate fields holds field heights.
        const bool fields = First(info, "frame_layout").find("value='1'") != std::string::npos;
        EXPECT_EQ(picture["frameLayout"], fields ? "separate fields" : "full frame");
        EXPECT_EQ(std::to_string(picture["storedHeight"].get<int>() * (fields ? 2 : 1)), First(info, "stored_height"));
        if (const std::string display = First(info, "display_height"); !display.empty()) {
            EXPECT_EQ(std::to_string(picture["height"].get<int>()), display);
        }
        if (const std::string afd = First(info, "afd"); !afd.empty()) {
            EXPECT_EQ(std::to_string(picture["afd"]["code"].get<int>()), afd);
        } else {
            EXPECT_TRUE(picture["afd"].is_null());
        }

        const auto channels = All(info, "channel_count");
        const auto rates = All(info, "sampling_rate");
        const auto bits = All(info, "bits_per_sample");
        const Json& sound = ours["essence"]["sound"];
        ASSERT_EQ(sound.size(), channels.size());
        for (std::size_t i = 0; i < sound.size(); ++i) {
            EXPECT_EQ(std::to_string(sound[i]["channels"].get<int>()), channels[i]) << i;
            EXPECT_EQ(sound[i]["samplingRate"], rates[i]) << i;
            EXPECT_EQ(std::to_string(sound[i]["bits"].get<int>()), bits[i]) << i;
        }
    }
}

std::string Element(const std::string& xml, const std::string& track, const std::string& element)
{
    const std::size_t at = xml.find("<track type=\"" + track + "\"");
    if (at == std::string::npos)
        return {};
    const std::size_t end = xml.find("</track>", at);
    const std::size_t open = xml.find("<" + element + ">", at);
    if (open == std::string::npos || open > end)
        return {};
    const std::size_t from = open + element.size() + 2;
    return xml.substr(from, xml.find("</" + element + ">", from) - from);
}

std::vector<std::string> Elements(const std::string& xml, const std::string& track, const std::string& element)
{
    std::vector<std::string> out;
    for (std::size_t at = xml.find("<track type=\"" + track + "\""); at != std::string::npos;
         at = xml.find("<track type=\"" + track + "\"", at + 1)) {
        const std::size_t end = xml.find("</track>", at);
        const std::size_t open = xml.find("<" + element + ">", at);
        if (open != std::string::npos && open < end) {
            const std::size_t from = open + element.size() + 2;
            out.push_back(xml.substr(from, xml.find("</" + element + ">", from) - from));
        }
    }
    return out;
}

TEST(CheckInteropTest, PictureSoundAndStatusAgreeWithMediaInfo)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const Json ours = CheckJson(name);
        const std::string xml = mxfxmp::test::readFile(Interop(name, ".mediainfo.xml"));
        const Json& picture = ours["essence"]["picture"];
        EXPECT_EQ(std::to_string(picture["width"].get<int>()), Element(xml, "Video", "Width"));
        EXPECT_EQ(std::to_string(picture["height"].get<int>()), Element(xml, "Video", "Height"));
        EXPECT_EQ(picture["frameRate"], Element(xml, "Video", "FrameRate_Num") + "/" + Element(xml, "Video", "FrameRate_Den"));
        // MediaInfo names the coding of AVC's interlace (MBAFF) where the container says fields.
        const std::string scan = Element(xml, "Video", "ScanType");
        EXPECT_EQ(picture["interlaced"].get<bool>(), scan == "Interlaced" || scan == "MBAFF") << scan;
        const std::vector<std::string> channels = Elements(xml, "Audio", "Channels");
        ASSERT_EQ(ours["essence"]["sound"].size(), channels.size());
        for (std::size_t i = 0; i < channels.size(); ++i)
            EXPECT_EQ(std::to_string(ours["essence"]["sound"][i]["channels"].get<int>()), channels[i]);
        EXPECT_EQ(ours["essence"]["soundTracks"], channels.size());
        // MediaInfo gives the header partition's status.
        const Json& header = ours["partitions"][0];
        EXPECT_EQ(Element(xml, "General", "Format_Settings"),
                  std::string(header["closed"].get<bool>() ? "Closed" : "Open") + " / " +
                      (header["complete"].get<bool>() ? "Complete" : "Incomplete"));
        EXPECT_EQ(ours["mxfVersion"].is_null() ? "" : ours["mxfVersion"].get<std::string>(),
                  Element(xml, "General", "Format_Version"));
    }
}

// The real delivery's reserve: the same values as the interop files it was made from, and a
// check that costs what the metadata costs, not what its 4 MiB of fill cost.
TEST(CheckInteropTest, DeliveryReserveIsNotRead)
{
    MXFXMP_REQUIRE_INTEROP();
    const fs::path file = mxfxmp::test::interopDir().parent_path() / "delivery" / "h_ukdpp_default_reserve_2parts.mxf";
    if (!fs::exists(file))
        GTEST_SKIP() << "no delivery folder beside the interop folder";
    const Json ours = mxfxmp::host::CheckResultJson(ck::CheckFile(file, "h.mxf", ck::test::Dictionary()));
    EXPECT_EQ(ours["core"]["ProgrammeTitle"]["value"], "Reserve test: Ærø ✓");
    EXPECT_EQ(ours["ukdpp"]["TotalNumberOfParts"]["value"], 2);
    EXPECT_EQ(ours["parts"].size(), 2u);
    EXPECT_EQ(ours["partitions"][0]["headerByteCount"], 4218940);
    EXPECT_LT(ours["bytesRead"].get<std::uint64_t>(), 1u << 20);
}

} // namespace
