#pragma once
// A packet's properties as the cells of one sheet row, and a row's cells as edits of a packet.
//
// A column is a property's prefixed name. Its cell holds the value as the packet writes it
// (texts, True/False, 16:9, 2019-11-28 ...). A list (the UK DPP distributor and comments, or any
// array of texts; its column is then named NAME[] unless the plug-in maps it as a list) is one
// cell: its items joined by "|", a "|" or "\" inside an item written "\|" and "\\". In a sheet
// given to `set --csv`, an empty cell leaves the property alone and a cell holding only "-"
// deletes it; a value that is "-" itself (or a run of backslashes and "-") is written with one
// more backslash in front. Structures and language alternatives have no column.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/PacketEdits.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

// The cell meaning "delete the property".
inline constexpr std::string_view kCsvDeleteMarker = "-";

// One property as read from a packet, before the sheet's columns are known.
struct CsvValue {
    bool array = false;
    std::vector<std::string> items; // the text alone when not an array
};

// Every property of the packet that has a column, in the packet's order, by prefixed name.
std::vector<std::pair<std::string, CsvValue>> PacketCsvValues(const SXMPMeta& packet);

// The cell of a value in a column that holds a list (`list`) or a single value.
std::string CsvCell(const CsvValue& value, bool list);

// The header of a property's column: NAME, or NAME[] for a list the plug-in does not map as one.
std::string CsvColumnHeader(const std::string& name, bool list);

// A column of a sheet: the property it names, whether its cells are lists; nothing for a
// header that names no property (the caller says so and leaves the column out).
struct CsvColumn {
    std::string property;
    bool list = false;
};
std::optional<CsvColumn> ParseCsvColumnHeader(std::string_view header);

// What one cell asks: nothing (empty), the property's removal, or its value.
struct CsvCellRequest {
    enum class What { Leave, Remove, Set };
    What what = What::Leave;
    std::vector<std::string> items; // one item for a single value
};
CsvCellRequest ReadCsvCell(std::string_view cell, bool list);

// The edits a cell makes of the packet's property: none when the cell is empty or already what
// the packet holds.
std::vector<PropertyEdit> CsvCellEdits(const CsvColumn& column, std::string_view cell, const SXMPMeta& packet);

// The sheet `read --csv` prints: a header, then one row per file in the order given.
// Columns: SourceFile, Warning when a file warned, then every property in the order the files
// first hold them.
class CsvSheet {
public:
    void AddRow(std::string sourceFile, std::vector<std::string> warnings,
                std::vector<std::pair<std::string, CsvValue>> values);
    bool Empty() const { return rows_.empty(); }
    std::string Text() const;

private:
    struct Row {
        std::string sourceFile;
        std::vector<std::string> warnings;
        std::map<std::string, CsvValue> values;
    };
    std::vector<Row> rows_;
    std::vector<std::string> order_;     // properties, first holder first
    std::map<std::string, bool> arrays_; // property -> some file holds it as an array
};

} // namespace mxfxmp::host
