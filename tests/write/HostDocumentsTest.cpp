// The X shims' embedded XML documents through the mxfxmp program, on copies of the independent
// tool's files: a read gives every element's value, and a set of a title or synopsis is found in
// the file's own bytes by a reader that shares no code with the plug-in (Python's XML parser over
// the file's KLVs and primer, tests/support/embedded_xml.py); the rest of the document, the
// essence and every other property stay as they were, and MediaInfo still reads the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/FixtureDocuments.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/fixtures/KlvWalk.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
namespace kt = mxfxmp::fixtures::test;
using Json = nlohmann::ordered_json;
using namespace mxfxmp::writetest;

// (path without array indices, text) of every element without children, in document order.
using Values = std::vector<std::pair<std::string, std::string>>;

std::string StripIndices(const std::string& path)
{
    std::string out;
    bool inIndex = false;
    for (const char c : path) {
        if (c == '[') inIndex = true;
        if (!inIndex) out += c;
        if (c == ']') inIndex = false;
    }
    return out;
}

// What the independent reader finds in the file: one entry per document of each metadata copy.
Json Extract(const fs::path& file)
{
    const fs::path script = fs::path(MXFXMP_SOURCE_DIR) / "tests/support/embedded_xml.py";
    const Outcome run = mxfxmp::writetest::Run("python3 " + Quote(script.string()) + " " + Quote(file.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    return Json::parse(run.out);
}

// The document of the final metadata copy: the last one in a closed, complete partition.
Json FinalDocument(const fs::path& file)
{
    const Json all = Extract(file);
    Json chosen;
    for (const Json& d : all)
        if (d["status"] == 4) chosen = d;
    EXPECT_FALSE(chosen.is_null()) << all.dump();
    return chosen;
}

Values IndependentValues(const Json& document)
{
    Values out;
    for (const Json& v : document["values"]) out.emplace_back(StripIndices(v[0].get<std::string>()), v[1].get<std::string>());
    return out;
}

// The same from `read --json`: a struct per element of elements, an array per list.
void Flatten(const Json& node, const std::string& path, Values& out)
{
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) Flatten(value, path + "/" + key.substr(key.find(':') + 1), out);
    } else if (node.is_array()) {
        for (const Json& item : node) Flatten(item, path, out);
    } else {
        out.emplace_back(path, node.is_string() ? node.get<std::string>() : node.dump());
    }
}

struct XFile {
    const char* name;
    const char* root;     // the packet's top-level property
    const char* rootName; // the element
    // Two properties a user would change, below the root, with their new values.
    std::vector<std::pair<std::string, std::string>> edits;
};

void PrintTo(const XFile& x, std::ostream* os)
{
    *os << x.name;
}

const XFile kFiles[] = {
    {"x2_avci100_1080i25_2parts", "pg0:Programmes_DM", "Programmes_DM",
     {{"pg1:Programmes_DomainSpecific_DM/pg1:Title_2", "Episode 4: Ginger & Garlic <Ōsaka> 🍜"},
      {"pg1:Programmes_DomainSpecific_DM/pg1:Synopsis", "Åse returns to Bergen."}}},
    {"x6_promo_avci100_1080i25", "pc0:Commercials_Promos_DM", "Commercials_Promos_DM",
     {{"pc1:Commercials_Promos_DomainSpecific_DM/pc1:Promotion/pc1:Title", "Café Élan: the finale"},
      {"pc1:Commercials_Promos_DomainSpecific_DM/pc1:Promotion/pc1:Campaign", "Spring ❀ season"}}},
    {"x7_d10_sd_2parts", "pg0:Programmes_DM", "Programmes_DM",
     {{"pg1:Programmes_DomainSpecific_DM/pg1:Title_2", "3. Tân & Môr"},
      {"pg1:Programmes_DomainSpecific_DM/pg1:Synopsis", "A shorter synopsis."}}},
    {"x9_avc_high422_1080i2997_2parts", "pg0:Programmes_DM", "Programmes_DM",
     {{"pg1:Programmes_DomainSpecific_DM/pg1:Title_2",
       "Episode 10 “Agua & Fuego” — a title long enough to move the rest of the document a good way on"},
      {"pg1:Programmes_DomainSpecific_DM/pg1:Synopsis", "Niño y señora 🌶️"}}},
};

// Essence element ranges (generic container picture, sound, data) and their bytes.
std::vector<std::pair<std::uint64_t, std::string>> Essence(const std::string& bytes)
{
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (const kt::Klv& k : kt::walkKlv(bytes)) {
        const auto& key = k.key;
        if (key[4] == 0x01 && key[5] == 0x02 && key[8] == 0x0d && key[9] == 0x01 && key[10] == 0x03 && key[11] == 0x01)
            out.emplace_back(k.offset, bytes.substr(k.offset, k.end() - k.offset));
    }
    return out;
}

Json ReadJson(const fs::path& file)
{
    const Outcome read = Host({"read", "--json", file.string()});
    EXPECT_EQ(read.status, 0) << read.err;
    return Json::parse(read.out).at(0);
}

class InteropXDocuments : public ::testing::TestWithParam<XFile> {};

TEST_P(InteropXDocuments, AReadGivesEveryValueOfTheDocument)
{
    MXFXMP_REQUIRE_INTEROP_X();
    const XFile& x = GetParam();
    const fs::path file = mxfxmp::test::interopXDir() / (std::string(x.name) + ".mxf");
    const Json document = FinalDocument(file);
    EXPECT_EQ(document["text"].get<std::string>(),
              mxfxmp::test::readFile(mxfxmp::test::interopXDir() / (std::string(x.name) + ".embedded.xml")));
    const Json json = ReadJson(file);
    ASSERT_TRUE(json.contains(x.root)) << json.dump(1);
    Values ours;
    Flatten(json[x.root], std::string("/") + x.rootName, ours);
    EXPECT_EQ(ours, IndependentValues(document));
    EXPECT_FALSE(json.contains("Warning"));
}

