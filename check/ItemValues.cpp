#include "check/ItemValues.hpp"

#include "check/Utf16Text.hpp"
#include "mapping/AS11ItemRules.hpp"

#include <cstdio>

namespace mxfxmp::check {

namespace {

namespace Types = MXF::SDK::Types;
using XMP_PLUGIN::AS11Framework;

std::string FormatTimestamp(const Types::Timestamp& t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u", static_cast<int>(t.year), t.month, t.day, t.hour,
                  t.minute, t.second);
    std::string out = text;
    if (t.quarterMilliseconds != 0) {
        std::snprintf(text, sizeof text, ".%03u", static_cast<unsigned>(t.quarterMilliseconds) * 4);
        out += text;
    }
    return out;
}

bool IsTimelinePosition(const XMP_PLUGIN::AS11ItemRule& rule)
{
    return rule.itemName == "LineUpStart" || rule.itemName == "IdentClockStart";
}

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
    const auto* text = value.getIf<Types::UTF16String>();
    return text ? &text->value() : nullptr;
}

TimelineClock ClockOf(const TimelineFacts& timeline)
{
    TimelineClock clock;
    clock.start = timeline.startTimecode;
    clock.base.framesPerSecond = timeline.timecodeBase;
    clock.base.dropFrame = timeline.dropFrame;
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
    if (const auto* b = value.getIf<Types::Boolean>())
        return b->value() ? "true" : "false";
    if (const auto* r = value.getIf<Types::Rational>())
        return FormatRational(*r);
    if (const auto* v = value.getIf<Types::VersionType>())
        return FormatVersion(*v);
    if (const auto* t = value.getIf<Types::Timestamp>())
        return FormatTimestamp(*t);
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
    const XMP_PLUGIN::AS11ItemRule& rule = *item.rule;
    const auto n = IntegerValue(*item.value);
    if (n && !rule.namedValues.empty()) {
        const std::string_view name = XMP_PLUGIN::AS11ValueName(rule, *n);
        return name.empty() ? std::to_string(*n) + " (no such value)" : std::string(name) + " (" + std::to_string(*n) + ")";
    }
    if (n && IsTimelinePosition(rule) && clock.start)
        return FormatTimecodeAt(*clock.start, *n, clock.base) + " (frame " + std::to_string(*n) + ")";
    if (n && IsDuration(rule) && clock.base.framesPerSecond != 0)
        return FormatTimecode(*n, clock.base) + " (" + std::to_string(*n) + " frames)";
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
    if (value.getIf<Types::Rational>() || value.getIf<Types::VersionType>() || value.getIf<Types::Timestamp>())
        return DisplayValue(value);
    if (const auto n = IntegerValue(value))
        return *n;
    return std::monostate{};
}

} // namespace mxfxmp::check
