#pragma once
// Comma-separated values as RFC 4180 writes them and spreadsheet programs export them: records
// end with CR LF (LF or CR alone are read too), a field is quoted when it holds the separator, a
// quote or a line break, and a quote inside a quoted field is doubled. Reading also takes a
// UTF-8 byte-order mark at the start and, for sheets saved where the comma is the decimal mark,
// a semicolon or a tab as the separator, told from the first record.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::host {

struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0; // where the record starts, from 1 (a quoted line break spans lines)
};

struct CsvError {
    std::size_t line = 0;
    std::size_t field = 0; // from 1
    std::string why;
};

struct CsvParse {
    std::vector<CsvRecord> records; // empty lines give none
    std::optional<CsvError> error;  // set: `records` holds those before the fault
};

// The records of a whole sheet. Refused: text after a closing quote, a quote left open at the
// end, bytes that are not UTF-8.
CsvParse ParseCsv(std::string_view text);

// One field as a record holds it: quoted when it must be.
std::string CsvField(std::string_view text);

// A record: its fields joined with commas, ended by CR LF.
std::string CsvLine(const std::vector<std::string>& fields);

} // namespace mxfxmp::host
