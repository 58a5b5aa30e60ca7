/*
 * Turns a finished CheckReport into JSON in one pass, with a single JsonWriter that the section
 * helpers share. WriteCheckJson opens the outer object and fixes the order of its members; a
 * helper writes the value for the key its caller has just written, so a key without a value, or
 * the reverse, breaks the text. Programme is the exception, as it writes its own two keys. Where a
 * whole section has nothing to show, an explicit null usually keeps its member in place for
 * scripts. CheckReportJson runs the same writer and parses the result, so both give the same
 * content.
 */
#include "check/ReportJson.hpp"

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "check/JsonWriter.hpp"
#include "check/PictureCoding.hpp"
#include "mapping/AS11ItemRules.hpp"

namespace mxfxmp::check {

namespace {

// Passes an absent rational on as an absent text, so that callers need no test of their own and no
// made-up number stands for "unknown".
std::optional<std::string> RationalText(const std::optional<Rational>& r)
{
    return r ? std::optional<std::string>(FormatRational(*r)) : std::nullopt;
}

std::optional<std::string> LabelText(const std::optional<UniversalLabel>& l)
{
    return l ? std::optional<std::string>(l->toString()) : std::nullopt;
}

// The views give a text they do not know as an empty string; here it becomes an absent value, so
// that scripts need not tell "" from a real text.
std::optional<std::string> NonEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

void Plain(JsonWriter& w, const PlainValue& value)
{
    // The type held by the variant picks the JSON type. monostate holds nothing and becomes null;
    // the if constexpr keeps Value from being compiled for it. The others go to the Value overload
    // for their type, so a new alternative in PlainValue needs one as well.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                w.Null();
            else
                w.Value(v);
        },
        value);
}

void ItemValue(JsonWriter& w, const ItemFacts& item)
{
    if (item.value)
        Plain(w, PlainValueOf(*item.value));
    else
        w.Null();
}

void Items(JsonWriter& w, const std::vector<ItemFacts>& items, const TimelineClock& clock)
{
    w.BeginObject();
    for (const ItemFacts& item : items) {
        w.Key(item.rule->itemName);
        w.BeginObject();
        ItemValue(w.Key("value"), item);
        // "value" hangs on item.value, "display" on item.present. An item that is there without a
        // value therefore has a null "value" beside a display text, while an item that is not
        // present gets no display text.
        w.Member("display", item.present ? std::optional<std::string>(DisplayValue(item, clock)) : std::nullopt);
        if (!item.error.empty())
            w.Member("error", item.error);
        w.EndObject();
    }
    w.EndObject();
}

void Shim(JsonWriter& w, const MetadataCopyFacts& copy)
{
    w.BeginObject();
    // The members come in the order of the core items, and a name the list lacks gives no member
    // at all. ItemValue writes the plain value here, not the display text that the text report
    // shows.
    for (const ItemFacts& item : copy.core) {
        if (item.rule->itemName == "ShimName")
            ItemValue(w.Key("name"), item);
        else if (item.rule->itemName == "ShimVersion")
            ItemValue(w.Key("version"), item);
    }
    w.EndObject();
}

void Timeline(JsonWriter& w, const FileFacts& facts)
{
    const TimelineFacts& t = facts.timeline;
    const TimelineClock clock = ClockOf(t);
    w.BeginObject();
    w.Member("editRate", RationalText(t.editRate));
    w.Member("duration", t.duration);
    // Offset 0 from the start frame is the start itself. "startFrame" below gives the same point
    // as a number, so that scripts can calculate with it without parsing a timecode.
    w.Member("startTimecode", t.startTimecode ? std::optional<std::string>(FormatTimecodeAt(*t.startTimecode, 0, clock.base))
                                              : std::nullopt);
    w.Member("startFrame", t.startTimecode);
    w.Member("timecodeBase", t.timecodeBase);
    w.Member("dropFrame", t.dropFrame);
    w.EndObject();
}

