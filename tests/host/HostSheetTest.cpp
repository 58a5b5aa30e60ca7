// Spreadsheets in and out through the real program and plug-in: `read --csv` is a sheet that
// Python's csv module reads cell for cell as `read --json` gives the values; that sheet given
// back to `set --csv` changes no byte; a sheet as a spreadsheet program saves it (written by
// Python: byte-order mark, CR LF, quoted commas and line breaks) reaches the files, as MediaInfo
// reads them; a bad sheet is refused naming its line and column before any file is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using Json = nlohmann::ordered_json;
using namespace mxfxmp::writetest;

// Runs a Python script with arguments; its stdout.
std::string Python(const mxfxmp::test::ScratchDir& dir, const std::string& script, const std::vector<std::string>& args)
{
    const fs::path file = dir / "script.py";
    mxfxmp::test::writeFile(file, script);
    std::string command = "python3 " + Quote(file.string());
    for (const auto& a : args) command += " " + Quote(a);
    const Outcome py = mxfxmp::writetest::Run(command);
    EXPECT_EQ(py.status, 0) << py.err;
    return py.out;
}

// Every file's bytes, and which sidecars exist, to compare before and after.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".csv" && entry.path().extension() != ".py")
            files[entry.path().string()] = mxfxmp::test::readFile(entry.path());
    return files;
}

class HostSheet : public ::testing::Test {
protected:
    fs::path Copy(const char* interopName, const std::string& as)
    {
        const fs::path file = dir_ / as;
        fs::create_directories(file.parent_path());
        fs::copy_file(mxfxmp::test::interopDir() / (std::string(interopName) + ".mxf"), file);
        fs::permissions(file, fs::perms(0644));
        return file;
    }
    fs::path Fixture(const std::string& as, const char* preset = "ukdpp")
    {
        const fs::path file = dir_ / as;
        fs::create_directories(file.parent_path());
        fx::writeFixture(fx::presetOptions(preset), file);
        return file;
    }
    mxfxmp::test::ScratchDir dir_;
};

// The cells Python reads are the values read --json gives: texts as they are, flags, numbers,
// ratios and dates in the packet's own forms, lists as their items joined by "|".
TEST_F(HostSheet, ReadCsvIsTheSheetPythonReadsValueForValue)
{
    MXFXMP_REQUIRE_INTEROP();
    const std::vector<std::string> files{Copy("a_ukdpp_full_3parts_1080i50", "a.mxf").string(),
                                         Copy("e_d10_ukdpp_sd_2parts", "e.mxf").string(),
                                         Copy("c_core_only_1080i50", "c.mxf").string()};
    std::vector<std::string> args{"read", "--csv"};
    args.insert(args.end(), files.begin(), files.end());
    const Outcome csv = Host(args);
    ASSERT_EQ(csv.status, 0) << csv.err;
    args[1] = "--json";
    const Outcome json = Host(args);
    mxfxmp::test::writeFile(dir_ / "read.csv", csv.out);
    mxfxmp::test::writeFile(dir_ / "read.json", json.out);
    const std::string out = Python(dir_, R"(
import csv, json, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8'), strict=True))
objects = json.load(open(sys.argv[2], encoding='utf-8'))
assert [r['SourceFile'] for r in rows] == [o['SourceFile'] for o in objects], rows
def cell(value):
    if isinstance(value, bool): return 'True' if value else 'False'
    if isinstance(value, list): return '|'.join(v.replace('\\', '\\\\').replace('|', '\\|') for v in value)
    return str(value)
checked = 0
for row, obj in zip(rows, objects):
    for name, value in obj.items():
        structure = isinstance(value, dict) or (isinstance(value, list) and any(isinstance(v, dict) for v in value))
        if ':' not in name or structure: continue  # structures (the parts' markers) have no column
        if name == 'as11u:pictureRatio': value = value.replace('/', ':')
        assert row[name] == cell(value), (name, row[name], value)
        checked += 1
    for name, text in row.items():
        if name != 'SourceFile' and name not in obj: assert text == '', (name, text)
print(checked)
)", {(dir_ / "read.csv").string(), (dir_ / "read.json").string()});
    EXPECT_GT(std::stoi(out), 60);
    EXPECT_TRUE(Contains(csv.out, "\r\n")) << "records end with CR LF";
}

