#pragma once
// A sheet for `set --csv`: its columns checked against the property names, its rows tied to the
// files they name (relative to the sheet's folder), every cell's value checked by its kind, all
// before any file is opened.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/PacketCsv.hpp"
#include "host/PacketEdits.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

struct SheetRow {
    std::size_t line = 0; // where its record starts in the sheet
    std::filesystem::path file;
    std::string shown;               // the file as messages name it
    std::vector<std::string> cells;  // one per column of the sheet (empty where the record ends early)
};

struct Sheet {
    std::string shown;                         // the sheet as messages name it
    std::vector<std::optional<CsvColumn>> columns; // per field of the header; nothing: left out
    std::vector<SheetRow> rows;
    std::vector<std::string> notes; // columns left out, and why
};

// Reads and checks the sheet at `path` ("-": stdin). Raises HostError (a usage error: nothing has
// been opened) naming the sheet, the line and the column at fault.
Sheet LoadSheet(const std::string& path);

// The edits one row makes of a file's packet: the cells that ask for something the packet does
// not already hold. Raises HostError naming the column.
std::vector<PropertyEdit> RowEdits(const Sheet& sheet, const SheetRow& row, const SXMPMeta& packet);

} // namespace mxfxmp::host
