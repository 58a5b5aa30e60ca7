#include "check/ReportJson.hpp"

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "check/PictureCoding.hpp"
#include "mapping/AS11ItemRules.hpp"

namespace mxfxmp::check {

namespace {

using Json = nlohmann::ordered_json;

template <class T>
Json Optional(const std::optional<T>& v)
{
    return v ? Json(*v) : Json(nullptr);
}

Json RationalOrNull(const std::optional<Rational>& r) { return r ? Json(FormatRational(*r)) : Json(nullptr); }

Json Plain(const PlainValue& value)
{
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else
                return v;
        },
        value);
}

Json Items(const std::vector<ItemFacts>& items, const TimelineClock& clock)
{
    Json out = Json::object();
    for (const ItemFacts& item : items) {
        Json entry = Json::object();
        entry["value"] = item.value ? Plain(PlainValueOf(*item.value)) : Json(nullptr);
        entry["display"] = item.present ? Json(DisplayValue(item, clock)) : Json(nullptr);
        if (!item.error.empty())
            entry["error"] = item.error;
        out[std::string(item.rule->itemName)] = std::move(entry);
    }
    return out;
}

Json Shim(const MetadataCopyFacts& copy)
{
    Json shim = Json::object();
    for (const ItemFacts& item : copy.core) {
        if (item.rule->itemName == "ShimName")
            shim["name"] = item.value ? Plain(PlainValueOf(*item.value)) : Json(nullptr);
        else if (item.rule->itemName == "ShimVersion")
            shim["version"] = item.value ? Plain(PlainValueOf(*item.value)) : Json(nullptr);
    }
    return shim;
}

Json Timeline(const FileFacts& facts)
{
    const TimelineFacts& t = facts.timeline;
    const TimelineClock clock = ClockOf(t);
    Json out = Json::object();
    out["editRate"] = RationalOrNull(t.editRate);
    out["duration"] = Optional(t.duration);
    out["startTimecode"] = t.startTimecode ? Json(FormatTimecodeAt(*t.startTimecode, 0, clock.base)) : Json(nullptr);
    out["startFrame"] = Optional(t.startTimecode);
    out["timecodeBase"] = t.timecodeBase;
    out["dropFrame"] = t.dropFrame;
    return out;
}

Json Programme(const FileFacts& facts, Json& breaks)
{
    const ProgrammeView view = ProgrammeOf(facts);
    Json parts = Json::array();
    for (const PartView& p : view.parts) {
        Json part = Json::object();
        part["number"] = Optional(p.number);
        part["total"] = Optional(p.total);
        part["offset"] = p.offset;
        part["duration"] = Optional(p.duration);
        part["start"] = p.start;
        part["durationTimecode"] = p.durationText.empty() ? Json(nullptr) : Json(p.durationText);
        part["end"] = p.end.empty() ? Json(nullptr) : Json(p.end);
        parts.push_back(std::move(part));
    }
    breaks = Json::array();
    for (const BreakView& b : view.breaks) {
        Json br = Json::object();
        br["afterPart"] = b.after + 1;
        br["offset"] = b.offset;
        br["duration"] = b.duration;
        br["start"] = b.start;
        br["durationTimecode"] = b.durationText;
        breaks.push_back(std::move(br));
    }
    return parts;
}

