// RFC 4180 records, read and written.

#include "host/CsvTable.hpp"

#include "sdk/xmp/core/XMPText.hpp"

namespace mxfxmp::host {

namespace {

// Turns sheet text into records and fields back into text. ParseCsv drops a byte-order mark,
// checks the encoding of the whole sheet, lets SeparatorOf pick the separator, then scans forward
// once with a shared position and line counter. The first fault ends the scan and is returned
// beside the records completed before it. Writing goes through CsvLine, which has CsvField quote
// each field and joins them with commas whatever separator a sheet was read with.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The separator of a sheet: a comma, unless its first record (outside quotes) holds none and a
// semicolon or a tab instead.
char SeparatorOf(std::string_view text)
{
    // A doubled quote flips this twice and so changes nothing. In `"a,b";c` the comma is skipped
    // as quoted and the semicolon is chosen.
    bool quoted = false;
    bool semicolon = false, tab = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == ',')
            return ',';
        else if (c == ';')
            semicolon = true;
        else if (c == '\t')
            tab = true;
        else if (c == '\n' || c == '\r')
            break;
    }
    // A semicolon wins over a tab when the record holds both; with neither, as in a sheet of one
    // column, the comma stands.
    return semicolon ? ';' : tab ? '\t' : ',';
}

std::size_t LineOf(std::string_view text, std::size_t offset, std::size_t firstLine, std::size_t from)
{
    std::size_t line = firstLine;
    for (std::size_t i = from; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

} // namespace

CsvParse ParseCsv(std::string_view text)
{
    CsvParse result;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    if (const std::size_t bad = xmp_core::findInvalidUtf8(text); bad != std::string_view::npos) {
        // Field 0 means no particular field, since real ones count from 1. No record has been read
        // yet, so `records` is empty here.
        result.error = CsvError{LineOf(text, bad, 1, 0), 0,
                                "the sheet is not UTF-8 text (byte " + std::to_string(bad) +
                                    "); save it as CSV in UTF-8"};
        return result;
    }
    const char separator = SeparatorOf(text);
    std::size_t line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto atLineEnd = [&](std::size_t at) { return at < n && (text[at] == '\n' || text[at] == '\r'); };
    // Needs `i` to stand on a line break; CR LF is passed as one.
    auto skipLineEnd = [&]() {
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        ++i;
        ++line;
    };
    while (i < n) {
        if (atLineEnd(i)) { // an empty line is no record
            skipLineEnd();
            continue;
        }
        CsvRecord record;
        record.line = line;
        for (;;) {
            std::string field;
            if (i < n && text[i] == '"') {
                // Kept because `line` moves on with each quoted line break, and an unclosed quote
                // is reported where it opened.
                const std::size_t openLine = line;
                ++i;
                for (;;) {
                    if (i >= n) {
                        result.error = CsvError{openLine, record.fields.size() + 1,
                                                "a quoted field is not closed before the end of the sheet"};
                        return result;
                    }
                    if (text[i] == '"') {
                        // Must be tested before the closing quote: `"a""b"` reads as a"b.
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // The break stays in the field as written; only the count treats CR LF as one,
                    // as LineOf does.
                    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= n || text[i + 1] != '\n')))
                        ++line;
                    field += text[i++];
                }
                if (i < n && text[i] != separator && !atLineEnd(i)) {
                    result.error = CsvError{line, record.fields.size() + 1,
                                            "text after the closing quote of a field (a quote inside a quoted "
                                            "field is written twice)"};
                    return result;
                }
            } else {
                // A quote inside an unquoted field is taken as it is, as spreadsheet programs do.
                while (i < n && text[i] != separator && !atLineEnd(i))
                    field += text[i++];
            }
            record.fields.push_back(std::move(field));
            // After a separator another field always follows, even at the end of the text: `a,`
            // gives "a" and an empty field.
            if (i < n && text[i] == separator) {
                ++i;
                continue;
            }
            break;
        }
        result.records.push_back(std::move(record));
        // The field loop stops at a line break or at the end of the text, so a last record without
        // a line end is still kept.
        if (i < n)
            skipLineEnd();
    }
    return result;
}

// Example: `a"b` becomes `"a""b"`, while an empty field stays empty and unquoted.
std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// No fields, or one empty field, give a bare CR LF, which ParseCsv skips as an empty line.
std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += CsvField(fields[i]);
    }
    return line + "\r\n";
}

} // namespace mxfxmp::host