TEST_P(InteropXDocuments, ASetOfATitleAndASynopsisReachesTheFilesOwnBytes)
{
    MXFXMP_REQUIRE_INTEROP_X();
    const XFile& x = GetParam();
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "copy.mxf";
    fs::copy_file(mxfxmp::test::interopXDir() / (std::string(x.name) + ".mxf"), file);
    const std::string before = mxfxmp::test::readFile(file);
    const Json documentBefore = FinalDocument(file);

    std::vector<std::string> args = {"set", file.string()};
    for (const auto& [path, value] : x.edits) args.push_back(std::string(x.root) + "/" + path + "=" + value);
    const Outcome set = Host(args);
    ASSERT_EQ(set.status, 0) << set.err;
    for (const auto& [path, value] : x.edits) EXPECT_TRUE(Contains(set.out, "changed: " + std::string(x.root) + "/" + path));

    // What the file holds now, read apart from the plug-in: the two values changed, every
    // other element as it was, and no line of the document but theirs touched.
    const Json documentAfter = FinalDocument(file);
    Values expected = IndependentValues(documentBefore);
    for (auto& [path, value] : expected)
        for (const auto& [edited, now] : x.edits) {
            std::string plain;
            for (std::size_t at = 0; at < edited.size();) {
                const auto colon = edited.find(':', at);
                const auto slash = edited.find('/', at);
                plain += "/" + edited.substr(colon + 1, (slash == std::string::npos ? edited.size() : slash) - colon - 1);
                at = slash == std::string::npos ? edited.size() : slash + 1;
            }
            if (path == std::string("/") + x.rootName + plain) value = now;
        }
    EXPECT_EQ(IndependentValues(documentAfter), expected);
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::size_t at = 0;
        for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
        out.push_back(text.substr(at));
        return out;
    };
    const auto old = lines(documentBefore["text"]);
    const auto now = lines(documentAfter["text"]);
    ASSERT_EQ(old.size(), now.size());
    std::size_t changedLines = 0;
    for (std::size_t i = 0; i < old.size(); ++i) changedLines += old[i] != now[i];
    EXPECT_EQ(changedLines, x.edits.size());

    // Essence untouched, MediaInfo still reads the file, a read shows the new values.
    const std::string after = mxfxmp::test::readFile(file);
    EXPECT_EQ(Essence(after), Essence(before));
    const Outcome mi = mxfxmp::writetest::Run("mediainfo --Output=XML " + Quote(file.string()));
    EXPECT_EQ(mi.status, 0) << mi.err;
    EXPECT_TRUE(Contains(mi.out, "<Format>MXF</Format>")) << mi.out;
    const Json json = ReadJson(file);
    Values ours;
    Flatten(json[x.root], std::string("/") + x.rootName, ours);
    EXPECT_EQ(ours, IndependentValues(documentAfter));

    // The packet read back and stored again changes nothing.
    const Outcome read = Host({"read", file.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    mxfxmp::test::writeFile(dir / "p.xmp", read.out);
    ASSERT_EQ(Host({"write", file.string(), (dir / "p.xmp").string()}).status, 0);
    EXPECT_TRUE(mxfxmp::test::readFile(file) == after);
}

INSTANTIATE_TEST_SUITE_P(Files, InteropXDocuments, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<XFile>& param) {
                             return std::string(param.param.name).substr(0, 2);
                         });

TEST(InteropXDocumentRefusals, AValueTheSchemaRefusesLeavesEveryByte)
{
    MXFXMP_REQUIRE_INTEROP_X();
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "copy.mxf";
    fs::copy_file(mxfxmp::test::interopXDir() / "x2_avci100_1080i25_2parts.mxf", file);
    const std::string before = mxfxmp::test::readFile(file);
    const std::string domain = "pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--delete", domain + "pg1:Synopsis"}, "pg1:Synopsis: \"\": a required element cannot be removed"},
        {{domain + "pg1:Completion_Date=2025-02-29"}, "pg1:Completion_Date: \"2025-02-29\": not a date"},
        {{domain + "pg1:Line_Up_Start=10:00"}, "pg1:Line_Up_Start: \"10:00\": not a timecode"},
        {{domain + "pg1:Title_1=" + std::string(128, 'x')}, "longer than 127 characters (128)"},
        {{"pg0:Programmes_DM/cd:Content_Details/cd:Audio_Loudness_Details/cd:Audio_Loudness_Specification=R128"},
         "not one of its values"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"set", file.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome set = Host(args);
        EXPECT_EQ(set.status, 1) << c.message;
        EXPECT_TRUE(Contains(set.err, c.message)) << set.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << c.message;
    }
}

// Fixture files of the X shims: layouts and documents the independent tool's files do not have.
namespace fixturecases {

namespace fx = mxfxmp::fixtures;

fs::path Write(const fs::path& dir, const fx::FixtureOptions& options, const std::string& name = "f.mxf")
{
    const fs::path file = dir / name;
    fx::writeFixture(options, file);
    return file;
}

TEST(FixtureXDocuments, AGrowthBeyondTheFillMovesTheMetadataIntoTheFooter)
{
    mxfxmp::test::ScratchDir dir;
    fx::FixtureOptions options = fx::presetOptions("x2");
    options.partitions.front().fillAfterMetadata = 64;
    const fs::path file = Write(dir.path(), options);
    const std::string before = mxfxmp::test::readFile(file);
    const std::string synopsis(250, 's');
    const Outcome set = Host({"set", file.string(),
                              "pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/pg1:Synopsis=" + synopsis});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Contains(set.out, "footer")) << set.out;

    const Json all = Extract(file);
    ASSERT_EQ(all.size(), 2u) << all.dump(1);
    EXPECT_EQ(all[0]["kind"], 2);
    EXPECT_NE(all[0]["status"], 4); // the header copy is no longer final
    EXPECT_EQ(all[1]["kind"], 4);
    EXPECT_EQ(all[1]["status"], 4);
    bool found = false;
    for (const Json& v : all[1]["values"])
        if (v[0] == "/Programmes_DM/Programmes_DomainSpecific_DM/Synopsis") found = v[1] == synopsis;
    EXPECT_TRUE(found);
    EXPECT_EQ(Essence(mxfxmp::test::readFile(file)), Essence(before));
    const Outcome mi = mxfxmp::writetest::Run("mediainfo --Output=XML " + Quote(file.string()));
    EXPECT_EQ(mi.status, 0) << mi.err;
    EXPECT_EQ(ReadJson(file)["pg0:Programmes_DM"]["pg1:Programmes_DomainSpecific_DM"]["pg1:Synopsis"], synopsis);
}