void Programme(JsonWriter& w, const FileFacts& facts)
{
    const ProgrammeView view = ProgrammeOf(facts);
    // Both keys go straight into the object the caller has open, so this must not be called right
    // after a Key. A caller that skips it has to write "parts" and "breaks" itself to keep the
    // shape.
    w.Key("parts").BeginArray();
    for (const PartView& p : view.parts) {
        w.BeginObject();
        w.Member("number", p.number);
        w.Member("total", p.total);
        w.Member("offset", p.offset);
        w.Member("duration", p.duration);
        w.Member("start", p.start);
        w.Member("durationTimecode", NonEmpty(p.durationText));
        w.Member("end", NonEmpty(p.end));
        w.EndObject();
    }
    w.EndArray();
    w.Key("breaks").BeginArray();
    for (const BreakView& b : view.breaks) {
        w.BeginObject();
        // b.after is the zero-based index of the part before the break, so 0 is written as
        // "afterPart": 1. Place shifts its part numbers in the same way.
        w.Member("afterPart", b.after + 1);
        w.Member("offset", b.offset);
        w.Member("duration", b.duration);
        w.Member("start", b.start);
        w.Member("durationTimecode", b.durationText);
        w.EndObject();
    }
    w.EndArray();
}

void Picture(JsonWriter& w, const FileFacts& facts, const PictureFacts& p)
{
    w.BeginObject();
    w.Member("coding", LabelText(p.coding));
    w.Member("codingName", NonEmpty(p.coding ? PictureCodingName(*p.coding) : std::string()));
    w.Member("width", FrameWidth(p));
    w.Member("height", FrameHeight(p));
    w.Member("storedWidth", p.storedWidth);
    w.Member("storedHeight", p.storedHeight);
    w.Member("displayWidth", p.displayWidth);
    w.Member("displayHeight", p.displayHeight);
    w.Member("frameLayout", p.frameLayout ? std::optional<std::string>(FrameLayoutName(*p.frameLayout)) : std::nullopt);
    // IsInterlaced is asked only when a layout is known; a plain false would claim a progressive
    // picture where nothing was found.
    w.Member("interlaced", p.frameLayout ? std::optional<bool>(IsInterlaced(p)) : std::nullopt);
    w.Member("frameRate", RationalText(p.sampleRate));
    w.Member("aspectRatio", RationalText(p.aspectRatio));
    w.Key("afd");
    // The AFD is looked up from the facts of the whole file, which is why Picture receives them
    // beside p.
    if (const auto afd = ActiveFormatOf(facts)) {
        w.BeginObject();
        w.Member("byte", afd->byte);
        w.Member("code", afd->code);
        w.Member("wideFrame", afd->wideFrame);
        w.EndObject();
    } else {
        w.Null();
    }
    w.EndObject();
}

