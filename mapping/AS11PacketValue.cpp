/*
 * Turns one packet property into a request to keep, remove or set an AS-11 item. ReadPacketRequest
 * reads the property's text and form, settles the absent, composite and empty cases, then parses
 * the rest by the entry's kind into a typed MXF value. Each refusal goes through RefuseValue,
 * which throws, so a returned Set request holds a value that fits its type.
 * ReadActiveFormatRequest takes the same path with an entry of its own. DropAS11Removals is the
 * later step: it deletes empty properties from the packet, and with them the request to remove, so
 * it must run after the requests have been read.
 */
#include "mapping/AS11PacketValue.hpp"

#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "mapping/AS11TextForms.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <algorithm>
#include <limits>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;

namespace {

using What = AS11PacketRequest::What;

// Counted in bytes of UTF-8, not in characters.
constexpr std::size_t kShownLimit = 60;

AS11PacketRequest Set(Types::Value value, std::string shown)
{
    AS11PacketRequest request;
    request.what = What::Set;
    request.value = std::move(value);
    request.shown = std::move(shown);
    return request;
}

// Runs one typed read of the XMP core; its refusal of the text becomes ours, naming the property.
template <class Read>
auto Typed(const char* path, const std::string& text, std::string_view expected, Read&& read)
{
    // Only XMP_Error is turned into a refusal; other exceptions pass through unchanged.
    // RefuseValue does not return, so the catch branch needs no value.
    try {
        return read();
    } catch (const XMP_Error&) {
        RefuseValue(path, text, "not " + std::string(expected));
    }
}

Types::Value TextValue(const char* path, const std::string& utf8)
{
    std::u16string units = MXF::SDK::Utils::Utf8ToUtf16(utf8);
    // The limit counts UTF-16 units, so a character outside the basic plane counts as two. At the
    // limit, 32766 units and a terminator take 65534 bytes, which still fits the 65535 a local set
    // item can hold.
    if (units.size() > kAS11MaxTextUnits)
        RefuseValue(path, utf8,
                    "a text of " + std::to_string(units.size()) + " UTF-16 units; an item holds at most " +
                        std::to_string(kAS11MaxTextUnits));
    return Types::UTF16String(std::move(units));
}

std::int64_t WholeNumber(const SXMPMeta& packet, const AS11PropertyEntry& entry, const std::string& text,
                         std::int64_t min, std::int64_t max, std::string_view typeName)
{
    const XMP_Int64 number = Typed(entry.propertyPath, text, "a whole number", [&] {
        XMP_Int64 n = 0;
        packet.ReadInt64(entry.namespaceURI, entry.propertyPath, &n);
        return n;
    });
    // Callers cast the result to the item's width, so the range has to be checked here: 256 for a
    // UInt8 would otherwise wrap to 0. For a Position the bounds are those of the 64-bit type
    // itself, and only the parse can refuse.
    if (number < min || number > max)
        RefuseValue(entry.propertyPath, text,
                    "out of range for a " + std::string(typeName) + " item (" + std::to_string(min) + "-" +
                        std::to_string(max) + ")");
    return number;
}

XMPDateValue DateOf(const SXMPMeta& packet, const AS11PropertyEntry& entry, const std::string& text,
                    std::string_view expected)
{
    return Typed(entry.propertyPath, text, expected, [&] {
        XMPDateValue date;
        packet.ReadDate(entry.namespaceURI, entry.propertyPath, &date);
        return date;
    });
}

// A timestamp keeps the year in 16 signed bits and every other field in a byte. A date the
// packet gives without month or day is taken as the first of the year or month.
Types::Value TimestampOf(const char* path, const std::string& text, const XMPDateValue& date)
{
    // Checked before the narrowing below, as a year above 32767 would change its value in 16
    // signed bits.
    if (!date.hasDate || date.year < 1 || date.year > std::numeric_limits<std::int16_t>::max())
        RefuseValue(path, text, "not a date between the years 1 and 32767");
    // A year or a month alone is not a day: taking it as the first would store a date nobody gave.
    if (date.month <= 0 || date.day <= 0)
        RefuseValue(path, text, "not a whole date such as 2015-06-30 (year, month and day)");
    Types::Timestamp t;
    t.year = static_cast<std::int16_t>(date.year);
    t.month = static_cast<std::uint8_t>(date.month);
    t.day = static_cast<std::uint8_t>(date.day);
    // Without a time, the hour, minute and second keep the defaults of Timestamp; the caller
    // records the difference in dateHasTime.
    if (date.hasTime) {
        t.hour = static_cast<std::uint8_t>(date.hour);
        t.minute = static_cast<std::uint8_t>(date.minute);
        t.second = static_cast<std::uint8_t>(date.second);
    }
    return t;
}

// The result is a view into the caller's text, which must outlive it. A text of white space alone
// comes back empty.
std::string_view Trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string ItemsShown(const std::vector<std::optional<std::string>>& items)
{
    std::string shown = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        shown += (i ? ", \"" : "\"") + items[i].value_or("") + "\"";
    return shown + "]";
}

// Builds one item text from the packet's array. The size limit applies to the joined text, so many
// short items can be refused together although each would fit alone.
AS11PacketRequest ReadList(const SXMPMeta& packet, const AS11PropertyEntry& entry)
{
    const XMP_Index count = packet.ArrayItemCount(entry.namespaceURI, entry.propertyPath);
    std::vector<std::optional<std::string>> items;
    // XMP array items are numbered from 1, so the loop runs up to and including the count.
    for (XMP_Index i = 1; i <= count; ++i) {
        std::string item;
        XMP_OptionBits options = 0;
        packet.ReadArrayItem(entry.namespaceURI, entry.propertyPath, i, &item, &options);
        if (options & kXMP_PropCompositeMask)
            RefuseValue(entry.propertyPath, "item " + std::to_string(i), "a list item must be a text");
        items.emplace_back(std::move(item));
    }
    const std::string joined = JoinTextList(items);
    // No items, or only one empty one: the item's text would be empty, which is no list at all.
    if (joined.empty()) {
        AS11PacketRequest removal;
        removal.what = What::Remove;
        removal.shown = "[]";
        return removal;
    }
    // Messages show the separate items, not the joined text that is stored.
    std::string shown = ItemsShown(items);
    return Set(TextValue(entry.propertyPath, joined), std::move(shown));
}

} // namespace