// A broadcaster's own document beside the Programmes_DM (X8, X9): default namespace, attributes,
// a language, a comment. Its properties are written through a packet.
TEST(FixtureXDocuments, ABroadcastersOwnDocumentIsReadAndWrittenWithItsAttributes)
{
    mxfxmp::test::ScratchDir dir;
    fx::FixtureOptions options = fx::presetOptions("x2");
    options.as11.specificationIdentifiers = fx::specificationLabels("X9");
    const std::string own = "<?xml version='1.0'?>\n<!-- house format 3 -->\n"
                            "<Delivery xmlns='urn:example:house' format='3' xml:lang='en-US'>\n"
                            "  <Slot kind='prime'>20:00</Slot>\n"
                            "  <Rating>TV-PG</Rating>\n"
                            "</Delivery>\n";
    options.as11.documents.push_back(fx::embedded(own, "urn:example:house"));
    const fs::path file = Write(dir.path(), options);

    const Json json = ReadJson(file);
    std::string key;
    for (const auto& [name, value] : json.items())
        if (name.size() > 9 && name.substr(name.size() - 9) == ":Delivery") key = name;
    ASSERT_FALSE(key.empty()) << json.dump(1);
    const std::string prefix = key.substr(0, key.find(':'));
    EXPECT_EQ(json[key][prefix + ":Rating"], "TV-PG");

    // The packet a read gives, its slot and its kind attribute changed: only those bytes change.
    Outcome read = Host({"read", file.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    std::string packet = read.out;
    const auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = packet.find(from);
        ASSERT_NE(at, std::string::npos) << from << "\n" << packet;
        packet.replace(at, from.size(), to);
    };
    replace(">20:00<", ">23:30 &amp; later<");
    replace(">prime<", ">late<");
    mxfxmp::test::writeFile(dir / "p.xmp", packet);
    const Outcome write = Host({"write", file.string(), (dir / "p.xmp").string()});
    ASSERT_EQ(write.status, 0) << write.err;

    const Json documents = Extract(file);
    ASSERT_EQ(documents.size(), 2u);
    std::string expected = own;
    expected.replace(expected.find("prime"), 5, "late");
    expected.replace(expected.find("20:00"), 5, "23:30 &amp; later");
    EXPECT_EQ(documents[1]["text"], expected);
    EXPECT_EQ(documents[0]["text"], fx::programmesDocument());
}

// The broadcaster's document of the x9 preset as the file holds it now, read apart from the
// plug-in; every other document must be as written.
std::string OwnDocumentText(const fs::path& file)
{
    std::string own;
    for (const Json& d : Extract(file)) {
        if (d["status"] != 4)
            continue;
        if (Contains(d["text"].get<std::string>(), fx::kBroadcasterNamespace))
            own = d["text"];
        else
            EXPECT_EQ(d["text"], fx::programmesDocument());
    }
    return own;
}

std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& changes)
{
    for (const auto& [from, to] : changes) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

// Its prefix is known only from the file's packet, yet `set` names it as any other: a value, an
// attribute, a removal and an element added, resolved in the file's own packet; `--if` chooses the
// files that carry it. A file whose packet does not declare the prefix is bad usage, and then no
// file is written.
TEST(FixtureXDocuments, ABroadcastersOwnDocumentIsChangedBySetAndChosenByIf)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path x9 = Write(dir.path(), fx::presetOptions("x9"), "x9.mxf");
    const fs::path x2 = Write(dir.path(), fx::presetOptions("x2"), "x2.mxf");
    const std::string x2Before = mxfxmp::test::readFile(x2);
    ASSERT_EQ(OwnDocumentText(x9), fx::broadcasterDocument());

    const Outcome set = Host({"set", x9.string(), "hd:Delivery/hd:Rating=TV-14 & <late>",
                              "hd:Delivery/hd:Slot/?hd:kind=late", "--delete", "hd:Delivery/hd:Network",
                              "hd:Delivery/hd:Region=Gulf Coast"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Contains(set.out, "changed: hd:Delivery/hd:Rating: \"TV-PG\" -> \"TV-14 & <late>\"")) << set.out;
    const std::string changed = Replaced(fx::broadcasterDocument(),
                                         {{"TV-PG", "TV-14 &amp; &lt;late&gt;"},
                                          {"\"prime\"", "\"late\""},
                                          {"  <hd:Network>Fixture One</hd:Network>\n", "  <hd:Region>Gulf Coast</hd:Region>\n"}});
    EXPECT_EQ(OwnDocumentText(x9), changed);
    std::string after = mxfxmp::test::readFile(x9);

    // Bad usage, found once the files are read: nothing is written to either.
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    };
    const Refused refused[] = {
        {{"set", x2.string(), x9.string(), "hd:Delivery/hd:Rating=R"},
         "mxfxmp: " + x2.string() + ": hd:Delivery/hd:Rating: unknown namespace prefix \"hd\": neither the XMP core "
                                    "nor this file's packet declares it"},
        {{"set", x9.string(), "hdd:Delivery/hd:Rating=R"},
         "unknown namespace prefix \"hdd\": neither the XMP core nor this file's packet declares it (this file's own "
         "names: hd:Delivery)"},
        {{"set", x9.string(), "hd:Delivery/hx:Rating=R"}, "unknown namespace prefix \"hx\""},
        {{"set", x2.string(), x9.string(), "--if", "exists hdd:Delivery", "as11u:genre=Drama"},
         "mxfxmp: usage: --if: hdd:Delivery: unknown namespace prefix \"hdd\": neither the XMP core nor any file's "
         "packet declares it"},
        {{"read", x2.string(), x9.string(), "--if", "not exists hdd:Delivery"}, "mxfxmp: usage: --if: hdd:Delivery"},
        // Names no file can have are refused before any file is opened.
        {{"set", x9.string(), "1hd:Delivery/hd:Rating=R"}, "mxfxmp: usage: 1hd:Delivery/hd:Rating: not a property name"},
        {{"set", x9.string(), "xmlhd:Delivery=R"}, "mxfxmp: usage: xmlhd:Delivery: prefixes that start with \"xml\" are reserved"},
    };
    for (const Refused& r : refused) {
        const Outcome o = Host(r.args);
        EXPECT_EQ(o.status, 2) << r.message << "\n" << o.err;
        EXPECT_TRUE(Contains(o.err, r.message)) << o.err;
        EXPECT_TRUE(mxfxmp::test::readFile(x9) == after) << r.message;
        EXPECT_TRUE(mxfxmp::test::readFile(x2) == x2Before) << r.message;
    }

    // --if picks the file that carries the document; the other is passed over, untouched.
    const Outcome chosen = Host({"set", x2.string(), x9.string(), "--if", "hd:Delivery/hd:Rating ~ '^TV-14'",
                                 "hd:Delivery/hd:Rating=TV-MA"});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_TRUE(Contains(chosen.err, "1 file updated, 0 failed, 1 not matching")) << chosen.err;
    EXPECT_EQ(OwnDocumentText(x9), Replaced(changed, {{"TV-14 &amp; &lt;late&gt;", "TV-MA"}}));
    EXPECT_TRUE(mxfxmp::test::readFile(x2) == x2Before);
    const Outcome read = Host({"read", "--json", x2.string(), x9.string(), "--if", "not exists hd:Delivery"});
    ASSERT_EQ(read.status, 0) << read.err;
    const Json json = Json::parse(read.out);
    ASSERT_EQ(json.size(), 1u) << read.out;
    EXPECT_EQ(json[0]["SourceFile"], x2.string());
}

