/*
 * Turns an item's value into a number, a display line or a value for scripts, and checks UTF-8
 * text. IntegerValue and TextValue extract the raw content; DisplayValue and PlainValueOf try one
 * type after another on top of them. The DisplayValue for items adds what the rule and the clock
 * from ClockOf tell, and falls back to the one for bare values. Utf8SequenceLength is the shared
 * step by which ValidUtf8 repairs and IsValidUtf8 tests a text.
 */
#include "check/ItemValues.hpp"

#include "check/Utf16Text.hpp"
#include "mapping/AS11ItemRules.hpp"

#include <cstdio>

namespace mxfxmp::check {

namespace {

namespace Types = MXF::SDK::Types;
using XMP_PLUGIN::AS11Framework;

// The whole timestamp, as the file holds it (and independent readers give it).
std::string FormatTimestamp(const Types::Timestamp& t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u", static_cast<int>(t.year), t.month, t.day, t.hour,
                  t.minute, t.second);
    std::string out = text;
    // The field counts units of 4 ms: 125 gives ".500". Zero adds no fraction.
    if (t.quarterMilliseconds != 0) {
        std::snprintf(text, sizeof text, ".%03u", static_cast<unsigned>(t.quarterMilliseconds) * 4);
        out += text;
    }
    return out;
}

// For people: the date alone when the time is midnight, as `read` shows a completion date; the
// time too when the file gives one, so the report hides nothing the file holds.
std::string ShownTimestamp(const Types::Timestamp& t)
{
    // At exact midnight the text is cut before the 'T': "2019-11-28T00:00:00" becomes
    // "2019-11-28".
    const std::string whole = FormatTimestamp(t);
    return t.hour == 0 && t.minute == 0 && t.second == 0 && t.quarterMilliseconds == 0 ? whole.substr(0, whole.find('T'))
                                                                                        : whole;
}

bool IsTimelinePosition(const XMP_PLUGIN::AS11ItemRule& rule)
{
    return rule.itemName == "LineUpStart" || rule.itemName == "IdentClockStart";
}

// A length counts from zero, so DisplayValue formats it without the start timecode that a position
// needs.
bool IsDuration(const XMP_PLUGIN::AS11ItemRule& rule) { return rule.itemName == "TotalProgrammeDuration"; }

} // namespace

std::string ItemName(const XMP_PLUGIN::AS11ItemRule& rule)
{
    std::string framework;
    switch (rule.framework) {
    case AS11Framework::Core: framework = "Core"; break;
    case AS11Framework::Segmentation: framework = "Segmentation"; break;
    case AS11Framework::UKDPP: framework = "UKDPP"; break;
    case AS11Framework::PictureDescriptor: framework = "Picture"; break;
    }
    return framework + " " + std::string(rule.itemName);
}

std::optional<std::int64_t> IntegerValue(const Value& value)
{
    return std::visit(
        [](const auto& v) -> std::optional<std::int64_t> {
            using T = std::decay_t<decltype(v)>;
            // Types are told apart at compile time. Whatever declares a rep_type is taken as a
            // number, so a new type of that kind works here unchanged; text, which is no number,
            // ends in the last branch with nothing.
            if constexpr (std::is_same_v<T, Types::Boolean>)
                return v.value() ? 1 : 0;
            else if constexpr (std::is_same_v<T, Types::UInt64>)
                return static_cast<std::int64_t>(v.value());
            else if constexpr (requires { typename T::rep_type; })
                return static_cast<std::int64_t>(v.value());
            else
                return std::nullopt;
        },
        value.variant());
}

const std::u16string* TextValue(const Value& value)
{
    // The result points into the given value, so it must not be used after that value is gone;
    // null means another type.
    const auto* text = value.getIf<Types::UTF16String>();
    return text ? &text->value() : nullptr;
}

TimelineClock ClockOf(const TimelineFacts& timeline)
{
    TimelineClock clock;
    clock.start = timeline.startTimecode;
    clock.base.framesPerSecond = timeline.timecodeBase;
    clock.base.dropFrame = timeline.dropFrame;
    // Without a timecode base, the edit rate is rounded up to whole frames: 30000/1001 gives 31000
    // / 1001 = 30, and 25/1 gives 25. With no usable rate the base stays 0, which DisplayValue
    // takes as unknown for durations. The checks on sign also keep the division from a zero
    // denominator.
    if (clock.base.framesPerSecond == 0 && timeline.editRate && timeline.editRate->denominator > 0 &&
        timeline.editRate->numerator > 0)
        clock.base.framesPerSecond = static_cast<std::uint16_t>(
            (timeline.editRate->numerator + timeline.editRate->denominator - 1) / timeline.editRate->denominator);
    return clock;
}

std::string FormatRational(const Rational& r) { return std::to_string(r.numerator) + "/" + std::to_string(r.denominator); }

