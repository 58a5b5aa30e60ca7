// The picture a shim asks for: its coding and mapping, frame size, rate and scan, one picture
// track, the UHD shims' colour items, the active format description.

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "check/PictureCoding.hpp"
#include "check/ProfileJudges.hpp"
#include "check/RuleSupport.hpp"

#include <algorithm>

namespace mxfxmp::check {

namespace {

// A known coding reads as its name with the label in brackets; an unknown one shows the label
// alone, so the reader can still look it up.
std::string LabelShown(const UniversalLabel& label)
{
    const std::string name = PictureCodingName(label);
    return name.empty() ? label.toString() : name + " (" + label.toString() + ")";
}

// Joins the names as a sentence: three patterns read "A, B or C", two read "A or B", and one
// stands alone.
std::string NamesOf(std::span<const XMP_PLUGIN::LabelPattern> patterns)
{
    std::string names;
    for (std::size_t i = 0; i < patterns.size(); ++i)
        names += (i == 0 ? "" : i + 1 == patterns.size() ? " or " : ", ") + std::string(patterns[i].name);
    return names;
}

// One fitting pattern is enough, and an empty list fits no label.
bool Matches(std::span<const XMP_PLUGIN::LabelPattern> patterns, const UniversalLabel& label)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const XMP_PLUGIN::LabelPattern& p) { return p.Matches(label); });
}

// A whole rate is shown without its denominator, so 25/1 reads "25".
std::string RateText(const Rational& r)
{
    return r.denominator == 1 ? std::to_string(r.numerator) : FormatRational(r);
}

} // namespace

// This is the rule that reports a missing picture descriptor; the mapping, format and colour rules
// return without a finding in that case, so one absence is not reported several times.
void JudgePictureCoding(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& p = c.facts.essence.picture;
    if (!p) {
        sink.Broken("picture descriptor", "absent", "the file package describes its picture: " + NamesOf(rule.parameters.labels));
        return;
    }
    if (!p->coding) {
        sink.Broken("Picture PictureEssenceCoding", "absent", "the coding label is given: " + NamesOf(rule.parameters.labels));
        return;
    }
    if (Matches(rule.parameters.labels, *p->coding))
        sink.Pass("Picture PictureEssenceCoding", LabelShown(*p->coding));
    else
        sink.Broken("Picture PictureEssenceCoding", LabelShown(*p->coding), NamesOf(rule.parameters.labels));
}

void JudgePictureMapping(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& p = c.facts.essence.picture;
    if (!p)
        return; // picture-coding says so
    // An absent container label is a fault here, unlike an absent descriptor, as the coding rule
    // does not look at it.
    if (!p->essenceContainer) {
        sink.Broken("Picture EssenceContainer", "absent", NamesOf(rule.parameters.labels));
        return;
    }
    if (Matches(rule.parameters.labels, *p->essenceContainer))
        sink.Pass("Picture EssenceContainer", p->essenceContainer->toString());
    else
        sink.Broken("Picture EssenceContainer", p->essenceContainer->toString(), NamesOf(rule.parameters.labels));
}

void JudgePictureFormat(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& p = c.facts.essence.picture;
    if (!p)
        return;
    const auto width = FrameWidth(*p), height = FrameHeight(*p);
    // The descriptor's own rate comes first; the timeline's edit rate is used only when the
    // descriptor gives none.
    const auto rate = p->sampleRate ? p->sampleRate : c.facts.timeline.editRate;
    const bool interlaced = IsInterlaced(*p);
    const auto n = [](const std::optional<std::uint32_t>& v) { return v ? std::to_string(*v) : std::string("?"); };
    // Unknown parts show as "?", and the scan is left out when the layout is not given: "1920x1080
    // interlaced at 25 frames per second", or "?x? at ? frames per second".
    const std::string value = n(width) + "x" + n(height) + (p->frameLayout ? (interlaced ? " interlaced" : " progressive") : "") +
                              " at " + (rate ? RateText(*rate) : std::string("?")) + " frames per second";
    // All properties must fit the same format entry. A missing width, height, rate or layout never
    // fits, since an empty optional equals no number. Rates are cross-multiplied in 64 bits, so
    // 50/2 fits 25/1 because 50 * 1 equals 25 * 2.
    const bool fits = std::any_of(rule.parameters.formats.begin(), rule.parameters.formats.end(), [&](const auto& f) {
        return width == f.width && height == f.height && rate && rate->denominator != 0 &&
               std::int64_t{rate->numerator} * f.rateDenominator == std::int64_t{f.rateNumerator} * rate->denominator &&
               p->frameLayout && interlaced == f.interlaced;
    });
    if (fits)
        sink.Pass("picture", value);
    else
        sink.Broken("picture", value, std::string(rule.asks));
}