// A sheet read from files and given back changes no byte and makes no sidecar, also after a
// spreadsheet program (Python here) saved it again with a byte-order mark; names that need
// escapes, lists with "|" and "\" in their items and values that look like the delete marker
// come back as they were.
TEST_F(HostSheet, ASheetGivenBackChangesNoByte)
{
    const fs::path odd = Fixture("odd\nname.mxf");
    const fs::path plain = Fixture("sub/plain.mxf");
    const Outcome set = Host({"set", odd.string(), "as11u:distributor[]=A|B", "as11u:distributor[]=C\\D",
                              "as11u:distributor[]=-", "as11c:episodeTitleNumber=-", "dc:subject[]=x",
                              "dc:subject[]=\\-", "dc:source=a, \"quoted\"\nvalue"});
    ASSERT_EQ(set.status, 0) << set.err;
    const auto before = Snapshot(dir_.path());

    const Outcome csv = Host({"read", "--csv", odd.string(), plain.string()});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_TRUE(Contains(csv.out, "odd\\x0Aname.mxf")) << csv.out;
    EXPECT_TRUE(Contains(csv.out, "dc:subject[]")) << csv.out;
    const fs::path sheet = dir_ / "sheet.csv";
    mxfxmp::test::writeFile(sheet, csv.out);
    const Outcome back = Host({"set", "--csv", sheet.string()});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(Contains(back.err, "0 files updated, 0 failed, 2 unchanged")) << back.err;
    EXPECT_TRUE(Contains(back.err, "(dc:identifier): the file's own, not changed by a sheet; ignored")) << back.err;
    EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed";

    // Through a pipe, relative to the folder the program runs in.
    const Outcome piped = mxfxmp::writetest::Run("{ cd " + Quote(dir_.path().string()) + " && " + HostProgram() +
                                                 " read --csv " + Quote(odd.filename().string()) + " sub/plain.mxf | " +
                                                 HostProgram() + " set -q --csv -; }");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed";

    Python(dir_, R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
w = csv.writer(open(sys.argv[2], 'w', newline='', encoding='utf-8-sig'))
w.writerows(rows)
)", {sheet.string(), (dir_ / "resaved.csv").string()});
    const Outcome resaved = Host({"set", "--csv", (dir_ / "resaved.csv").string()});
    ASSERT_EQ(resaved.status, 0) << resaved.err;
    EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed";
}

// A sheet as a spreadsheet saves it, in a folder of its own beside the files it names: the
// values reach the files (MediaInfo reads them), "-" deletes, lists take their items.
TEST_F(HostSheet, ASpreadsheetsSheetReachesTheFiles)
{
    const fs::path one = Fixture("deliveries/ep1.mxf"), two = Fixture("deliveries/ep2.mxf");
    fs::create_directories(dir_ / "sheets");
    Python(dir_, R"(
import csv, sys
w = csv.writer(open(sys.argv[1], 'w', newline='', encoding='utf-8-sig'))  # CR LF, a byte-order mark
w.writerow(['SourceFile', 'dc:identifier', 'as11c:programmeTitle', 'as11u:synopsis', 'as11u:genre', 'as11u:distributor', 'Notes'])
w.writerow(['../deliveries/ep1.mxf', 'ignored', 'Episode 1, "The Start"', 'Line one,\nline two', '-', 'BBC|S4C \\| Partner', 'x'])
w.writerow(['../deliveries/ep2.mxf', '', 'Épisode 2 — 東京', '', '', '', ''])
w.writerow([])
)", {(dir_ / "sheets" / "week1.csv").string()});
    const Outcome set = mxfxmp::writetest::Run("cd / && " + HostProgram() + " set --csv " + Quote((dir_ / "sheets" / "week1.csv").string()));
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Contains(set.err, "2 files updated, 0 failed")) << set.err;
    EXPECT_TRUE(Contains(set.err, "column 7 (Notes): not a property name (PREFIX:NAME); ignored")) << set.err;
    const std::string mi = MediaInfoXml(one.string());
    EXPECT_TRUE(Contains(mi, Tag("ProgrammeTitle", "Episode 1, &quot;The Start&quot;"))) << mi;
    EXPECT_TRUE(Contains(mi, Tag("Synopsis", "Line one, / line two")));
    EXPECT_TRUE(Contains(mi, Tag("Distributor", "BBC; S4C | Partner")));
    EXPECT_FALSE(Contains(mi, "<Genre>"));
    const std::string mi2 = MediaInfoXml(two.string());
    EXPECT_TRUE(Contains(mi2, Tag("ProgrammeTitle", "Épisode 2 — 東京"))) << mi2;
    EXPECT_TRUE(Contains(mi2, Tag("Genre", "Documentary"))) << "an empty cell changed the genre";

    // With FILES, only their rows; a file no row names fails, and then nothing is written.
    const fs::path other = Fixture("other.mxf");
    const Outcome unnamed = Host({"set", "--csv", (dir_ / "sheets" / "week1.csv").string(), two.string(), other.string()});
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_TRUE(Contains(unnamed.err, "other.mxf: no row of ")) << unnamed.err;
    EXPECT_TRUE(Contains(unnamed.err, "nothing was written")) << unnamed.err;
    fx::writeFixture(fx::presetOptions("ukdpp"), two); // the second row's file as it was
    const std::string oneBefore = mxfxmp::test::readFile(one);
    const Outcome only = Host({"set", "--csv", (dir_ / "sheets" / "week1.csv").string(), two.string()});
    ASSERT_EQ(only.status, 0) << only.err;
    EXPECT_TRUE(Contains(MediaInfoXml(two.string()), Tag("ProgrammeTitle", "Épisode 2 — 東京")));
    EXPECT_FALSE(Contains(only.out, "ep1.mxf")) << only.out;
    EXPECT_TRUE(mxfxmp::test::readFile(one) == oneBefore) << "a row not asked for was stored";
}