// A sheet's column of such a prefix (a document whose root holds text is one top-level value)
// is resolved per row's file; a row whose file does not declare it names its line, and then no
// file is written.
TEST(FixtureXDocuments, ASheetColumnOfABroadcastersDocumentReachesItsFile)
{
    mxfxmp::test::ScratchDir dir;
    fx::FixtureOptions options = fx::presetOptions("x9");
    const std::string rating = "<?xml version=\"1.0\"?>\n<hr:Rating xmlns:hr=\"urn:example:rating\">TV-PG</hr:Rating>\n";
    options.as11.documents.back() = fx::embedded(rating, "urn:example:rating");
    const fs::path x9 = Write(dir.path(), options, "x9.mxf");
    const fs::path x2 = Write(dir.path(), fx::presetOptions("x2"), "x2.mxf");
    const std::string x2Before = mxfxmp::test::readFile(x2);

    const Outcome sheet = Host({"read", "--csv", x9.string(), x2.string()});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    // Python's csv module reads the sheet and writes the changed one, as a script would.
    const std::string script = R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
column = rows[0].index('hr:Rating')
assert rows[1][column] == 'TV-PG' and rows[2][column] == '', rows
rows[1][column] = sys.argv[3]
rows[2][column] = sys.argv[4]
csv.writer(open(sys.argv[2], 'w', newline='', encoding='utf-8')).writerows(rows)
)";
    mxfxmp::test::writeFile(dir / "sheet.csv", sheet.out);
    mxfxmp::test::writeFile(dir / "edit.py", script);
    const auto edit = [&](const std::string& x9Cell, const std::string& x2Cell) {
        const Outcome py = mxfxmp::writetest::Run("python3 " + Quote((dir / "edit.py").string()) + " " +
                                                  Quote((dir / "sheet.csv").string()) + " " +
                                                  Quote((dir / "new.csv").string()) + " " + Quote(x9Cell) + " " +
                                                  Quote(x2Cell));
        ASSERT_EQ(py.status, 0) << py.err;
    };

    edit("TV-Y7", "TV-Y7");
    const std::string x9Before = mxfxmp::test::readFile(x9);
    const Outcome refused = Host({"set", "--csv", (dir / "new.csv").string()});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_TRUE(Contains(refused.err, "mxfxmp: " + x2.string() + ": line 3 of the sheet: column 12 (hr:Rating): "
                                      "unknown namespace prefix \"hr\""))
        << refused.err;
    EXPECT_TRUE(mxfxmp::test::readFile(x9) == x9Before);
    EXPECT_TRUE(mxfxmp::test::readFile(x2) == x2Before);

    edit("TV-Y7", "");
    const Outcome stored = Host({"set", "--csv", (dir / "new.csv").string()});
    ASSERT_EQ(stored.status, 0) << stored.err;
    std::string text;
    for (const Json& d : Extract(x9))
        if (d["status"] == 4 && Contains(d["text"].get<std::string>(), "urn:example:rating"))
            text = d["text"];
    EXPECT_EQ(text, Replaced(rating, {{"TV-PG", "TV-Y7"}}));
    EXPECT_TRUE(mxfxmp::test::readFile(x2) == x2Before);
}

// A column may name a field of the document's structure, as `set NAME=...` does: the row's value
// reaches that element, the document's other bytes stay as they were.
TEST(FixtureXDocuments, ASheetColumnNamesAFieldOfABroadcastersDocument)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path x9 = Write(dir.path(), fx::presetOptions("x9"), "x9.mxf");
    mxfxmp::test::writeFile(dir / "fields.csv", "SourceFile,hd:Delivery/hd:Rating,hd:Delivery/hd:Network\r\n"
                                                "x9.mxf,\"TV-14, late\",\r\n");
    const Outcome stored = Host({"set", "--csv", (dir / "fields.csv").string()});
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(OwnDocumentText(x9), Replaced(fx::broadcasterDocument(), {{">TV-PG<", ">TV-14, late<"}}));

    mxfxmp::test::writeFile(dir / "bad.csv", "SourceFile,hd:Delivery//hd:Rating\nx9.mxf,R\n");
    const Outcome bad = Host({"set", "--csv", (dir / "bad.csv").string()});
    EXPECT_EQ(bad.status, 2) << bad.err;
    EXPECT_TRUE(Contains(bad.err, "not a property name")) << bad.err;
}

