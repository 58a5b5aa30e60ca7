// Packet properties as sheet cells and back.

#include "host/PacketCsv.hpp"

#include <set>

#include "host/CsvTable.hpp"
#include "host/HostError.hpp"
#include "host/PacketNamespaces.hpp"
#include "host/PropertyNames.hpp"

namespace mxfxmp::host {

namespace {

// Turns packet properties into sheet cells and sheet cells into edits. Going out, PacketCsvValues
// collects the top-level values, and CsvSheet gathers them by row and writes them through CsvCell.
// Coming in, ParseCsvColumnHeader gives the property and whether it is a list, and CsvCellEdits
// reads the cell and compares it with the packet before it returns edits. The two directions have
// to agree on the escapes: separator and backslash inside list items, and the delete marker for a
// whole cell.
constexpr char kItemSeparator = '|';
constexpr char kEscape = '\\';
constexpr std::string_view kListSuffix = "[]";

// A backslash run followed by the delete marker: a value that would read as the marker, or as
// one with fewer backslashes, gets one more in front.
bool LooksLikeEscapedMarker(std::string_view text, std::size_t minBackslashes)
{
    // The length test comes first because the subtraction in the next condition would wrap for a
    // text shorter than the marker.
    if (text.size() < kCsvDeleteMarker.size() + minBackslashes ||
        text.substr(text.size() - kCsvDeleteMarker.size()) != kCsvDeleteMarker)
        return false;
    // An empty run passes too, so with a minimum of 0 the bare marker matches, as writing needs.
    // Reading asks for at least 1 and so matches only a marker that carries a backslash.
    const std::string_view run = text.substr(0, text.size() - kCsvDeleteMarker.size());
    return run.find_first_not_of(kEscape) == std::string_view::npos;
}

std::string EscapedItem(std::string_view item)
{
    std::string out;
    for (const char c : item) {
        if (c == kItemSeparator || c == kEscape)
            out += kEscape;
        out += c;
    }
    return out;
}

std::vector<std::string> SplitItems(std::string_view cell)
{
    // Starting with one item means that an empty text gives one empty item and that a trailing
    // separator gives an empty last item.
    std::vector<std::string> items(1);
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        // Only a separator or another backslash can be escaped. The cell a\|b|c splits into a|b
        // and c.
        if (c == kEscape && i + 1 < cell.size() && (cell[i + 1] == kItemSeparator || cell[i + 1] == kEscape)) {
            items.back() += cell[++i];
        } else if (c == kItemSeparator) {
            items.emplace_back();
        } else {
            items.back() += c; // a lone backslash is a backslash
        }
    }
    return items;
}

// The value of one top-level property, when it has a column: a simple value, or an array of
// simple items without languages.
std::optional<CsvValue> ValueOf(const SXMPMeta& packet, const std::string& ns, const std::string& name)
{
    std::string text;
    XMP_OptionBits options = 0;
    if (!packet.ReadText(ns.c_str(), name.c_str(), &text, &options))
        return std::nullopt;
    if (options & kXMP_PropValueIsStruct)
        return std::nullopt;
    if (!(options & kXMP_PropValueIsArray))
        return CsvValue{false, {text}};
    if (options & kXMP_PropArrayIsAltText)
        return std::nullopt;
    CsvValue value{true, {}};
    const XMP_Index count = packet.ArrayItemCount(ns.c_str(), name.c_str());
    // XMP array items are numbered from 1.
    for (XMP_Index i = 1; i <= count; ++i) {
        std::string item;
        XMP_OptionBits itemOptions = 0;
        packet.ReadArrayItem(ns.c_str(), name.c_str(), i, &item, &itemOptions);
        // One structured or qualified item rules out the whole property, since a cell could not
        // carry the item's fields or qualifiers.
        if (itemOptions & (kXMP_PropCompositeMask | kXMP_PropHasQualifiers))
            return std::nullopt;
        value.items.push_back(std::move(item));
    }
    return value;
}

} // namespace

std::vector<std::pair<std::string, CsvValue>> PacketCsvValues(const SXMPMeta& packet)
{
    std::vector<std::pair<std::string, CsvValue>> values;
    std::set<std::string> seen;
    packet.ListProperties([&](const char* ns, const char* rawPath, const char*, XMP_OptionBits) {
        const std::string_view path = rawPath != nullptr ? rawPath : "";
        const std::string top(path.substr(0, path.find_first_of("[/")));
        // A path into an array or structure has been cut to its top-level name, so many visited
        // nodes can lead to the same property. The set lets it be read once, and a property that
        // has no cell form is not tried again.
        if (top.empty() || top.find(':') == std::string::npos || !seen.insert(top).second)
            return;
        if (auto value = ValueOf(packet, ns != nullptr ? ns : "", top))
            values.emplace_back(top, std::move(*value));
    });
    return values;
}

// Items are escaped only in list form; a single value is written as it stands. An empty value and
// an empty list both give an empty cell.
std::string CsvCell(const CsvValue& value, bool list)
{
    std::string cell;
    if (list) {
        for (std::size_t i = 0; i < value.items.size(); ++i)
            cell += (i > 0 ? std::string(1, kItemSeparator) : std::string()) + EscapedItem(value.items[i]);
    } else if (!value.items.empty()) {
        cell = value.items.front();
    }
    // The marker's escape goes on last, over the finished cell, and ReadCsvCell takes it off
    // before it splits items. Swapping the order on one side would break the round trip.
    if (LooksLikeEscapedMarker(cell, 0))
        cell.insert(cell.begin(), kEscape);
    return cell;
}