// Faults of the sheet itself are usage errors naming its line and column; rows the store would
// refuse are found by planning every row first: either way no file is written.
TEST_F(HostSheet, ABadSheetNamesItsLineAndColumnAndWritesNothing)
{
    Fixture("a.mxf");
    Fixture("b.mxf");
    const auto before = Snapshot(dir_.path());
    struct Case {
        const char* what;
        std::string sheet;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"a value of the wrong form", "SourceFile,as11u:pictureRatio\na.mxf,16:9\nb.mxf,16:9:1\n", 2,
         "bad.csv:3, column 2 (as11u:pictureRatio): \"16:9:1\": not a ratio"},
        {"a year that is not four digits", "SourceFile,as11u:copyrightYear\r\na.mxf,999\r\n", 2,
         "bad.csv:2, column 2 (as11u:copyrightYear): \"999\": not a four-digit year"},
        {"a required item deleted", "SourceFile,as11c:seriesTitle\na.mxf,-\n", 2,
         "column 2 (as11c:seriesTitle): a required item cannot be removed"},
        {"a misspelt column", "SourceFile,as11c:programeTitle\na.mxf,x\n", 2,
         "column 2 (as11c:programeTitle): no such property; did you mean as11c:programmeTitle?"},
        {"two columns of one property", "SourceFile,as11u:genre,as11u:genre\na.mxf,x,y\n", 2,
         "columns 2 and 3 both name as11u:genre"},
        {"two rows of one file", "SourceFile,as11u:genre\na.mxf,x\nb.mxf,y\n./a.mxf,z\n", 2,
         "lines 2 and 4 both name"},
        {"no SourceFile", "File,as11u:genre\na.mxf,x\n", 2, "no SourceFile column"},
        {"a row without its file", "SourceFile,as11u:genre\n,x\n", 2, "bad.csv:2: no SourceFile"},
        {"more fields than columns", "SourceFile,as11u:genre\na.mxf,x,y\n", 2, "bad.csv:2: more fields (3)"},
        {"a quote left open", "SourceFile,as11u:genre\na.mxf,\"x\nb.mxf,y\n", 2,
         "bad.csv:2, field 2: a quoted field is not closed"},
        {"text after a closing quote", "SourceFile,as11u:genre\na.mxf,\"x\"y\n", 2,
         "bad.csv:2, field 2: text after the closing quote"},
        {"a control character XML cannot carry", "SourceFile,as11u:synopsis\na.mxf,\"x\x1Ay\"\n", 2,
         "bad.csv:2, column 2 (as11u:synopsis): Property value holds control character 26"},
        {"Latin-1", "SourceFile,as11u:genre\na.mxf,Com\xE9" "die\n", 2, "bad.csv:2: the sheet is not UTF-8 text"},
        {"a value the rules refuse", "SourceFile,as11u:psePass\na.mxf,1\nb.mxf,7\n", 1,
         "b.mxf: line 3 of the sheet: storing the XMP: as11u:psePass: \"7\": not one of the allowed values"},
        {"a file that is not there", "SourceFile,as11u:genre\na.mxf,x\nmissing.mxf,y\n", 1,
         "missing.mxf: line 3 of the sheet: no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path sheet = dir_ / "bad.csv";
        mxfxmp::test::writeFile(sheet, c.sheet);
        const Outcome set = mxfxmp::writetest::Run("cd " + Quote(dir_.path().string()) + " && " + HostProgram() + " set --csv bad.csv");
        EXPECT_EQ(set.status, c.status) << set.err;
        EXPECT_TRUE(Contains(set.err, c.message)) << set.err;
        if (c.status == 1) {
            EXPECT_TRUE(Contains(set.err, "bad.csv: nothing was written")) << set.err;
        }
        EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed";
    }
}

} // namespace
