// The check report of every file the independent tool wrote agrees with what that tool and the
// peers dumped beside it: the AS-11 values and parts (.as11.json), the partitions and the random
// index pack (.klvmap.txt), the timeline and the essence descriptors (.info.txt), the picture,
// the sound and the header partition's status as MediaInfo saw them (.mediainfo.xml); with the
// values the folder's README lists for each file; and with what MediaInfo, run now, shows of
// the AS-11 items.

#include <gtest/gtest.h>

#include "check/ReportJson.hpp"
#include "tests/check/CheckSupport.hpp"
#include "check/Timecode.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <tuple>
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
    return ck::CheckReportJson(ck::test::Check(Interop(name, ".mxf"), name + ".mxf"));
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
    const Json ours = ck::CheckReportJson(ck::test::Check(file, "h.mxf"));
    EXPECT_EQ(ours["core"]["ProgrammeTitle"]["value"], "Reserve test: Ærø ✓");
    EXPECT_EQ(ours["ukdpp"]["TotalNumberOfParts"]["value"], 2);
    EXPECT_EQ(ours["parts"].size(), 2u);
    EXPECT_EQ(ours["partitions"][0]["headerByteCount"], 4218940);
    EXPECT_LT(ours["bytesRead"].get<std::uint64_t>(), 1u << 20);
}

// ---- The README of the interop folder ----