Json Essence(const FileFacts& facts)
{
    const EssenceFacts& e = facts.essence;
    Json out = Json::object();
    if (const auto& p = e.picture) {
        Json picture = Json::object();
        picture["coding"] = p->coding ? Json(p->coding->toString()) : Json(nullptr);
        const std::string name = p->coding ? PictureCodingName(*p->coding) : std::string();
        picture["codingName"] = name.empty() ? Json(nullptr) : Json(name);
        picture["width"] = Optional(FrameWidth(*p));
        picture["height"] = Optional(FrameHeight(*p));
        picture["storedWidth"] = Optional(p->storedWidth);
        picture["storedHeight"] = Optional(p->storedHeight);
        picture["displayWidth"] = Optional(p->displayWidth);
        picture["displayHeight"] = Optional(p->displayHeight);
        picture["frameLayout"] = p->frameLayout ? Json(FrameLayoutName(*p->frameLayout)) : Json(nullptr);
        picture["interlaced"] = p->frameLayout ? Json(IsInterlaced(*p)) : Json(nullptr);
        picture["frameRate"] = RationalOrNull(p->sampleRate);
        picture["aspectRatio"] = RationalOrNull(p->aspectRatio);
        if (const auto afd = ActiveFormatOf(facts)) {
            Json a = Json::object();
            a["byte"] = afd->byte;
            a["code"] = afd->code;
            a["wideFrame"] = afd->wideFrame;
            picture["afd"] = std::move(a);
        } else {
            picture["afd"] = nullptr;
        }
        out["picture"] = std::move(picture);
    } else {
        out["picture"] = nullptr;
    }
    out["soundTracks"] = e.soundTracks;
    Json sound = Json::array();
    for (const SoundFacts& s : e.sound) {
        Json d = Json::object();
        d["trackID"] = Optional(s.linkedTrackID);
        d["channels"] = Optional(s.channelCount);
        d["samplingRate"] = RationalOrNull(s.samplingRate);
        d["bits"] = Optional(s.quantizationBits);
        d["channelAssignment"] = s.channelAssignment ? Json(s.channelAssignment->toString()) : Json(nullptr);
        Json tags = Json::array();
        for (const AudioLabelFacts& l : s.labels)
            tags.push_back(l.tagSymbol);
        d["labels"] = std::move(tags);
        sound.push_back(std::move(d));
    }
    out["sound"] = std::move(sound);
    return out;
}

Json Partitions(const FileFacts& facts)
{
    Json out = Json::array();
    for (std::size_t i = 0; i < facts.partitions.size(); ++i) {
        const PartitionFacts& p = facts.partitions[i];
        Json part = Json::object();
        part["kind"] = PartitionKindName(p);
        part["status"] = PartitionStatusName(p);
        part["closed"] = p.closed();
        part["complete"] = p.complete();
        part["offset"] = p.offset;
        part["kagSize"] = p.kagSize;
        part["headerByteCount"] = p.headerByteCount;
        part["indexByteCount"] = p.indexByteCount;
        part["indexSID"] = p.indexSID;
        part["bodySID"] = p.bodySID;
        Json metadata = nullptr;
        for (std::size_t c = 0; c < facts.copies.size(); ++c) {
            const MetadataCopyFacts& copy = facts.copies[c];
            if (copy.partition != i)
                continue;
            metadata = Json::object();
            metadata["decoded"] = copy.decoded;
            if (!copy.error.empty())
                metadata["error"] = copy.error;
            metadata["as11Core"] = copy.hasCore;
            metadata["ukdpp"] = copy.hasUKDPP;
            metadata["shown"] = facts.valuesCopy == c;
            metadata["final"] = facts.valuesCopy == c && facts.valuesCopyIsFinal;
        }
        part["metadata"] = std::move(metadata);
        out.push_back(std::move(part));
    }
    return out;
}

Json Profiles(const CheckReport& report)
{
    Json out = Json::array();
    for (const JudgedProfile& j : report.profiles) {
        Json p = Json::object();
        p["key"] = std::string(j.profile->key);
        p["name"] = std::string(j.profile->name);
        p["byShimName"] = j.byShimName;
        p["byLabels"] = j.byLabels;
        p["chosen"] = j.chosen;
        p["placeholder"] = j.placeholder;
        out.push_back(std::move(p));
    }
    return out;
}

Json Documents(const FileFacts& facts)
{
    Json out = Json::array();
    for (const DocumentFacts& d : facts.documents) {
        Json doc = Json::object();
        doc["trackID"] = Optional(d.trackID);
        doc["carriage"] = d.carriage;
        doc["scheme"] = d.scheme ? Json(d.scheme->toString()) : Json(nullptr);
        doc["mimeType"] = d.mimeType;
        doc["language"] = d.language;
        doc["description"] = Optional(d.description);
        doc["size"] = d.size;
        doc["wellFormed"] = d.wellFormed;
        if (!d.parseError.empty())
            doc["parseError"] = d.parseError;
        doc["rootName"] = d.rootName;
        doc["rootNamespace"] = d.rootNamespace;
        doc["violations"] = d.violations;
        doc["validated"] = d.validated;
        for (const auto& [name, text] : {std::pair{"lineUpStart", &d.lineUpStart},
                                         std::pair{"identClockStart", &d.identClockStart},
                                         std::pair{"totalProgrammeDuration", &d.totalProgrammeDuration}})
            if (*text)
                doc[name] = **text;
        out.push_back(std::move(doc));
    }
    return out;
}