std::string FormatVersion(const VersionType& v) { return std::to_string(v.major) + "." + std::to_string(v.minor); }

std::string DisplayValue(const Value& value)
{
    if (const auto* text = TextValue(value))
        return Utf16ToDisplayUtf8(*text);
    // Boolean has to come before IntegerValue, which would turn it into 1 or 0.
    if (const auto* b = value.getIf<Types::Boolean>())
        return b->value() ? "true" : "false";
    if (const auto* r = value.getIf<Types::Rational>())
        return FormatRational(*r);
    if (const auto* v = value.getIf<Types::VersionType>())
        return FormatVersion(*v);
    if (const auto* t = value.getIf<Types::Timestamp>())
        return ShownTimestamp(*t);
    if (const auto n = IntegerValue(value))
        return std::to_string(*n);
    return "(value)";
}

std::string DisplayValue(const ItemFacts& item, const TimelineClock& clock)
{
    if (!item.present)
        return "(absent)";
    if (!item.value)
        return "(undecodable: " + item.error + ")";
    // Reached after the tests for absent and undecodable items; the rule is dereferenced
    // unchecked, so an item with a value must carry one.
    const XMP_PLUGIN::AS11ItemRule& rule = *item.rule;
    const auto n = IntegerValue(*item.value);
    // Named values take precedence over the timecode and hex forms below. A number without a name
    // stays visible, as in "9 (no such value)".
    if (n && !rule.namedValues.empty()) {
        const std::string_view name = XMP_PLUGIN::AS11ValueName(rule, *n);
        return name.empty() ? std::to_string(*n) + " (no such value)" : std::string(name) + " (" + std::to_string(*n) + ")";
    }
    if (n && IsTimelinePosition(rule) && clock.start)
        return FormatTimecodeAt(*clock.start, *n, clock.base) + " (frame " + std::to_string(*n) + ")";
    // A base of 0 is kept from FormatTimecode; the duration then falls through to a plain number.
    if (n && IsDuration(rule) && clock.base.framesPerSecond != 0)
        return FormatTimecode(*n, clock.base) + " (" + std::to_string(*n) + " frames)";
    // The mask holds the number to two hex digits, so 4 reads "0x04" and the text fits the buffer.
    if (rule.framework == AS11Framework::PictureDescriptor && n) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(*n & 0xff));
        return hex;
    }
    return DisplayValue(*item.value);
}

PlainValue PlainValueOf(const Value& value)
{
    if (const auto* text = TextValue(value))
        return Utf16ToDisplayUtf8(*text);
    if (const auto* b = value.getIf<Types::Boolean>())
        return b->value();
    // Scripts get the full timestamp even at midnight, where DisplayValue shortens it to the date,
    // so the form does not vary with the time.
    if (const auto* t = value.getIf<Types::Timestamp>())
        return FormatTimestamp(*t);
    if (value.getIf<Types::Rational>() || value.getIf<Types::VersionType>())
        return DisplayValue(value);
    if (const auto n = IntegerValue(value))
        return *n;
    // An empty variant tells the caller that the type has no plain form, where DisplayValue writes
    // "(value)".
    return std::monostate{};
}

std::string OneLine(std::string_view text)
{
    // Bytes from 0x80 up are copied, so UTF-8 stays intact. A backslash in the text is not
    // doubled, so the result is for reading and cannot be turned back reliably.
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (b < 0x20 || b == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// The length of the UTF-8 sequence at `at`, or 0 when the bytes there are none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, char32_t& cp)
{
    // The caller must keep `at` below the text's size, since the lead byte is read before any
    // length check.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = b(0);
    // This takes C0 and F5 as leads too; the range test at the end refuses them, as C0 80 gives 0,
    // below 0x80, and F5 gives at least 0x140000.
    std::size_t n = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : (lead & 0xf8) == 0xf0 ? 4 : 0;
    if (n == 0 || at + n > text.size())
        return 0;
    cp = n == 1 ? lead : n == 2 ? lead & 0x1f : n == 3 ? lead & 0x0f : lead & 0x07;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0) != 0x80)
            return 0;
        // Each further byte adds six bits: C3 A9 starts as 3 and becomes 0xC0 | 0x29 = 0xE9.
        cp = (cp << 6) | (b(i) & 0x3f);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length; its entry 0 is a filler, as n is at least 1 here. After a return
    // of 0, cp may hold a partial value.
    if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return 0;
    return n;
}

std::string ValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = Utf8SequenceLength(text, i, cp);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte, as a length of 0 would loop forever. E2 82 followed by "A"
            // gives two U+FFFD and then "A".
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // ASCII bytes skip the decoder. An empty text counts as valid.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = Utf8SequenceLength(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

} // namespace mxfxmp::check