TEST(FixtureXDocuments, ADocumentThatIsNotWellFormedIsNamedAndTheRestOfTheFileIsRead)
{
    mxfxmp::test::ScratchDir dir;
    fx::FixtureOptions options = fx::presetOptions("x2");
    options.as11.core = fx::AS11CoreMetadata{};
    options.as11.core->shimName = "AMWA AS-11 X2";
    std::string broken = fx::programmesDocument();
    broken.replace(broken.find("</pg1:Title_3>"), 14, "</pg1:Title_4>");
    options.as11.documents = {fx::embedded(broken, fx::kProgrammesNamespace)};
    const fs::path file = Write(dir.path(), options);
    const std::string before = mxfxmp::test::readFile(file);

    const Outcome read = Host({"read", "--json", file.string()});
    EXPECT_EQ(read.status, 1);
    EXPECT_TRUE(Contains(read.err, "is not well-formed XML: mismatched tag (line 13, column 29)")) << read.err;
    const Json json = Json::parse(read.out).at(0);
    EXPECT_EQ(json["as11c:seriesTitle"], "Fixture Series");
    EXPECT_FALSE(json.contains("pg0:Programmes_DM"));

    // The core items are written; the document keeps its bytes (Python's parser finds the same
    // fault at line 13, column 28 counted from 0).
    const Outcome set = Host({"set", file.string(), "as11c:seriesTitle=Another Series"});
    ASSERT_EQ(set.status, 0) << set.err;
    const Outcome again = Host({"read", "--json", file.string()});
    EXPECT_EQ(Json::parse(again.out).at(0)["as11c:seriesTitle"], "Another Series");
    EXPECT_NE(mxfxmp::test::readFile(file), before);
    EXPECT_TRUE(Contains(mxfxmp::test::readFile(file), broken));
}

} // namespace fixturecases

namespace aliases {

// The UK DPP names of the properties a document shares with the UK DPP items: read from an X
// file's document, written into it, and copied from a UK DPP file's packet.
TEST(DocumentAliases, UKDPPNamesReadAndWriteTheDocumentOfAnXFile)
{
    MXFXMP_REQUIRE_INTEROP_X();
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "x2.mxf";
    fs::copy_file(mxfxmp::test::interopXDir() / "x2_avci100_1080i25_2parts.mxf", file);
    const std::string domain = "pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/";

    Json json = ReadJson(file);
    EXPECT_EQ(json["as11c:seriesTitle"], json["pg0:Programmes_DM"]["pg1:Programmes_DomainSpecific_DM"]["pg1:Title_1"]);
    EXPECT_EQ(json["as11u:synopsis"], json["pg0:Programmes_DM"]["pg1:Programmes_DomainSpecific_DM"]["pg1:Synopsis"]);
    EXPECT_EQ(json["as11u:distributor"], Json::array({"Nordvind Distribution Ltd"}));
    EXPECT_EQ(json["as11u:copyrightYear"], 2025);
    EXPECT_FALSE(json.contains("as11u:psePass")); // no element stands for it

    // Either name changes the element; both changed to different values is refused.
    ASSERT_EQ(Host({"set", file.string(), "as11c:programmeTitle=By the UK DPP name"}).status, 0);
    ASSERT_EQ(Host({"set", file.string(), domain + "pg1:Title_3=By its own name"}).status, 0);
    const Outcome both = Host({"set", file.string(), "as11u:genre=One", domain + "pg1:Genre=Other"});
    EXPECT_EQ(both.status, 1);
    EXPECT_TRUE(Contains(both.err, "as11u:genre: \"One\": the packet gives " + domain + "pg1:Genre another new value"))
        << both.err;
    Values values = IndependentValues(FinalDocument(file));
    const auto value = [&](const std::string& path) {
        for (const auto& [p, v] : values)
            if (p == path) return v;
        return std::string("(absent)");
    };
    EXPECT_EQ(value("/Programmes_DM/Programmes_DomainSpecific_DM/Title_2"), "By the UK DPP name");
    EXPECT_EQ(value("/Programmes_DM/Programmes_DomainSpecific_DM/Title_3"), "By its own name");
    EXPECT_EQ(value("/Programmes_DM/Programmes_DomainSpecific_DM/Genre"), "Food & Travel");
}

TEST(DocumentAliases, AUKDPPFilesPacketCarriesItsCommonValuesIntoAnXFile)
{
    MXFXMP_REQUIRE_INTEROP_X();
    mxfxmp::test::ScratchDir dir;
    const fs::path ukdpp = dir / "a.mxf", x = dir / "x2.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", ukdpp);
    fs::copy_file(mxfxmp::test::interopXDir() / "x2_avci100_1080i25_2parts.mxf", x);
    const Outcome read = Host({"read", ukdpp.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    // Without the UK DPP file's parts: they are laid out on its own six frames.
    std::string packet = read.out;
    const auto begin = packet.find("<temporal:tracks>");
    const auto end = packet.find("</temporal:tracks>");
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos) << packet;
    packet.erase(begin, end + std::string("</temporal:tracks>").size() - begin);
    mxfxmp::test::writeFile(dir / "a.xmp", packet);
    const Values before = IndependentValues(FinalDocument(x));
    const Outcome write = Host({"write", x.string(), (dir / "a.xmp").string()});
    ASSERT_EQ(write.status, 0) << write.err;

    const std::string domain = "/Programmes_DM/Programmes_DomainSpecific_DM/";
    const std::vector<std::pair<std::string, std::string>> copied = {
        {domain + "Title_1", "Ærøskøbing Chronicles — Série 2 «Øst»"},
        {domain + "Title_2", "Ærøskøbing Chronicles: Ep. 7 — Le Café 東京 🎬"},
        {domain + "Synopsis", "Line one of the synopsis.\nLine two: Ærø & <Tōkyō> \"quoted\"."},
        {domain + "Completion_Date", "2019-11-28"},
        {domain + "Copyright_Year", "2019"},
        {domain + "Originator", "Smith & Jones <Productions> Ltd"},
        {domain + "Contact_Email", "delivery+dpp@example.co.uk"},
        {"/Programmes_DM/Content_Details/Audio_Comments", "Tracks 3–4 carry M&E"},
    };
    Values expected = before;
    for (auto& [path, value] : expected)
        for (const auto& [p, v] : copied)
            if (p == path) value = v;
    const Values after = IndependentValues(FinalDocument(x));
    for (const auto& [p, v] : copied)
        EXPECT_NE(std::find(after.begin(), after.end(), std::make_pair(p, v)), after.end()) << p;
    // Everything else of the document as it was (the identifiers, PSE results, timecodes ...).
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i].first.find("Genre") == std::string::npos && after[i].first.find("Distributor") == std::string::npos &&
            after[i].first.find("Title_3") == std::string::npos && after[i].first.find("Telephone") == std::string::npos &&
            after[i].first.find("Video_Comments") == std::string::npos) {
            EXPECT_EQ(after[i], expected[i]);
        }
}

} // namespace aliases