// The cells of the rows of the README table that follows `heading`, split at "|".
std::vector<std::vector<std::string>> ReadmeTable(const std::string& readme, const std::string& heading)
{
    std::vector<std::vector<std::string>> rows;
    const std::size_t at = readme.find(heading);
    if (at == std::string::npos)
        return rows;
    std::istringstream in(readme.substr(at + heading.size()));
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("|", 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        if (line.rfind("|---", 0) == 0)
            continue;
        std::vector<std::string> cells;
        std::size_t from = 1;
        for (std::size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1) {
            std::string cell = line.substr(from, bar - from);
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The README's file name column ("`a_ukdpp_full_3parts_1080i50.mxf`") by its column letter ("a").
std::map<std::string, std::string> ReadmeFiles(const std::string& readme)
{
    std::map<std::string, std::string> out;
    for (const auto& row : ReadmeTable(readme, "# Interop MXF files")) {
        if (row.size() < 3 || row[0].size() < 3 || row[0].front() != '`')
            continue;
        const std::string file = row[0].substr(1, row[0].size() - 2);
        out[file.substr(0, file.find('_'))] = file.substr(0, file.rfind(".mxf"));
    }
    return out;
}

// Each value the README lists for a file, in the report: texts, numbers, Booleans and dates as
// the file holds them, line-up and ident clock also as the timecodes it gives in brackets, the
// parts as Part/Total @offset+duration; the two items the header copy of the single-pass file
// holds otherwise are what the check names in its copies WARN.
TEST(CheckInteropTest, ReportHoldsTheValuesTheREADMEListsForEachFile)
{
    MXFXMP_REQUIRE_INTEROP();
    const std::string readme = mxfxmp::test::readFile(mxfxmp::test::interopDir() / "README.md");
    const auto files = ReadmeFiles(readme);
    const auto rows = ReadmeTable(readme, "## Expected AS-11 values");
    ASSERT_GT(rows.size(), 40u);
    const std::vector<std::string>& header = rows.front();
    ASSERT_GE(header.size(), 7u);
    std::size_t compared = 0;
    for (std::size_t column = 2; column < 6; ++column) {
        const std::string letter = header[column].substr(0, header[column].find(' '));
        ASSERT_TRUE(files.count(letter)) << header[column];
        const std::string name = files.at(letter);
        SCOPED_TRACE(name);
        const Json ours = CheckJson(name);
        std::vector<std::string> differences;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const std::vector<std::string>& row = rows[r];
            ASSERT_EQ(row.size(), header.size()) << row[1];
            const std::string cell = row[column];
            SCOPED_TRACE(row[1] + " = " + cell);
            if (row[0] == "AS-11 Segmentation") {
                std::string expected, sep;
                for (const Json& p : ours["parts"]) {
                    expected += sep + std::to_string(p["number"].get<int>()) + "/" + std::to_string(p["total"].get<int>()) +
                                " @" + std::to_string(p["offset"].get<long long>()) + "+" +
                                std::to_string(p["duration"].get<long long>());
                    sep = "; ";
                }
                EXPECT_EQ(expected, cell);
                ++compared;
                continue;
            }
            const char* framework = row[0] == "AS-11 Core" ? "core" : "ukdpp";
            const Json& items = ours[framework];
            const Json none = {{"value", nullptr}, {"display", nullptr}};
            const Json& item = items.is_null() ? none : items[OurItemName(row[1])];
            ASSERT_TRUE(item.is_object());
            if (letter == "g2" && row[6] != cell)
                differences.push_back(std::string(row[0] == "AS-11 Core" ? "Core " : "UKDPP ") + row[1] + " " + row[6] +
                                      " (shown copy: " + cell + ")");
            ++compared;
            if (cell == "—") {
                EXPECT_TRUE(item["value"].is_null()) << item["value"];
                continue;
            }
            const Json& value = item["value"];
            std::string expected = Replace(cell, "⏎", "\n");
            if (const std::size_t bracket = expected.find(" ("); bracket != std::string::npos &&
                                                                 (row[1] == "LineUpStart" || row[1] == "IdentClockStart")) {
                const std::string timecode = expected.substr(bracket + 2, expected.size() - bracket - 3);
                expected.resize(bracket);
                EXPECT_EQ(item["display"].get<std::string>().substr(0, timecode.size()), timecode) << item["display"];
            }
            EXPECT_EQ(value.is_string() ? value.get<std::string>() : value.dump(), expected);
        }
        if (letter == "g2") {
            std::string expected, sep;
            for (const std::string& d : differences) {
                expected += sep + d;
                sep = "; ";
            }
            std::vector<std::string> warned;
            for (const Json& v : ours["verdicts"])
                if (v["rule"] == "copies" && v["verdict"] == "WARN")
                    warned.push_back(v["value"]);
            EXPECT_EQ(warned, std::vector<std::string>{expected});
        }
    }
    EXPECT_EQ(compared, 4 * (rows.size() - 1));

    // "a: start timecode 09:59:59:22, 25 fps, 6 frames; c, d, g2: 10:00:00:00, 25 fps; ..."
    const std::size_t facts = readme.find("\n- a: start timecode");
    ASSERT_NE(facts, std::string::npos);
    const std::string line = readme.substr(facts + 3, readme.find('\n', facts + 1) - facts - 3);
    static const std::regex group(R"(([a-z0-9, ]+): (?:start timecode )?(\d\d:\d\d:\d\d:\d\d), (\d+) fps(?:, (\d+) frames)?)");
    std::size_t groups = 0;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), group); it != std::sregex_iterator(); ++it, ++groups) {
        std::istringstream letters((*it)[1].str());
        for (std::string letter; std::getline(letters, letter, ',');) {
            letter.erase(0, letter.find_first_not_of(' '));
            ASSERT_TRUE(files.count(letter)) << letter;
            SCOPED_TRACE(files.at(letter));
            const Json ours = CheckJson(files.at(letter));
            EXPECT_EQ(ours["timeline"]["startTimecode"], (*it)[2].str());
            EXPECT_EQ(ours["timeline"]["editRate"], (*it)[3].str() + "/1");
            if ((*it)[4].matched) {
                EXPECT_EQ(std::to_string(ours["timeline"]["duration"].get<long long>()), (*it)[4].str());
            }
        }
    }
    EXPECT_EQ(groups, 3u) << line;
}

// ---- MediaInfo, run now ----

std::string XmlText(std::string text)
{
    text = Replace(text, "&lt;", "<");
    text = Replace(text, "&gt;", ">");
    text = Replace(text, "&quot;", "\"");
    text = Replace(text, "&apos;", "'");
    return Replace(text, "&amp;", "&");
}