void RefuseValue(std::string_view property, std::string_view shownValue, std::string_view why)
{
    throw XMP_Error(kXMPErr_BadValue,
                    std::string(property) + ": " + ShowValue(shownValue) + ": " + std::string(why));
}

std::string ShowValue(std::string_view text)
{
    if (text.size() <= kShownLimit)
        return "\"" + std::string(text) + "\"";
    // Cut on a UTF-8 lead byte so the message stays valid text.
    std::size_t cut = kShownLimit;
    // The text is longer than the limit here, so text[cut] exists. When a two-byte character
    // occupies bytes 59 and 60, the cut moves back from 60 to 59 and the character is left out
    // whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + std::string(text.substr(0, cut)) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

AS11PacketRequest ReadPacketRequest(const SXMPMeta& packet, const AS11PropertyEntry& entry)
{
    const char* ns = entry.namespaceURI;
    const char* path = entry.propertyPath;
    std::string text;
    XMP_OptionBits options = 0;
    // An absent property returns the default request, which is Keep.
    if (!packet.ReadText(ns, path, &text, &options))
        return {};

    // Structures and arrays are handled before the empty test, so that one without a text of its
    // own is not mistaken for a removal.
    if (options & kXMP_PropValueIsStruct)
        RefuseValue(path, "(structure)", "expected a " + std::string(AS11ValueKindName(entry.kind)) + " value");
    if (options & kXMP_PropValueIsArray) {
        if (entry.kind == AS11ValueKind::TextList)
            return ReadList(packet, entry);
        RefuseValue(path, "(array)", "expected a single " + std::string(AS11ValueKindName(entry.kind)) + " value");
    }
    if (text.empty()) {
        AS11PacketRequest removal;
        removal.what = What::Remove;
        removal.shown = "";
        return removal;
    }

    switch (entry.kind) {
    case AS11ValueKind::Text:
    case AS11ValueKind::Language:
    case AS11ValueKind::AudioLanguage:
    // A list given as one plain text is a list of that one item.
    case AS11ValueKind::TextList:
        // Only the length is checked for these kinds; a language code is not compared with any
        // list here.
        return Set(TextValue(path, text), text);
    case AS11ValueKind::Boolean: {
        const bool flag = Typed(path, text, "a Boolean (True or False)", [&] {
            bool b = false;
            packet.ReadBool(ns, path, &b);
            return b;
        });
        return Set(Types::Boolean(flag), text);
    }
    case AS11ValueKind::UInt8:
        return Set(Types::UInt8(static_cast<std::uint8_t>(WholeNumber(packet, entry, text, 0, 0xFF, "UInt8"))), text);
    case AS11ValueKind::UInt16:
        return Set(Types::UInt16(static_cast<std::uint16_t>(WholeNumber(packet, entry, text, 0, 0xFFFF, "UInt16"))),
                   text);
    case AS11ValueKind::Position:
        return Set(Types::Position(WholeNumber(packet, entry, text, std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max(), "Position")),
                   text);
    case AS11ValueKind::Rational: {
        const auto ratio = ScanRational(text);
        if (!ratio)
            RefuseValue(path, text, "not a ratio such as 16:9 or 16/9 (two 32-bit numbers)");
        return Set(Types::Rational(ratio->numerator, ratio->denominator), text);
    }
    case AS11ValueKind::Version: {
        const auto version = ScanVersion(text);
        if (!version)
            RefuseValue(path, text, "not a version such as 1.1 (two numbers 0-255)");
        return Set(Types::VersionType(version->major, version->minor), text);
    }
    case AS11ValueKind::Date: {
        const XMPDateValue date = DateOf(packet, entry, text, "a date such as 2015-06-30");
        AS11PacketRequest request = Set(TimestampOf(path, text, date), text);
        // HoldsSameValue needs this flag to choose between comparing the whole timestamp and the
        // date alone.
        request.dateHasTime = date.hasTime != 0;
        return request;
    }
    case AS11ValueKind::Year: {
        // Four digits and nothing else: a date's year alone would drop its month and day.
        const std::string_view digits = Trimmed(text);
        // White space around the digits is accepted, but "02015" and "2015-06" are refused.
        if (digits.size() != 4 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            RefuseValue(path, text, "not a four-digit year such as 2015");
        // Four digits give at most 9999, so neither stoi nor the 16-bit cast can overflow.
        return Set(Types::UInt16(static_cast<std::uint16_t>(std::stoi(std::string(digits)))), text);
    }
    }
    // Every case above returns or throws, so this is reached only by a kind the switch does not
    // list.
    RefuseValue(path, text, "a value of an unknown kind");
}

namespace {

// The active format code is not in the property map, so it has its own entry. The label stays
// empty because the functions here use only the kind, namespace and path.
constexpr AS11PropertyEntry kAFDEntry{AS11ValueKind::UInt8, {}, kAS11StructuralNS, kAFDPropertyPath, false};

// Tells whether a property is present but empty: an empty plain text, an array without items, or
// an array whose one item is an empty plain text. An absent property is not a removal, and neither
// is a structure.
bool IsRemoval(const SXMPMeta& packet, const AS11PropertyEntry& entry)
{
    std::string text;
    XMP_OptionBits options = 0;
    if (!packet.ReadText(entry.namespaceURI, entry.propertyPath, &text, &options))
        return false;
    if (options & kXMP_PropValueIsArray) {
        const XMP_Index count = packet.ArrayItemCount(entry.namespaceURI, entry.propertyPath);
        std::string item;
        XMP_OptionBits itemOptions = 0;
        return count == 0 || (count == 1 && packet.ReadArrayItem(entry.namespaceURI, entry.propertyPath, 1, &item,
                                                                 &itemOptions) &&
                              !(itemOptions & kXMP_PropCompositeMask) && item.empty());
    }
    return !(options & kXMP_PropCompositeMask) && text.empty();
}

} // namespace

AS11PacketRequest ReadActiveFormatRequest(const SXMPMeta& packet)
{
    return ReadPacketRequest(packet, kAFDEntry);
}

void DropAS11Removals(SXMPMeta& packet)
{
    const AS11PropertyMap& map = GetAS11PropertyMap();
    // The braced list needs elements of one type, so the single entry is wrapped in a span. The
    // loop walks the fixed tables, not the packet's properties, so removing one does not disturb
    // it.
    for (const auto entries : {map.core, map.ukdpp, std::span<const AS11PropertyEntry>(&kAFDEntry, 1)}) {
        for (const AS11PropertyEntry& entry : entries) {
            if (IsRemoval(packet, entry))
                packet.RemoveProperty(entry.namespaceURI, entry.propertyPath);
        }
    }
}

} // namespace XMP_PLUGIN