namespace totals {

// Every value the sidecar (an XMP packet) gives for a name, whatever the form it is written in
// (an element's text or an attribute of the compact form), read by Python's XML parser.
std::vector<std::string> SidecarValues(const fs::path& sidecar, const std::string& localName)
{
    const std::string script =
        "import json,sys,xml.etree.ElementTree as E\n"
        "name=sys.argv[2];out=[]\n"
        "for e in E.parse(sys.argv[1]).iter():\n"
        "  if e.tag.split('}')[-1]==name and len(e)==0: out.append(e.text or '')\n"
        "  out+= [v for k,v in e.attrib.items() if k.split('}')[-1]==name]\n"
        "print(json.dumps(out))\n";
    const Outcome run = Run("python3 -c " + Quote(script) + " " + Quote(sidecar.string()) + " " + Quote(localName));
    EXPECT_EQ(run.status, 0) << run.err;
    return Json::parse(run.out).get<std::vector<std::string>>();
}

std::string DocumentValue(const fs::path& file, const std::string& path)
{
    for (const auto& [p, v] : IndependentValues(FinalDocument(file)))
        if (p == path) return v;
    return "(absent)";
}

// A store that lays the parts out anew gives the document's total the parts' duration, in the
// document's own counting (drop-frame at 29.97 where it was written so); the sidecar says the same
// at once, and so it does for a title changed by its UK DPP name.
TEST(DocumentTotals, TheTotalDurationFollowsNewPartsAndTheSidecarAgreesWithTheDocument)
{
    MXFXMP_REQUIRE_INTEROP_X();
    const std::string total = "/Programmes_DM/Programmes_DomainSpecific_DM/Total_Programme_Duration";
    const std::string title = "/Programmes_DM/Programmes_DomainSpecific_DM/Title_2";
    struct Case {
        const char* file;
        std::vector<std::string> parts;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"x2_avci100_1080i25_2parts", {"--part", "0+4"}, "00:00:00:03", "00:00:00:04"},
        {"x9_avc_high422_1080i2997_2parts", {"--part-rate", "30000/1001", "--part", "0+2", "--part", "3+3"},
         "00:00:00;03", "00:00:00;05"},
        {"x7_d10_sd_2parts", {"--clear-parts"}, "0:00:00:03", "0:00:00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        mxfxmp::test::ScratchDir dir;
        const fs::path file = dir / "x.mxf";
        const fs::path sidecar = dir / "x.mxf.xmp";
        fs::copy_file(mxfxmp::test::interopXDir() / (std::string(c.file) + ".mxf"), file);
        ASSERT_EQ(DocumentValue(file, total), c.before);

        std::vector<std::string> args = {"set", file.string()};
        args.insert(args.end(), c.parts.begin(), c.parts.end());
        const Outcome set = Host(args);
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(DocumentValue(file, total), c.after);
        EXPECT_EQ(SidecarValues(sidecar, "Total_Programme_Duration"), std::vector<std::string>{c.after});
        EXPECT_EQ(ReadJson(file)["pg0:Programmes_DM"]["pg1:Programmes_DomainSpecific_DM"]["pg1:Total_Programme_Duration"],
                  c.after);

        // Only the UK DPP name given: the document and the sidecar's document both take it.
        ASSERT_EQ(Host({"set", file.string(), "as11c:programmeTitle=Named the UK DPP way"}).status, 0);
        EXPECT_EQ(DocumentValue(file, title), "Named the UK DPP way");
        EXPECT_EQ(SidecarValues(sidecar, "Title_2"), std::vector<std::string>{"Named the UK DPP way"});
        EXPECT_EQ(SidecarValues(sidecar, "programmeTitle"), std::vector<std::string>{"Named the UK DPP way"});
    }
}

} // namespace totals

namespace streams {

namespace fx = mxfxmp::fixtures;

void PutBE(std::string& bytes, std::uint64_t at, std::uint64_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)) & 0xff);
}

// A long-form length field keeps its width.
void PutBerLength(std::string& bytes, std::uint64_t at, std::uint64_t value)
{
    const unsigned width = static_cast<unsigned char>(bytes[at]) & 0x7f;
    ASSERT_GE(static_cast<unsigned char>(bytes[at]), 0x80u);
    PutBE(bytes, at + 1, value, width);
}

std::uint64_t BerWidth(const std::string& bytes, std::uint64_t at)
{
    const auto first = static_cast<unsigned char>(bytes[at]);
    return first < 0x80 ? 1 : 1 + (first & 0x7f);
}

// A Programmes_DM too large for a text-based set's item (more than 65,535 bytes): many
// identifiers, as a long series' index would give.
std::string LargeProgrammesDocument()
{
    std::string text = fx::programmesDocument();
    const std::string first = "    <id:Identifier>\n      <id:Identifier_Value>FIX/0001/01</id:Identifier_Value>";
    const auto at = text.find(first);
    std::string more;
    for (int i = 2; i <= 320; ++i)
        more += "    <id:Identifier>\n      <id:Identifier_Value>FIX/0001/" + std::to_string(i) +
                "</id:Identifier_Value>\n      <id:Identifier_Type>Production Number</id:Identifier_Type>\n"
                "      <id:Identifier_Authority>Fixture Rights Ltd</id:Identifier_Authority>\n    </id:Identifier>\n";
    text.insert(at, more);
    return text;
}