// The elements under <extra> of MediaInfo's "Other" track of each AS-11 framework, by the
// track's Format ("AS-11 Core", "AS-11 UKDPP", "AS-11 Segmentation"), in order.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> MediaInfoAS11(const std::string& xml)
{
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
    static const std::regex element(R"(<(\w+)>([^<]*)</\1>)");
    for (std::size_t at = xml.find("<track type=\"Other\""); at != std::string::npos;
         at = xml.find("<track type=\"Other\"", at + 1)) {
        const std::string track = xml.substr(at, xml.find("</track>", at) - at);
        const std::size_t format = track.find("<Format>AS-11 ");
        const std::size_t extra = track.find("<extra>");
        if (format == std::string::npos || extra == std::string::npos)
            continue;
        const std::string name = track.substr(format + 8, track.find("</Format>", format) - format - 8);
        const std::string body = track.substr(extra, track.find("</extra>", extra) - extra);
        auto& items = out[name];
        for (auto it = std::sregex_iterator(body.begin(), body.end(), element); it != std::sregex_iterator(); ++it)
            items.emplace_back((*it)[1], XmlText((*it)[2]));
    }
    return out;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Our display text in MediaInfo's words: enumerations without their number, Booleans as
// Yes/No, ratios with a colon, the lines of a text joined by " / ", and characters outside the
// Basic Multilingual Plane as "??" (MediaInfo 23.04 cannot show them).
std::string AsMediaInfoShowsIt(const std::string& name, const Json& item)
{
    if (item["value"].is_boolean())
        return item["value"].get<bool>() ? "Yes" : "No";
    std::string text = item["display"].get<std::string>();
    if (item["value"].is_number() && text.size() > 2 && text.back() == ')') {
        const std::size_t open = text.rfind(" (");
        if (open != std::string::npos)
            text.resize(open);
    }
    text = Replace(text, "\n", " / ");
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xF8) == 0xF0) {
            out += "??";
            i += 3;
        } else {
            out += text[i];
        }
    }
    if (name == "PictureRatio")
        out = Replace(out, "/", ":");
    return out;
}

// MediaInfo names a few items otherwise.
std::string ItemOfMediaInfo(const std::string& element)
{
    static const std::map<std::string, std::string> names{
        {"ClosedCaptionType", "ClosedCaptionsType"}, {"_3D", "3D"}, {"_3DType", "3DType"},
        {"FpaPass", "PSEPass"}, {"FpaManufacturer", "PSEManufacturer"}, {"FpaVersion", "PSEVersion"}};
    const auto it = names.find(element);
    return it == names.end() ? element : it->second;
}

// What MediaInfo leaves out although the file holds it: the completion date always, a language
// of "zxx" (none), loudness standard 0 (none).
bool MediaInfoHides(const std::string& item, const Json& value)
{
    return item == "CompletionDate" || value == "zxx" || (item == "AudioLoudnessStandard" && value == 0);
}

TEST(CheckInteropTest, AS11ItemsAndPartsAgreeWithMediaInfoRunNow)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const Json ours = CheckJson(name);
        const mxfxmp::writetest::Outcome mi =
            mxfxmp::writetest::Run("mediainfo --Output=XML " + mxfxmp::writetest::Quote(Interop(name, ".mxf").string()));
        ASSERT_EQ(mi.status, 0) << mi.err;
        const auto shown = MediaInfoAS11(mi.out);
        for (const auto& [framework, format] : {std::pair<const char*, const char*>{"core", "AS-11 Core"},
                                                {"ukdpp", "AS-11 UKDPP"}}) {
            SCOPED_TRACE(framework);
            const auto it = shown.find(format);
            if (ours[framework].is_null()) {
                EXPECT_TRUE(it == shown.end());
                continue;
            }
            ASSERT_TRUE(it != shown.end());
            std::set<std::string> seen;
            for (const auto& [element, text] : it->second) {
                const std::string item = ItemOfMediaInfo(element);
                seen.insert(item);
                const Json& mine = ours[framework][item];
                ASSERT_TRUE(mine.is_object()) << element << " = " << text;
                ASSERT_FALSE(mine["value"].is_null()) << item << ": MediaInfo shows " << text;
                // MediaInfo 23.04 mislabels these two enumerations (AD mix as "EBU R 128",
                // Makaton as "BSL (Makaton)"); their presence is still compared.
                if (item == "AudioDescriptionType" || item == "SignLanguage")
                    continue;
                const std::string expected = AsMediaInfoShowsIt(item, mine);
                if (mine["value"].is_number() && !mine["value"].is_boolean()) {
                    // Enumeration names differ only in capitals ("translation" / "Translation").
                    EXPECT_EQ(Lower(expected), Lower(text)) << item;
                } else {
                    EXPECT_EQ(expected, text) << item;
                }
            }
            for (const auto& [item, entry] : ours[framework].items())
                if (!entry["value"].is_null() && !seen.count(item)) {
                    EXPECT_TRUE(MediaInfoHides(item, entry["value"])) << item << " = " << entry["value"]
                                                                       << " is not shown by MediaInfo";
                }
        }

        // Parts as "start + duration = end", and their sum.
        const auto segmentation = shown.find("AS-11 Segmentation");
        if (ours["parts"].is_null()) {
            EXPECT_TRUE(segmentation == shown.end());
            continue;
        }
        ASSERT_TRUE(segmentation != shown.end());
        std::map<std::string, std::string> seg(segmentation->second.begin(), segmentation->second.end());
        long long sum = 0;
        for (const Json& p : ours["parts"]) {
            const std::string key = "_" + std::to_string(p["number"].get<int>());
            EXPECT_EQ(seg[key], p["start"].get<std::string>() + " + " + p["durationTimecode"].get<std::string>() + " = " +
                                    p["end"].get<std::string>())
                << key;
            EXPECT_EQ(seg["PartTotal"], std::to_string(p["total"].get<int>()));
            sum += p["duration"].get<long long>();
        }
        const ck::TimecodeBase base{static_cast<std::uint16_t>(ours["timeline"]["timecodeBase"].get<int>()),
                                    ours["timeline"]["dropFrame"].get<bool>()};
        EXPECT_EQ(seg["TotalProgrammeDuration"], ck::FormatTimecode(sum, base));
    }
}