Json PlaceJson(const std::optional<TimelinePlace>& place)
{
    if (!place)
        return nullptr;
    static constexpr const char* kKinds[] = {"part", "overlap", "pastEnd", "lineUp", "identClock", "break"};
    Json p = Json::object();
    p["kind"] = kKinds[static_cast<std::size_t>(place->kind)];
    p["part"] = place->part + 1;
    if (place->kind == TimelinePlace::Kind::Overlap)
        p["other"] = place->other + 1;
    return p;
}

} // namespace

Json CheckReportJson(const CheckReport& report)
{
    const FileFacts& facts = report.facts;
    Json out = Json::object();
    out["SourceFile"] = facts.path;
    out["shape"] = kCheckJsonShape;
    out["shapeVersion"] = kCheckJsonShapeVersion;
    out["result"] = std::string(VerdictName(report.Overall()));
    out["counts"] = {{"fail", report.counts.fail},
                     {"warn", report.counts.warn},
                     {"pass", report.counts.pass},
                     {"notJudged", report.counts.notJudged},
                     {"note", report.counts.note}};
    out["deep"] = report.deep;
    out["size"] = facts.size;
    out["bytesRead"] = facts.bytesRead;
    out["error"] = facts.fatal.empty() ? Json(nullptr) : Json(facts.fatal);

    const MetadataCopyFacts* copy = facts.fatal.empty() ? facts.values() : nullptr;
    const TimelineClock clock = ClockOf(facts.timeline);
    const bool as11 = copy && copy->decoded && copy->hasCore;
    out["shim"] = as11 ? Shim(*copy) : Json(nullptr);
    out["profiles"] = Profiles(report);
    Json labels = Json::array();
    if (copy && copy->decoded)
        for (const UniversalLabel& l : copy->claims.specificationLabels)
            labels.push_back(l.toString());
    out["specificationLabels"] = std::move(labels);
    out["mxfVersion"] = facts.mxfVersion ? Json(FormatVersion(*facts.mxfVersion)) : Json(nullptr);
    out["timeline"] = Timeline(facts);
    out["core"] = as11 ? Items(copy->core, clock) : Json(nullptr);
    out["ukdpp"] = as11 && copy->hasUKDPP ? Items(copy->ukdpp, clock) : Json(nullptr);
    Json breaks;
    out["parts"] = copy && copy->decoded && copy->segmentation.trackFound ? Programme(facts, breaks) : Json(nullptr);
    out["breaks"] = breaks.is_null() ? Json(nullptr) : breaks;
    out["documents"] = Documents(facts);
    out["essence"] = Essence(facts);
    out["partitions"] = Partitions(facts);
    Json rip = Json::object();
    rip["present"] = facts.rip.present;
    Json entries = Json::array();
    for (const RIPEntry& e : facts.rip.entries)
        entries.push_back({{"bodySID", e.bodySID}, {"offset", e.byteOffset}});
    rip["entries"] = std::move(entries);
    out["rip"] = std::move(rip);

    Json verdicts = Json::array();
    for (const Finding& f : report.findings) {
        Json v = Json::object();
        v["rule"] = f.rule;
        v["verdict"] = std::string(VerdictName(f.verdict));
        v["item"] = f.item;
        v["value"] = f.value;
        v["message"] = f.message;
        v["block"] = f.block;
        v["profile"] = f.profile.empty() ? Json(nullptr) : Json(f.profile);
        v["asks"] = f.asks;
        v["place"] = PlaceJson(f.place);
        verdicts.push_back(std::move(v));
    }
    out["verdicts"] = std::move(verdicts);
    return out;
}

} // namespace mxfxmp::check