// The x9 preset (a Programmes_DM and a broadcaster's document) with its Programmes_DM in a
// generic stream partition before the footer.
fx::FixtureOptions StreamOptions(std::string programmes = LargeProgrammesDocument())
{
    fx::FixtureOptions options = fx::presetOptions("x9");
    options.as11.documents.front().text = std::move(programmes);
    fx::carryInGenericStream(options, 0);
    return options;
}

Json StreamDocument(const fs::path& file)
{
    for (const Json& d : Extract(file))
        if (d.contains("stream") && d["stream"] == fx::kGenericStreamSID) return d;
    ADD_FAILURE() << "no generic stream document in " << file;
    return Json::object();
}

// The generic stream partition's bytes: pack, any fill, the data element.
std::string StreamPartition(const std::string& bytes, const fx::FixtureLayout& layout)
{
    for (const fx::PartitionLayout& p : layout.partitions)
        if (p.genericStream.length != 0) return bytes.substr(p.offset, p.end - p.offset);
    ADD_FAILURE() << "the fixture has no generic stream partition";
    return {};
}

// A document too large for a set is read from its generic stream, every value as Python's
// parser finds it there; storing the packet back changes no byte; a change to it is refused
// with the reason and nothing is written, while the file's other document is still written.
TEST(GenericStreamDocuments, ALargeDocumentIsReadFromItsStreamAndKeptAsItIs)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "x9.mxf";
    const fx::FixtureLayout layout = fx::writeFixture(StreamOptions(), file);
    const std::string original = mxfxmp::test::readFile(file);
    const Json independent = StreamDocument(file);
    ASSERT_GT(independent["bytes"].get<std::size_t>(), 65535u);

    const Outcome read = Host({"read", "--json", file.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    const Json json = Json::parse(read.out).at(0);
    Values ours;
    Flatten(json["pg0:Programmes_DM"], "/Programmes_DM", ours);
    EXPECT_EQ(ours, IndependentValues(independent));
    EXPECT_EQ(json["as11c:programmeTitle"], "Fixture Programme: Café & Crème");
    EXPECT_EQ(json["hd:Delivery"]["hd:Rating"], "TV-PG");

    const Outcome packet = Host({"read", file.string()});
    ASSERT_EQ(packet.status, 0) << packet.err;
    mxfxmp::test::writeFile(dir / "p.xmp", packet.out);
    ASSERT_EQ(Host({"write", file.string(), (dir / "p.xmp").string()}).status, 0);
    EXPECT_TRUE(mxfxmp::test::readFile(file) == original) << "storing the packet read back changed the file";

    for (const std::string& edit : {std::string("pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/pg1:Title_2=New"),
                                    std::string("as11u:synopsis=By the UK DPP name")}) {
        SCOPED_TRACE(edit);
        const Outcome refused = Host({"set", file.string(), edit, "hd:Delivery/hd:Rating=TV-14"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(Contains(refused.err, "lies in generic stream 10, which mxfxmp reads but does not rewrite")) << refused.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == original);
        EXPECT_FALSE(fs::exists(file.string() + ".mxfxmp-journal"));
    }

    const Outcome other = Host({"set", file.string(), "hd:Delivery/hd:Rating=TV-14"});
    ASSERT_EQ(other.status, 0) << other.err;
    const std::string after = mxfxmp::test::readFile(file);
    EXPECT_EQ(StreamPartition(after, layout), StreamPartition(original, layout));
    bool found = false;
    for (const Json& d : Extract(file))
        if (!d.contains("stream") && d["status"] == 4 && Contains(d["text"], "<hd:Rating>TV-14</hd:Rating>")) found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(StreamDocument(file)["text"], independent["text"]);
}

// A store that moves the header metadata into the footer leaves the generic stream partition as
// it was (its pack's own status byte included) and lists it in the new random index pack, so
// the document is read as before; MediaInfo still reads the file.
TEST(GenericStreamDocuments, AMoveIntoTheFooterKeepsTheStreamPartition)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "x9.mxf";
    fx::FixtureOptions options = StreamOptions(fx::programmesDocument());
    options.partitions.front().fillAfterMetadata = 64;
    const fx::FixtureLayout layout = fx::writeFixture(options, file);
    const std::string original = mxfxmp::test::readFile(file);
    const Json before = ReadJson(file);

    const Outcome set = Host({"set", file.string(), "hd:Delivery/hd:Network=" + std::string(2000, 'n')});
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string after = mxfxmp::test::readFile(file);
    ASSERT_GT(after.size(), original.size()) << "the metadata was expected to move into the footer";
    const std::string stream = StreamPartition(after, layout);
    EXPECT_EQ(stream, StreamPartition(original, layout));

    // The random index pack: (BodySID, offset) pairs, then its own length.
    const std::uint64_t ripStart = after.size() - kt::readBE(after, after.size() - 4, 4);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
    for (std::uint64_t at = ripStart + 16 + BerWidth(after, ripStart + 16); at + 12 <= after.size() - 4; at += 12)
        entries.emplace_back(static_cast<std::uint32_t>(kt::readBE(after, at, 4)), kt::readBE(after, at + 4, 8));
    std::uint64_t streamOffset = 0;
    for (const fx::PartitionLayout& p : layout.partitions)
        if (p.genericStream.length != 0) streamOffset = p.offset;
    EXPECT_NE(std::find(entries.begin(), entries.end(), std::make_pair(fx::kGenericStreamSID, streamOffset)), entries.end());

    const Json json = ReadJson(file);
    EXPECT_EQ(json["pg0:Programmes_DM"], before["pg0:Programmes_DM"]);
    EXPECT_EQ(json["hd:Delivery"]["hd:Network"], std::string(2000, 'n'));
    EXPECT_FALSE(Contains(MediaInfoXml(file.string()), "mediainfo failed"));
}

// A stream that cannot be read as a document is named with its cause; the file's other
// document and the rest of it are read all the same.
TEST(GenericStreamDocuments, AStreamThatCannotBeReadIsNamedWithItsCause)
{
    struct Case {
        const char* name;
        std::function<void(std::string& bytes, const fx::PartitionLayout& stream)> damage;
        const char* cause;
        std::size_t padding = 0; // a comment of this many bytes in the document
    };
    const auto packValue = [](const std::string& bytes, const fx::PartitionLayout& p) {
        return p.offset + 16 + BerWidth(bytes, p.offset + 16);
    };
    const Case cases[] = {
        {"a data element longer than its partition",
         [](std::string& bytes, const fx::PartitionLayout& p) {
             PutBerLength(bytes, p.genericStream.offset + 16, 0xffffff);
         },
         "a KLV of the generic stream runs past its partition"},
        {"an item that is not text",
         [](std::string& bytes, const fx::PartitionLayout& p) { bytes[p.genericStream.offset + 12] = 0x7f; },
         "the generic stream holds a KLV that is not a data element"},
        {"no partition of the stream the set names",
         [&](std::string& bytes, const fx::PartitionLayout& p) { PutBE(bytes, packValue(bytes, p) + 60, 99, 4); },
         "the file has no generic stream partition of stream 10"},
        {"a text larger than a document is let be", [](std::string&, const fx::PartitionLayout&) {},
         "the text is larger than 8388608 bytes, which is not read", 8u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mxfxmp::test::ScratchDir dir;
        const fs::path file = dir / "x9.mxf";
        fx::FixtureLayout layout;
        std::string text = fx::programmesDocument();
        if (c.padding != 0) text.insert(text.find("<pg0:"), "<!--" + std::string(c.padding, '.') + "-->\n");
        std::string bytes = fx::buildFixture(StreamOptions(text), &layout);
        for (const fx::PartitionLayout& p : layout.partitions)
            if (p.genericStream.length != 0) c.damage(bytes, p);
        mxfxmp::test::writeFile(file, bytes);
        const Outcome read = Host({"read", "--json", file.string()});
        EXPECT_EQ(read.status, 1);
        EXPECT_TRUE(Contains(read.err, "lies in generic stream 10, which cannot be read: " + std::string(c.cause))) << read.err;
        const Json json = Json::parse(read.out).at(0);
        EXPECT_FALSE(json.contains("pg0:Programmes_DM"));
        EXPECT_EQ(json["hd:Delivery"]["hd:Rating"], "TV-PG");
    }
}

// An I/O error while the stream's text is read is the read failure it is (code 114), for the
// read and for a store, never a document that "cannot be read" beside a file read otherwise.
TEST(GenericStreamDocuments, AnIOErrorInTheStreamIsAReadFailure)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "x9.mxf";
    fx::writeFixture(StreamOptions(), file); // a text beyond the first reads of the file
    const fs::path trace = dir / "trace";
    const std::string onFile = " -P " + Quote(file.string()) + " -e trace=read";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"read", file.string()}, std::vector<std::string>{"set", file.string(), "hd:Delivery/hd:Rating=TV-14"}}) {
        SCOPED_TRACE(command[0]);
        // The last read of the stream's text, as a clean run of the command makes it.
        const fs::path copy = dir / "copy.mxf";
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        std::vector<std::string> onCopy = command;
        onCopy[1] = copy.string();
        const std::string onCopyFile = " -P " + Quote(copy.string()) + " -e trace=read";
        ASSERT_EQ(HostUnder(std::string(kStrace) + " -o " + Quote(trace.string()) + onCopyFile, onCopy).status, 0);
        int last = 0;
        for (const TracedCall& call : TracedCalls(mxfxmp::test::readFile(trace)))
            if (call.name == "read" && Contains(call.line, "id:Identifier")) last = call.when;
        ASSERT_GT(last, 0) << mxfxmp::test::readFile(trace);
        const Outcome failed = HostUnder(
            std::string(kStrace) + " -o /dev/null -e inject=read:error=EIO:when=" + std::to_string(last) + onFile, command);
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(Contains(failed.err, "(code 114)")) << failed.err;
        EXPECT_FALSE(Contains(failed.err, "cannot be read:")) << failed.err;
    }
}

} // namespace streams