// The suffix marks lists that the mapping does not know as such. For a mapped list the plain name
// is enough, because ParseCsvColumnHeader asks IsMappedListProperty again.
std::string CsvColumnHeader(const std::string& name, bool list)
{
    return list && !IsMappedListProperty(name) ? name + std::string(kListSuffix) : name;
}

std::optional<CsvColumn> ParseCsvColumnHeader(std::string_view header)
{
    CsvColumn column;
    // The strict comparison keeps a header of nothing but the suffix from becoming an empty name.
    if (header.size() > kListSuffix.size() && header.substr(header.size() - kListSuffix.size()) == kListSuffix) {
        column.list = true;
        header.remove_suffix(kListSuffix.size());
    }
    // A field of a structure (a broadcaster's document's element) is a path of PREFIX:NAME steps.
    const std::size_t colon = header.find(':');
    // The first colon needs text on both sides, and no step of a path may be empty. Brackets are
    // refused as well, so an item such as x:List[2] cannot be a column.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == header.size() ||
        header.find_first_of("[]?= \t") != std::string_view::npos || header.front() == '/' || header.back() == '/' ||
        header.find("//") != std::string_view::npos)
        return std::nullopt;
    column.property = std::string(header);
    column.list = column.list || IsMappedListProperty(column.property);
    return column;
}

CsvCellRequest ReadCsvCell(std::string_view cell, bool list)
{
    CsvCellRequest request;
    // An empty cell is not a request to set an empty value; the request goes back untouched.
    if (cell.empty())
        return request;
    if (cell == kCsvDeleteMarker) {
        request.what = CsvCellRequest::What::Remove;
        return request;
    }
    std::string text(cell);
    // The bare marker was handled above, so this is an escaped one. Exactly one backslash comes
    // off: a marker behind two of them is read as the marker behind one.
    if (LooksLikeEscapedMarker(text, 1))
        text.erase(text.begin());
    request.what = CsvCellRequest::What::Set;
    request.items = list ? SplitItems(text) : std::vector<std::string>{text};
    return request;
}

std::vector<PropertyEdit> CsvCellEdits(const CsvColumn& column, std::string_view cell, const SXMPMeta& packet)
{
    const CsvCellRequest request = ReadCsvCell(cell, column.list);
    if (request.what == CsvCellRequest::What::Leave)
        return {};
    const std::string ns = PacketNamespaces(packet).Of(column.property);
    std::string held;
    XMP_OptionBits options = 0;
    const bool present = packet.ReadText(ns.c_str(), column.property.c_str(), &held, &options);
    if (request.what == CsvCellRequest::What::Remove) {
        // Removing what the packet does not hold is no change, so it yields no edit.
        if (!present)
            return {};
        return {PropertyEdit{PropertyEdit::Kind::Remove, column.property, {}}};
    }
    if (present) {
        const auto current = ValueOf(packet, ns, column.property);
        if (!current)
            throw HostError(column.property, "is a structure or a language alternative in this file's packet; a "
                                             "sheet does not change it");
        // The held value is written as a cell of the same column and compared as text. A list
        // holding a and b matches the cell a|b and gives no edits, so saving a sheet unaltered
        // changes nothing.
        if (CsvCell(*current, column.list) == cell)
            return {};
    }
    std::vector<PropertyEdit> edits;
    if (!column.list) {
        edits.push_back(PropertyEdit{PropertyEdit::Kind::Set, column.property, request.items.front()});
        return edits;
    }
    // Each item becomes its own edit, in the order of the cell.
    for (const std::string& item : request.items)
        edits.push_back(PropertyEdit{PropertyEdit::Kind::AppendItem, column.property, item});
    return edits;
}

// Columns keep the order in which their names were first added. A column counts as a list once any
// row holds an array for it, so the form of earlier rows is settled only when Text runs.
void CsvSheet::AddRow(std::string sourceFile, std::vector<std::string> warnings,
                      std::vector<std::pair<std::string, CsvValue>> values)
{
    Row row{std::move(sourceFile), std::move(warnings), {}};
    for (auto& [name, value] : values) {
        const auto [at, added] = arrays_.emplace(name, value.array);
        if (added)
            order_.push_back(name);
        else
            at->second = at->second || value.array;
        row.values.emplace(name, std::move(value));
    }
    rows_.push_back(std::move(row));
}

std::string CsvSheet::Text() const
{
    // The Warning column appears only if some row has a warning; then each row gets a cell for it,
    // blank or not, to stay aligned with the header.
    bool warned = false;
    for (const Row& row : rows_)
        warned = warned || !row.warnings.empty();
    std::vector<std::string> header{"SourceFile"};
    if (warned)
        header.push_back("Warning");
    for (const std::string& name : order_)
        header.push_back(CsvColumnHeader(name, arrays_.at(name) || IsMappedListProperty(name)));
    std::string text = CsvLine(header);
    for (const Row& row : rows_) {
        std::vector<std::string> cells{row.sourceFile};
        if (warned) {
            std::string warning;
            for (const std::string& w : row.warnings)
                warning += (warning.empty() ? "" : "; ") + w;
            cells.push_back(warning);
        }
        // Cells follow the same order as the header, and a row without the property gets an empty
        // cell. The list form is chosen per column, so a single value holding a separator is
        // escaped when another row has an array there.
        for (const std::string& name : order_) {
            const auto value = row.values.find(name);
            cells.push_back(value == row.values.end()
                                ? std::string()
                                : CsvCell(value->second, arrays_.at(name) || IsMappedListProperty(name)));
        }
        text += CsvLine(cells);
    }
    return text;
}

} // namespace mxfxmp::host