// ---- Verdicts, and the X shims' files ----

fs::path Shared(const std::string& folder, const std::string& file)
{
    return mxfxmp::test::interopDir().parent_path() / folder / file;
}

using VerdictSet = std::set<std::tuple<std::string, std::string, std::string>>; // rule, verdict, profile

VerdictSet NotPassed(const Json& report)
{
    VerdictSet out;
    for (const Json& v : report["verdicts"])
        if (v["verdict"] == "FAIL" || v["verdict"] == "WARN")
            out.emplace(v["rule"], v["verdict"], v["profile"].is_null() ? "" : v["profile"].get<std::string>());
    return out;
}

// Each file of the independent tool deviates from its shim in ways its folder's README names (or
// that its values show); its report gives exactly those FAILs and WARNs, with --deep as without.
TEST(CheckInteropTest, EveryFileGetsTheVerdictsItsDeviationsCallFor)
{
    MXFXMP_REQUIRE_INTEROP();
    struct Case {
        const char* folder;
        const char* file;
        std::vector<std::string> profiles;
        VerdictSet expected;
    };
    const std::vector<Case> cases = {
        // Every item set to a distinctive value: a layout (EBU R 48 2b) the shim does not allow, a
        // total duration of 42762 frames for three one-frame parts that are the whole programme.
        {"interop", "a_ukdpp_full_3parts_1080i50.mxf", {"ukdpp-hd"},
         {{"audio-track-layout", "FAIL", "ukdpp-hd"}, {"programme-duration", "FAIL", ""}}},
        // A core framework beside X2's labels: judged as X2, which carries no core framework but a
        // Programmes_DM document (none here), WAVE tracks with a ChannelAssignment (none), 4 MB of fill.
        {"interop", "c_core_only_1080i50.mxf", {"x2"},
         {{"document", "FAIL", "x2"}, {"wave-mapping", "FAIL", "x2"}, {"channel-assignment", "FAIL", "x2"},
          {"header-fill", "WARN", "x2"}}},
        {"interop", "d_plain_op1a_1080i50.mxf", {}, {{"as11", "FAIL", ""}}},
        // ShimName "UK DPP SD" and the X7 label: two shims, judged against each; no AFD written;
        // line-up and ident clock inside the first part.
        {"interop", "e_d10_ukdpp_sd_2parts.mxf", {"ukdpp-sd", "x7"},
         {{"identification", "FAIL", ""}, {"afd", "FAIL", "ukdpp-sd"}, {"afd", "FAIL", "x7"}, {"document", "FAIL", "x7"},
          {"header-fill", "WARN", "x7"}, {"programme-layout", "WARN", ""}}},
        // Single pass: the header partition open and incomplete, its copy provisional; two PCM
        // tracks on an EBU R 48 2b layout, no AFD.
        {"interop", "g2_ukdpp_single_pass_footer_metadata.mxf", {"ukdpp-hd"},
         {{"header-closed", "FAIL", "ukdpp-hd"}, {"audio-track-layout", "FAIL", "ukdpp-hd"}, {"afd", "FAIL", "ukdpp-hd"},
          {"channel-count", "FAIL", "ukdpp-hd"}, {"copies", "WARN", ""}, {"programme-layout", "WARN", ""}}},
        {"delivery", "h_ukdpp_default_reserve_2parts.mxf", {"ukdpp-hd"},
         {{"audio-track-layout", "FAIL", "ukdpp-hd"}, {"afd", "FAIL", "ukdpp-hd"}, {"channel-count", "FAIL", "ukdpp-hd"},
          {"programme-layout", "WARN", ""}}},
        // The README's known deviations: 16 KiB of fill, not 4 MB; x2's tracks without ChannelAssignment.
        // Their documents validate against the schemas (README), so document and document-valid pass.
        {"interop-x", "x2_avci100_1080i25_2parts.mxf", {"x2"},
         {{"wave-mapping", "FAIL", "x2"}, {"channel-assignment", "FAIL", "x2"}, {"header-fill", "WARN", "x2"}}},
        {"interop-x", "x6_promo_avci100_1080i25.mxf", {"x6"}, {{"header-fill", "WARN", "x6"}}},
        // x7's document puts the line-up and the ident clock on the same frame (09:59:59:24).
        {"interop-x", "x7_d10_sd_2parts.mxf", {"x7"}, {{"header-fill", "WARN", "x7"}, {"programme-layout", "WARN", ""}}},
        {"interop-x", "x9_avc_high422_1080i2997_2parts.mxf", {"x9"}, {{"header-fill", "WARN", "x9"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = Shared(c.folder, c.file);
        if (!fs::exists(file)) {
            ADD_FAILURE() << file << " is missing";
            continue;
        }
        const Json ours = ck::CheckReportJson(ck::test::Check(file, c.file));
        std::vector<std::string> profiles;
        for (const Json& p : ours["profiles"])
            profiles.push_back(p["key"]);
        EXPECT_EQ(profiles, c.profiles);
        EXPECT_EQ(NotPassed(ours), c.expected) << ours["verdicts"].dump(1);
        // Reading the essence too finds no more: its AVC, silence, index and data rules hold.
        const Json deep = ck::CheckReportJson(ck::test::Check(file, c.file, {true, ""}));
        EXPECT_EQ(NotPassed(deep), c.expected) << deep["verdicts"].dump(1);
    }
}

// The X files read with the values of their README: specification labels, picture coding, start
// timecode and length, parts (start and duration), sound channels.
TEST(CheckInteropTest, XFilesReadWithTheValuesOfTheirREADME)
{
    MXFXMP_REQUIRE_INTEROP();
    const fs::path folder = mxfxmp::test::interopDir().parent_path() / "interop-x";
    const std::string readme = mxfxmp::test::readFile(folder / "README.md");
    const auto rows = ReadmeTable(readme, "# AS-11 X-series interop files");
    std::size_t files = 0;
    for (const auto& row : rows) {
        if (row.size() < 8 || row[0].find(".mxf") == std::string::npos)
            continue;
        const std::string name = row[0].substr(0, row[0].find(".mxf") + 4);
        SCOPED_TRACE(name);
        ++files;
        const Json ours = ck::CheckReportJson(ck::test::Check(folder / name, name));
        // Labels: every "0d010801.xxxxxxxx" of the shim column, in the Preface.
        std::set<std::string> labels, expected;
        for (const Json& l : ours["specificationLabels"]) {
            std::string dotted = l;
            dotted.erase(std::remove(dotted.begin(), dotted.end(), '.'), dotted.end());
            labels.insert(dotted.substr(16));
        }
        static const std::regex label(R"(0d010801\.([0-9a-f]{8}))");
        for (auto it = std::sregex_iterator(row[1].begin(), row[1].end(), label); it != std::sregex_iterator(); ++it)
            expected.insert("0d010801" + (*it)[1].str());
        EXPECT_EQ(labels, expected) << row[1];
        // Picture coding: the label's last bytes as the README gives them.
        static const std::regex coding(R"(coding `(?:…)?([0-9a-f.]+)`)");
        std::smatch m;
        if (std::regex_search(row[2], m, coding)) {
            std::string ourCoding = ours["essence"]["picture"]["coding"];
            ourCoding.erase(std::remove(ourCoding.begin(), ourCoding.end(), '.'), ourCoding.end());
            std::string theirs = m[1];
            theirs.erase(std::remove(theirs.begin(), theirs.end(), '.'), theirs.end());
            EXPECT_EQ(ourCoding.substr(ourCoding.size() - theirs.size()), theirs);
        }
        // "09:59:59:23, 5 frames".
        static const std::regex start(R"((\d\d:\d\d:\d\d[:;]\d\d)(?: DF)?, (\d+) frames)");
        ASSERT_TRUE(std::regex_search(row[4], m, start)) << row[4];
        EXPECT_EQ(ours["timeline"]["startTimecode"], m[1].str());
        EXPECT_EQ(ours["timeline"]["duration"], std::stoll(m[2]));
        // "1/2 10:00:00:00 D2; 2/2 10:00:00:02 D1".
        static const std::regex part(R"((\d+)/(\d+) (\d\d:\d\d:\d\d[:;]\d\d) D(\d+))");
        std::size_t i = 0;
        for (auto it = std::sregex_iterator(row[5].begin(), row[5].end(), part); it != std::sregex_iterator(); ++it, ++i) {
            ASSERT_LT(i, ours["parts"].size());
            const Json& p = ours["parts"][i];
            EXPECT_EQ(p["number"], std::stoi((*it)[1]));
            EXPECT_EQ(p["total"], std::stoi((*it)[2]));
            EXPECT_EQ(p["start"], (*it)[3].str());
            EXPECT_EQ(p["duration"], std::stoll((*it)[4]));
        }
        EXPECT_EQ(i, ours["parts"].size());
        // "4 mono ... tracks", "2 stereo ... tracks", "1 stereo ... track", "4 channels".
        std::uint64_t channels = 0;
        for (const Json& d : ours["essence"]["sound"])
            channels += d["channels"].get<std::uint64_t>();
        static const std::regex sound(R"((\d+) (mono|stereo)|(\d+) channels)");
        ASSERT_TRUE(std::regex_search(row[3], m, sound)) << row[3];
        const std::uint64_t wanted = m[3].matched ? std::stoull(m[3]) : std::stoull(m[1]) * (m[2] == "stereo" ? 2 : 1);
        EXPECT_EQ(channels, wanted) << row[3];
        // The document: the bytes of the README's .embedded.xml file exactly, valid, its timecodes
        // those the file's XML gives.
        const ck::CheckReport report = ck::test::Check(folder / name, name);
        ASSERT_EQ(report.facts.documents.size(), 1u);
        const ck::DocumentFacts& doc = report.facts.documents.front();
        const std::string xml = mxfxmp::test::readFile(folder / (name.substr(0, name.size() - 4) + ".embedded.xml"));
        EXPECT_EQ(doc.text, xml);
        EXPECT_EQ(doc.size, xml.size());
        EXPECT_EQ(doc.carriage, "UTF-8 set");
        EXPECT_TRUE(doc.wellFormed && doc.validated && doc.violations.empty()) << ::testing::PrintToString(doc.violations);
        EXPECT_EQ(doc.description, doc.rootNamespace);
        static const std::regex lineUp(R"(Line_Up_Start>([^<]*)<)"), totalDuration(R"(Total_Programme_Duration>([^<]*)<)");
        if (std::regex_search(xml, m, lineUp)) {
            EXPECT_EQ(doc.lineUpStart, m[1].str());
        } else {
            EXPECT_FALSE(doc.lineUpStart);
        }
        if (std::regex_search(xml, m, totalDuration)) {
            EXPECT_EQ(doc.totalProgrammeDuration, m[1].str());
        }
    }
    EXPECT_EQ(files, 4u);
}

} // namespace