namespace onetrack {

namespace fx = mxfxmp::fixtures;

// All documents as DM segments of one static track: each is read under its own namespace, a
// store changes each in its own text-based set, and a fault names the segment it lies in.
TEST(DocumentsOnOneTrack, EachDocumentIsReadAndWrittenInItsOwnSet)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "x9.mxf";
    fx::FixtureOptions options = fx::presetOptions("x9");
    options.as11.documentsOnOneTrack = true;
    fx::writeFixture(options, file);

    const Json json = ReadJson(file);
    EXPECT_EQ(json["pg0:Programmes_DM"]["pg1:Programmes_DomainSpecific_DM"]["pg1:Title_1"], "Fixture Series");
    EXPECT_EQ(json["hd:Delivery"]["hd:Rating"], "TV-PG");

    const Outcome set = Host({"set", file.string(), "pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/pg1:Title_1=One track",
                              "hd:Delivery/hd:Rating=TV-14"});
    ASSERT_EQ(set.status, 0) << set.err;
    std::vector<std::string> texts;
    for (const Json& d : Extract(file))
        if (d["status"] == 4) texts.push_back(d["text"]);
    ASSERT_EQ(texts.size(), 2u);
    std::string programmes = fx::programmesDocument(), own = fx::broadcasterDocument();
    programmes.replace(programmes.find("Fixture Series"), 14, "One track");
    own.replace(own.find("TV-PG"), 5, "TV-14");
    EXPECT_EQ(texts[0], programmes);
    EXPECT_EQ(texts[1], own);

    options.as11.documents[1].text.replace(options.as11.documents[1].text.find("</hd:Rating>"), 12, "</hd:Ratin>");
    fx::writeFixture(options, file);
    const Outcome broken = Host({"read", "--json", file.string()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(Contains(broken.err, "the XML document on DM track 9001, segment 2 (" + std::string(fx::kBroadcasterNamespace) +
                                         ") is not well-formed XML"))
        << broken.err;
    EXPECT_EQ(Json::parse(broken.out).at(0)["pg0:Programmes_DM"]["pg1:Programmes_DomainSpecific_DM"]["pg1:Title_1"],
              "Fixture Series");
}

} // namespace onetrack

} // namespace