void Essence(JsonWriter& w, const FileFacts& facts)
{
    const EssenceFacts& e = facts.essence;
    w.BeginObject();
    w.Key("picture");
    if (e.picture)
        Picture(w, facts, *e.picture);
    else
        w.Null();
    w.Member("soundTracks", e.soundTracks);
    w.Key("sound").BeginArray();
    for (const SoundFacts& s : e.sound) {
        w.BeginObject();
        w.Member("trackID", s.linkedTrackID);
        w.Member("channels", s.channelCount);
        w.Member("samplingRate", RationalText(s.samplingRate));
        w.Member("bits", s.quantizationBits);
        w.Member("channelAssignment", LabelText(s.channelAssignment));
        w.Key("labels").BeginArray();
        for (const AudioLabelFacts& l : s.labels)
            w.String(l.tagSymbol);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

void Partitions(JsonWriter& w, const FileFacts& facts)
{
    w.BeginArray();
    for (std::size_t i = 0; i < facts.partitions.size(); ++i) {
        const PartitionFacts& p = facts.partitions[i];
        w.BeginObject();
        w.Member("kind", PartitionKindName(p));
        w.Member("status", PartitionStatusName(p));
        w.Member("closed", p.closed());
        w.Member("complete", p.complete());
        w.Member("offset", p.offset);
        w.Member("kagSize", p.kagSize);
        w.Member("headerByteCount", p.headerByteCount);
        w.Member("indexByteCount", p.indexByteCount);
        w.Member("indexSID", p.indexSID);
        w.Member("bodySID", p.bodySID);
        w.Key("metadata");
        // The last copy of the partition (a partition holds one).
        std::optional<std::size_t> found;
        // The loop has no break, so a later match replaces an earlier one. `found` is an index
        // into copies, not into partitions: with copies in partitions 0 and 3, partition 3 gets
        // found = 1.
        for (std::size_t c = 0; c < facts.copies.size(); ++c)
            if (facts.copies[c].partition == i)
                found = c;
        if (found) {
            const MetadataCopyFacts& copy = facts.copies[*found];
            w.BeginObject();
            w.Member("decoded", copy.decoded);
            if (!copy.error.empty())
                w.Member("error", copy.error);
            w.Member("as11Core", copy.hasCore);
            w.Member("ukdpp", copy.hasUKDPP);
            // `found` is set in this branch, so two indexes into copies are compared here. "final"
            // can be true only where "shown" is, because valuesCopyIsFinal speaks of the shown
            // copy alone.
            w.Member("shown", facts.valuesCopy == found);
            w.Member("final", facts.valuesCopy == found && facts.valuesCopyIsFinal);
            w.EndObject();
        } else {
            w.Null();
        }
        w.EndObject();
    }
    w.EndArray();
}

void Profiles(JsonWriter& w, const CheckReport& report)
{
    w.BeginArray();
    for (const JudgedProfile& j : report.profiles) {
        w.BeginObject();
        w.Member("key", j.profile->key);
        w.Member("name", j.profile->name);
        // The flags are independent and may be true together. The text report boils them down to
        // one reason per profile; scripts get them all.
        w.Member("byShimName", j.byShimName);
        w.Member("byLabels", j.byLabels);
        w.Member("chosen", j.chosen);
        w.Member("placeholder", j.placeholder);
        w.EndObject();
    }
    w.EndArray();
}

void Documents(JsonWriter& w, const FileFacts& facts)
{
    w.BeginArray();
    for (const DocumentFacts& d : facts.documents) {
        w.BeginObject();
        w.Member("trackID", d.trackID);
        w.Member("carriage", d.carriage);
        w.Member("scheme", LabelText(d.scheme));
        w.Member("mimeType", d.mimeType);
        w.Member("language", d.language);
        w.Member("description", d.description);
        w.Member("size", d.size);
        w.Member("wellFormed", d.wellFormed);
        if (!d.parseError.empty())
            w.Member("parseError", d.parseError);
        w.Member("rootName", d.rootName);
        w.Member("rootNamespace", d.rootNamespace);
        w.Member("violations", d.violations);
        w.Member("validated", d.validated);
        // The pairs hold pointers, so that no text is copied into the list: *text is the optional
        // and **text its string. An absent time leaves its member out instead of writing null.
        for (const auto& [name, text] : {std::pair{"lineUpStart", &d.lineUpStart},
                                         std::pair{"identClockStart", &d.identClockStart},
                                         std::pair{"totalProgrammeDuration", &d.totalProgrammeDuration}})
            if (*text)
                w.Member(name, **text);
        w.EndObject();
    }
    w.EndArray();
}

void Place(JsonWriter& w, const std::optional<TimelinePlace>& place)
{
    if (!place) {
        w.Null();
        return;
    }
    // Indexed by the numeric value of TimelinePlace::Kind, so the names must stand in the order of
    // that enum. A kind added there without a name here would read past the end of the array.
    static constexpr const char* kKinds[] = {"part", "overlap", "pastEnd", "lineUp", "identClock", "break"};
    w.BeginObject();
    w.Member("kind", kKinds[static_cast<std::size_t>(place->kind)]);
    // Indexes become numbers counted from 1: an overlap with part 0 and other 1 is written as
    // "part": 1, "other": 2.
    w.Member("part", place->part + 1);
    if (place->kind == TimelinePlace::Kind::Overlap)
        w.Member("other", place->other + 1);
    w.EndObject();
}

} // namespace

void WriteCheckJson(const CheckReport& report, std::string& out, std::size_t depth)
{
    const FileFacts& facts = report.facts;
    JsonWriter w(out, depth);
    w.BeginObject();
    w.Member("SourceFile", facts.path);
    w.Member("shape", kCheckJsonShape);
    w.Member("shapeVersion", kCheckJsonShapeVersion);
    w.Member("result", VerdictName(report.Overall()));
    w.Key("counts").BeginObject();
    w.Member("fail", report.counts.fail);
    w.Member("warn", report.counts.warn);
    w.Member("pass", report.counts.pass);
    w.Member("notJudged", report.counts.notJudged);
    w.Member("note", report.counts.note);
    w.EndObject();
    w.Member("deep", report.deep);
    w.Member("size", facts.size);
    w.Member("bytesRead", facts.bytesRead);
    w.Member("error", NonEmpty(facts.fatal));

    // A fatal error leaves copy null, and the sections that depend on it fall back to null or an
    // empty array. The remaining sections are still written from whatever facts there are, so the
    // members stay the same for a failed file.
    const MetadataCopyFacts* copy = facts.fatal.empty() ? facts.values() : nullptr;
    const TimelineClock clock = ClockOf(facts.timeline);
    const bool as11 = copy && copy->decoded && copy->hasCore;
    w.Key("shim");
    if (as11)
        Shim(w, *copy);
    else
        w.Null();
    w.Key("profiles");
    Profiles(w, report);
    // Unlike "core", this stays an array when there is no decoded copy; it is then empty.
    w.Key("specificationLabels").BeginArray();
    if (copy && copy->decoded)
        for (const UniversalLabel& l : copy->claims.specificationLabels)
            w.String(l.toString());
    w.EndArray();
    w.Member("mxfVersion", facts.mxfVersion ? std::optional<std::string>(FormatVersion(*facts.mxfVersion)) : std::nullopt);
    w.Key("timeline");
    Timeline(w, facts);
    w.Key("core");
    if (as11)
        Items(w, copy->core, clock);
    else
        w.Null();
    w.Key("ukdpp");
    // The UK DPP items are shown only beside a core framework, the same condition UKDPPCopy sets
    // for the rules.
    if (as11 && copy->hasUKDPP)
        Items(w, copy->ukdpp, clock);
    else
        w.Null();
    // Null and an empty array differ here: null means that no segmentation track was found, an
    // empty "parts" that the track is there but yields no parts.
    if (copy && copy->decoded && copy->segmentation.trackFound) {
        Programme(w, facts);
    } else {
        w.Key("parts").Null();
        w.Key("breaks").Null();
    }
    w.Key("documents");
    Documents(w, facts);
    w.Key("essence");
    Essence(w, facts);
    w.Key("partitions");
    Partitions(w, facts);
    w.Key("rip").BeginObject();
    w.Member("present", facts.rip.present);
    w.Key("entries").BeginArray();
    for (const RIPEntry& e : facts.rip.entries) {
        w.BeginObject();
        w.Member("bodySID", e.bodySID);
        w.Member("offset", e.byteOffset);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();

    // Verdicts keep the order of report.findings; they are not grouped by severity as in the text
    // report.
    w.Key("verdicts").BeginArray();
    for (const Finding& f : report.findings) {
        w.BeginObject();
        w.Member("rule", f.rule);
        w.Member("verdict", VerdictName(f.verdict));
        w.Member("item", f.item);
        w.Member("value", f.value);
        w.Member("message", f.message);
        w.Member("block", f.block);
        w.Member("profile", NonEmpty(f.profile));
        w.Member("asks", f.asks);
        Place(w.Key("place"), f.place);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

nlohmann::ordered_json CheckReportJson(const CheckReport& report)
{
    std::string text;
    // Depth 0 makes this a top-level object. The parse throws on malformed text, so a caller also
    // learns of a key or bracket out of place, and ordered_json keeps the members in the order
    // written.
    WriteCheckJson(report, text, 0);
    return nlohmann::ordered_json::parse(text);
}

} // namespace mxfxmp::check
