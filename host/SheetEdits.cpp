// Sheets for `set --csv`, checked before any file is opened.

#include "host/SheetEdits.hpp"

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "host/CsvTable.hpp"
#include "host/FileRunner.hpp"
#include "host/HostError.hpp"
#include "host/NameText.hpp"
#include "host/PacketNamespaces.hpp"
#include "host/PathText.hpp"
#include "host/PropertyNames.hpp"

namespace mxfxmp::host {

namespace fs = std::filesystem;

namespace {

// Sheets are text a person edits; anything larger is no sheet.
constexpr std::uintmax_t kMaxSheetBytes = 256u * 1024 * 1024;
constexpr std::string_view kSourceFile = "SourceFile";

std::string ReadSheetText(const std::string& path)
{
    // Standard input is read to its end in one go and has no size to ask for beforehand; the
    // checks below are for named files.
    std::ostringstream text;
    if (path == "-") {
        text << std::cin.rdbuf();
        return text.str();
    }
    std::error_code error;
    // The size is asked for before anything is read, so a missing or oversized sheet is refused
    // without loading it.
    const auto size = fs::file_size(PathOfGivenName(path), error);
    if (error)
        throw HostError(ShownName(path), error == std::errc::no_such_file_or_directory
                                             ? std::string("no such sheet")
                                             : "cannot read the sheet: " + error.message());
    if (size > kMaxSheetBytes)
        throw HostError(ShownName(path), "cannot read the sheet: larger than 256 MiB");
    std::ifstream in(PathOfGivenName(path), std::ios::binary);
    text << in.rdbuf();
    // A file that could not be opened also ends here, as its stream has failed without reaching
    // the end.
    if (!in && !in.eof())
        throw HostError(ShownName(path), "cannot read the sheet: read failed");
    return text.str();
}

// Gives the "sheet.csv:7" form used in front of errors about one line.
std::string At(const Sheet& sheet, std::size_t line)
{
    return sheet.shown + ":" + std::to_string(line);
}

// Columns that say something about a file without being one of its properties to change.
bool IsReadOnlyColumn(std::string_view header)
{
    return header == "dc:identifier" || header == "Warning";
}

// The column a header names, or nothing with a note for a column the sheet may carry but a
// store ignores. Raises HostError for a header that looks like a property and is none.
std::optional<CsvColumn> ColumnOf(Sheet& sheet, const std::string& header, std::size_t number)
{
    const std::string where = sheet.shown + ": column " + std::to_string(number) + " (" + ShownName(header) + ")";
    // Must come before the property checks: "dc:identifier" has the form of a property name and
    // could otherwise be taken as a column to store.
    if (IsReadOnlyColumn(header)) {
        sheet.notes.push_back(where + ": the file's own, not changed by a sheet; ignored");
        return std::nullopt;
    }
    // Columns without a colon, such as a person's own remarks, cost a note and do not stop the
    // sheet.
    if (header.find(':') == std::string::npos) {
        sheet.notes.push_back(where + ": not a property name (PREFIX:NAME); ignored");
        return std::nullopt;
    }
    auto column = ParseCsvColumnHeader(header);
    if (!column)
        throw HostError(where, "not a property name such as as11c:programmeTitle or dc:subject[]");
    try {
        // The exception serves as a yes or no answer here: a name of the wrong form becomes a
        // note, and its column is ignored.
        RequirePropertyNameForm(column->property);
    } catch (const HostError&) {
        sheet.notes.push_back(where + ": not a property name (PREFIX:NAME of XML names); ignored");
        return std::nullopt;
    }
    // A prefix the XMP core does not know is for each row's file to declare.
    try {
        // An unknown AS-11 name, by contrast, stops the whole sheet. The error is raised again
        // under the column's place, keeping only its reason.
        RequireKnownPropertyName(column->property);
    } catch (const HostError& error) {
        throw HostError(where, error.Why());
    }
    return column;
}

// What tells two rows that name one file apart: the file's identity, else its normal path.
std::string RowKey(const fs::path& file)
{
#if !defined(_WIN32)
    // stat follows symbolic links, so a link and its target get the same device and inode key, and
    // so do two hard links to one file.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0)
        return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
#endif
    // Reached when stat fails, as for a file that does not exist. weakly_canonical resolves the
    // part of the path that exists and normalises the rest, so "x/../a.mxf" and "a.mxf" still meet
    // in one key.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(file, error);
    return Utf8Path(error ? file.lexically_normal() : canonical);
}

// The file a SourceFile cell names: relative to the sheet's folder, with the escapes of shown
// names decoded when that names a file.
fs::path RowFile(const fs::path& folder, const std::string& cell)
{
    const auto within = [&](const std::string& text) {
        const fs::path named = PathFromUtf8(text);
        return named.is_absolute() ? named : folder / named;
    };
    // The decoded name wins only if something exists under it; otherwise the cell is taken
    // literally, which keeps files whose real names merely look escaped reachable. symlink_status
    // does not follow links, so a dangling link counts as existing.
    if (HoldsNameEscapes(cell)) {
        const fs::path decoded = within(DecodedName(cell));
        std::error_code error;
        if (fs::exists(fs::symlink_status(decoded, error)))
            return decoded;
    }
    return within(cell);
}

} // namespace

// Works in three stages: parse the text, settle what each header column means, then check the rows
// against those columns. The first error ends the load, so a returned sheet has passed every check
// here. Ignored columns are reported in its notes.
Sheet LoadSheet(const std::string& path)
{
    Sheet sheet;
    sheet.shown = path == "-" ? std::string("(stdin)") : ShownName(path);
    const CsvParse parsed = ParseCsv(ReadSheetText(path));
    if (parsed.error)
        throw HostError(At(sheet, parsed.error->line) +
                            (parsed.error->field > 0 ? ", field " + std::to_string(parsed.error->field) : ""),
                        parsed.error->why);
    if (parsed.records.empty())
        throw HostError(sheet.shown, "the sheet is empty: its first line names the columns, SourceFile first");
    const CsvRecord& header = parsed.records.front();

    std::optional<std::size_t> sourceColumn;
    std::map<std::string, std::size_t> named; // property -> column number
    // Each header field adds exactly one entry to sheet.columns, empty for SourceFile and for
    // ignored columns. The same index therefore fits header, columns and cells. Messages count
    // from 1, hence the c + 1.
    for (std::size_t c = 0; c < header.fields.size(); ++c) {
        const std::string& text = header.fields[c];
        if (text == kSourceFile) {
            if (sourceColumn)
                throw HostError(sheet.shown, "two SourceFile columns (" + std::to_string(*sourceColumn + 1) + " and " +
                                                 std::to_string(c + 1) + ")");
            sourceColumn = c;
            sheet.columns.emplace_back();
            continue;
        }
        auto column = ColumnOf(sheet, text, c + 1);
        if (column) {
            // emplace leaves an existing entry alone, so on a clash the iterator still gives the
            // earlier column's number for the message.
            const auto [at, added] = named.emplace(column->property, c + 1);
            if (!added)
                throw HostError(sheet.shown, "columns " + std::to_string(at->second) + " and " + std::to_string(c + 1) +
                                                 " both name " + column->property);
        }
        sheet.columns.push_back(std::move(column));
    }
    if (!sourceColumn)
        throw HostError(sheet.shown, "no SourceFile column: the first line names the columns, SourceFile first");

    // For a sheet "lists/a.csv", the cell "x.mxf" means "lists/x.mxf". A sheet from standard input
    // has no folder, so the current directory stands in.
    const fs::path folder = path == "-" ? fs::path(".") : PathOfGivenName(path).parent_path();
    std::map<std::string, std::size_t> lineOfFile;
    for (std::size_t r = 1; r < parsed.records.size(); ++r) {
        const CsvRecord& record = parsed.records[r];
        // Extra fields have no column to belong to and are refused. Shorter rows are accepted and
        // padded below: with four columns, a row of two fields gets two empty cells.
        if (record.fields.size() > header.fields.size())
            throw HostError(At(sheet, record.line), "more fields (" + std::to_string(record.fields.size()) +
                                                        ") than the header names (" +
                                                        std::to_string(header.fields.size()) + ")");
        SheetRow row;
        row.line = record.line;
        row.cells = record.fields;
        row.cells.resize(header.fields.size());
        const std::string& source = row.cells[*sourceColumn];
        // A row with no file is skipped only when all its cells are empty; one that holds values
        // would otherwise lose them silently.
        if (source.empty()) {
            bool anything = false;
            for (const auto& cell : row.cells)
                anything = anything || !cell.empty();
            if (!anything)
                continue; // a spreadsheet's empty row
            throw HostError(At(sheet, record.line), "no SourceFile: which file is this row for?");
        }
        row.file = RowFile(folder, source);
        row.shown = ShownName(Utf8Path(row.file));

        // Each cell's value must be one the store can take, whatever the file.
        std::vector<PropertyEdit> edits;
        for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
            // An empty cell asks for nothing to be checked, and a column without a property has
            // nothing to check against.
            if (!sheet.columns[c] || row.cells[c].empty())
                continue;
            const CsvColumn& column = *sheet.columns[c];
            // The edits built here serve only the check and are then dropped. RowEdits builds the
            // ones to apply, once the file's packet is at hand.
            const CsvCellRequest request = ReadCsvCell(row.cells[c], column.list);
            std::vector<PropertyEdit> cellEdits;
            if (request.what == CsvCellRequest::What::Remove)
                cellEdits.push_back(PropertyEdit{PropertyEdit::Kind::Remove, column.property, {}});
            else if (!column.list)
                cellEdits.push_back(PropertyEdit{PropertyEdit::Kind::Set, column.property, request.items.front()});
            else
                for (const auto& item : request.items)
                    cellEdits.push_back(PropertyEdit{PropertyEdit::Kind::AppendItem, column.property, item});
            try {
                // Failing here puts a bad value in the last row before any change to the first
                // row's file.
                RequireStorableForms(cellEdits);
            } catch (const HostError& error) {
                throw HostError(At(sheet, record.line) + ", column " + std::to_string(c + 1) + " (" + column.property + ")",
                                error.Why());
            }
        }

        // Rows are compared by file identity, not by spelling, so two different paths to one file
        // are caught. The map keeps the first row's line, and the message names both.
        const auto [at, added] = lineOfFile.emplace(RowKey(row.file), record.line);
        if (!added)
            throw HostError(sheet.shown, "lines " + std::to_string(at->second) + " and " + std::to_string(record.line) +
                                             " both name " + row.shown + " (one row per file)");
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

// Needs a row from the same sheet: LoadSheet has padded its cells to the number of columns, which
// is why they are indexed without a check.
std::vector<PropertyEdit> RowEdits(const Sheet& sheet, const SheetRow& row, const SXMPMeta& packet)
{
    std::vector<PropertyEdit> edits;
    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
        if (!sheet.columns[c])
            continue;
        try {
            // Empty cells are passed on too, so what they mean is left to CsvCellEdits, which also
            // sees the file's current packet. The edits keep the order of the columns.
            for (auto& edit : CsvCellEdits(*sheet.columns[c], row.cells[c], packet))
                edits.push_back(std::move(edit));
        } catch (const HostError& error) {
            // The line is told by whoever runs the row.
            RaiseRetold(error, "", "column " + std::to_string(c + 1) + " (" + error.WhatFailed() + "): " + error.Why());
        }
    }
    return edits;
}

} // namespace mxfxmp::host
