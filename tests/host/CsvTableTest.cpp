// Sheets: RFC 4180 records as spreadsheet programs export them, and the cells of lists and of
// the delete marker, each read back as written.
#include "host/CsvTable.hpp"
#include "host/PacketCsv.hpp"

#include <gtest/gtest.h>

namespace mxfxmp::host {
namespace {

using Fields = std::vector<std::string>;

TEST(CsvTable, RecordsAsSpreadsheetsWriteThem)
{
    // lines holds the line on which each record starts, counted from 1 over the lines of the text,
    // not over the records.
    struct Case {
        const char* what;
        std::string text;
        std::vector<Fields> records;
        std::vector<std::size_t> lines;
    };
    const Case cases[] = {
        {"LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"CR LF, no end", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"CR alone", "a\rb\r", {{"a"}, {"b"}}, {1, 2}},
        {"byte-order mark", "\xEF\xBB\xBFSourceFile,x\n", {{"SourceFile", "x"}}, {1}},
        {"quoted comma, quote and line break", "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\nnext\n",
         {{"a,b", "say \"hi\"", "two\nlines"}, {"next"}}, {1, 3}},
        {"empty fields and lines", ",,\n\n\r\nx,,\n", {{"", "", ""}, {"x", "", ""}}, {1, 4}},
        {"a quote inside an unquoted field", "a\"b,c\n", {{"a\"b", "c"}}, {1}},
        {"semicolons where the comma is the decimal mark", "SourceFile;x\na.mxf;\"1,5; 2\"\n",
         {{"SourceFile", "x"}, {"a.mxf", "1,5; 2"}}, {1, 2}},
        {"tabs", "SourceFile\tx\na\tb\n", {{"SourceFile", "x"}, {"a", "b"}}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvParse parsed = ParseCsv(c.text);
        ASSERT_FALSE(parsed.error) << parsed.error->why;
        ASSERT_EQ(parsed.records.size(), c.records.size());
        for (std::size_t r = 0; r < c.records.size(); ++r) {
            EXPECT_EQ(parsed.records[r].fields, c.records[r]);
            EXPECT_EQ(parsed.records[r].line, c.lines[r]);
        }
    }

    const struct {
        std::string text;
        std::size_t line, field;
        const char* why;
    } bad[] = {
        {"a,b\nc,\"open\nstill open", 2, 2, "not closed"},
        {"a,\"b\"c\n", 1, 2, "text after the closing quote"},
        {"a\nb\n\xE9t\xE9\n", 3, 0, "not UTF-8"},
    };
    for (const auto& c : bad) {
        const CsvParse parsed = ParseCsv(c.text);
        ASSERT_TRUE(parsed.error) << c.text;
        EXPECT_EQ(parsed.error->line, c.line) << c.text;
        EXPECT_EQ(parsed.error->field, c.field) << c.text;
        EXPECT_NE(parsed.error->why.find(c.why), std::string::npos) << parsed.error->why;
    }
}

TEST(CsvTable, WrittenFieldsReadBackAsTheyWere)
{
    const Fields fields{"plain", "a,b", "say \"hi\"", "two\nlines", "cr\rlf", "", " spaced ", "Café 東京 🎬"};
    EXPECT_EQ(CsvLine({"a", "b,c"}), "a,\"b,c\"\r\n");
    // Two lines are joined, so the line ends written must also separate the records again.
    const CsvParse parsed = ParseCsv(CsvLine(fields) + CsvLine(fields));
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.records.size(), 2u);
    EXPECT_EQ(parsed.records[0].fields, fields);
    EXPECT_EQ(parsed.records[1].fields, fields);
}

TEST(CsvTable, CellsOfListsAndTheDeleteMarkerReadBack)
{
    using What = CsvCellRequest::What;
    struct Case {
        CsvValue value;
        bool list;
        std::string cell;
    };
    // A cell that is just "-" means removal, so a value of "-" is written "\-". In a list column
    // "|" separates items, and a "|" or backslash within an item gets a backslash before it. The
    // "-" in the three-item list needs none, as the cell as a whole is not "-".
    const Case cases[] = {
        {{false, {"Title"}}, false, "Title"},
        {{false, {"-"}}, false, "\\-"},        // a value that is the marker itself
        {{false, {"\\-"}}, false, "\\\\-"},    // and one that looks like its escape
        {{false, {"a|b\\c"}}, false, "a|b\\c"}, // no list: taken as it is
        {{true, {"BBC", "S4C"}}, true, "BBC|S4C"},
        {{true, {"a|b", "c\\d", "-"}}, true, "a\\|b|c\\\\d|-"},
        {{true, {"-"}}, true, "\\-"},
        {{true, {"a", "", "b"}}, true, "a||b"},
        {{false, {"one"}}, true, "one"}, // a single value in a list column is a list of one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(CsvCell(c.value, c.list), c.cell);
        const CsvCellRequest back = ReadCsvCell(c.cell, c.list);
        EXPECT_EQ(back.what, What::Set);
        EXPECT_EQ(back.items, c.value.items);
    }
    // An empty cell leaves the property alone; removing it takes the marker, in either kind of
    // column.
    EXPECT_EQ(ReadCsvCell("", true).what, What::Leave);
    EXPECT_EQ(ReadCsvCell("-", false).what, What::Remove);
    EXPECT_EQ(ReadCsvCell("-", true).what, What::Remove);
    EXPECT_EQ(ReadCsvCell("C:\\x", true).items, Fields{"C:\\x"}); // a lone backslash stays

    // as11u:distributor is known as a list from its name and gets no "[]"; dc:subject carries the
    // suffix so that the header itself says it is one.
    EXPECT_EQ(CsvColumnHeader("as11u:distributor", true), "as11u:distributor");
    EXPECT_EQ(CsvColumnHeader("dc:subject", true), "dc:subject[]");
    const auto list = ParseCsvColumnHeader("dc:subject[]");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->property, "dc:subject");
    EXPECT_TRUE(list->list);
    EXPECT_TRUE(ParseCsvColumnHeader("as11u:distributor")->list);
    EXPECT_FALSE(ParseCsvColumnHeader("as11c:programmeTitle")->list);
    // In turn: no colon, an empty prefix, an empty name, a space in the name, and an index where
    // only "[]" may stand.
    for (const char* bad : {"title", ":x", "dc:", "dc:a b", "dc:a[1]"})
        EXPECT_FALSE(ParseCsvColumnHeader(bad)) << bad;
}

} // namespace
} // namespace mxfxmp::host