// The rule's values are the permitted track counts themselves. A count of zero goes through the
// same test and fails unless it is listed.
void JudgePictureTracks(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const std::uint32_t n = c.facts.essence.pictureTracks;
    const auto& allowed = rule.parameters.values;
    const std::string value = Counted(n, "picture track", "picture tracks");
    if (std::find(allowed.begin(), allowed.end(), std::int64_t{n}) != allowed.end())
        sink.Pass("material package", value);
    else
        sink.Broken("material package", value, std::string(rule.asks));
}

// Asks only that the colour items are there; their values are not judged, apart from
// SignalStandard.
void JudgePictureColour(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const auto& p = c.facts.essence.picture;
    if (!p)
        return;
    bool broken = false;
    // Each missing item gets a finding of its own, so a descriptor lacking two of them gives two.
    const auto need = [&](bool present, const char* item) {
        if (!present) {
            sink.Broken(std::string("Picture ") + item, "absent", "the picture descriptor gives it");
            broken = true;
        }
    };
    need(p->transferCharacteristic.has_value(), "TransferCharacteristic");
    need(p->colorPrimaries.has_value(), "ColorPrimaries");
    need(p->codingEquations.has_value(), "CodingEquations");
    need(p->blackRefLevel.has_value(), "BlackRefLevel");
    need(p->whiteRefLevel.has_value(), "WhiteRefLevel");
    need(p->colorRange.has_value(), "ColorRange");
    // Works the other way round from the items above: absence is fine, and so is 0, while any
    // other value is a fault.
    if (p->signalStandard && *p->signalStandard != 0) {
        sink.Broken("Picture SignalStandard", std::to_string(*p->signalStandard), "absent or 0");
        broken = true;
    }
    if (!broken)
        sink.Pass("picture descriptor", "colour items given");
}

// Serves two kinds of rule, told apart by the parameters: an empty value list asks that the
// descriptor carries the AFD, and a filled one asks which codes are allowed.
void JudgeActiveFormat(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& p = c.facts.essence.picture;
    const auto& allowed = rule.parameters.values;
    if (!p) {
        // Only the presence kind reports a missing descriptor, so a shim that uses both kinds gets
        // one finding and not two.
        if (allowed.empty())
            sink.Broken("picture descriptor", "absent", "the file package describes its picture");
        return;
    }
    if (allowed.empty()) { // presence
        // Three cases are kept apart: no item, an item whose value could not be read, which shows
        // its error, and a readable value, which passes whatever its code.
        if (!p->activeFormat.present)
            sink.Broken("Picture ActiveFormatDescriptor", "absent", "the picture descriptor carries the AFD byte");
        else if (!p->activeFormat.value)
            sink.Broken("Picture ActiveFormatDescriptor", p->activeFormat.error, "the AFD is one byte");
        else
            sink.Pass("Picture ActiveFormatDescriptor", DisplayValue(*p->activeFormat.value));
        return;
    }
    const auto afd = ActiveFormatOf(c.facts);
    if (!afd)
        return; // the presence rule says so
    const std::string value = "AFD " + std::to_string(afd->code);
    if (std::find(allowed.begin(), allowed.end(), std::int64_t{afd->code}) != allowed.end())
        sink.Pass("Picture ActiveFormatDescriptor", value);
    else
        sink.Broken("Picture ActiveFormatDescriptor", value, std::string(rule.asks));
}

// The item's presence alone breaks this rule, even when its value cannot be read; the error is
// then shown in place of the value.
void JudgeNoActiveFormat(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const auto& p = c.facts.essence.picture;
    if (!p)
        return;
    if (p->activeFormat.present)
        sink.Broken("Picture ActiveFormatDescriptor",
                    p->activeFormat.value ? DisplayValue(*p->activeFormat.value) : p->activeFormat.error,
                    "no active format description");
    else
        sink.Pass("Picture ActiveFormatDescriptor", "absent");
}

} // namespace mxfxmp::check
