/*
 * Turns one finished check result into an ordered JSON object. CheckResultJson is the way in: it
 * writes the top-level members in a fixed order and hands the larger branches to the helpers above
 * it, which read the same FileFacts and change nothing in them. Shim, core, ukdpp, parts and
 * breaks depend on a single test, that the metadata copy chosen for values was decoded and holds
 * the core framework; timeline, essence and partitions are built without it. A fact that was not
 * found is mostly written as null, so that a script still finds the member.
 */
#include "host/CmdCheckJson.hpp"

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "check/PictureCoding.hpp"
#include "mapping/AS11ItemRules.hpp"

namespace mxfxmp::host {

namespace {

using Json = nlohmann::ordered_json;
namespace ck = mxfxmp::check;

// An empty optional becomes null, so a reader can tell a fact that was not found from a real 0.
template <class T>
Json Optional(const std::optional<T>& v)
{
    return v ? Json(*v) : Json(nullptr);
}

// The ratio is written as text made by FormatRational, not as a JSON number.
Json RationalOrNull(const std::optional<ck::Rational>& r) { return r ? Json(ck::FormatRational(*r)) : Json(nullptr); }

// Visits the variant and lets the JSON library convert the alternative it holds. A new alternative
// in PlainValue must be convertible to Json, or this stops compiling.
Json Plain(const ck::PlainValue& value)
{
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            // The branch not taken is discarded at compile time, which keeps the conversion from
            // being tried on monostate. The lambda's declared Json return type gives the visitor
            // one result type for all alternatives, as std::visit demands.
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else
                return v;
        },
        value);
}

// Builds an object keyed by item name. An item's rule pointer must be set, since the key comes
// from it.
Json Items(const std::vector<ck::ItemFacts>& items, const ck::TimelineClock& clock)
{
    Json out = Json::object();
    for (const ck::ItemFacts& item : items) {
        Json entry = Json::object();
        // Value and presence are tested apart: an item that is present but has no value gives a
        // null value beside a display text.
        entry["value"] = item.value ? Plain(ck::PlainValueOf(*item.value)) : Json(nullptr);
        entry["display"] = item.present ? Json(ck::DisplayValue(item, clock)) : Json(nullptr);
        if (!item.error.empty())
            entry["error"] = item.error;
        // Assigned by key, so a second item of the same name would replace the first.
        out[std::string(item.rule->itemName)] = std::move(entry);
    }
    return out;
}

// Picks two items out of the core list. One that is listed without a value gives null; one that is
// not in the list at all leaves its member out.
Json Shim(const ck::MetadataCopyFacts& copy)
{
    Json shim = Json::object();
    for (const ck::ItemFacts& item : copy.core) {
        if (item.rule->itemName == "ShimName")
            shim["name"] = item.value ? Plain(ck::PlainValueOf(*item.value)) : Json(nullptr);
        else if (item.rule->itemName == "ShimVersion")
            shim["version"] = item.value ? Plain(ck::PlainValueOf(*item.value)) : Json(nullptr);
    }
    return shim;
}

Json Timeline(const ck::FileFacts& facts)
{
    const ck::TimelineFacts& t = facts.timeline;
    const ck::TimelineClock clock = ck::ClockOf(t);
    Json out = Json::object();
    out["editRate"] = RationalOrNull(t.editRate);
    out["duration"] = Optional(t.duration);
    // startTimecode and startFrame are the same point, once as text and once as the stored number;
    // the 0 asks for the timecode at the start itself.
    out["startTimecode"] = t.startTimecode ? Json(ck::FormatTimecodeAt(*t.startTimecode, 0, clock.base)) : Json(nullptr);
    out["startFrame"] = Optional(t.startTimecode);
    out["timecodeBase"] = t.timecodeBase;
    out["dropFrame"] = t.dropFrame;
    return out;
}

// Returns the parts and fills `breaks` on the side, because both come from one ProgrammeOf view.
Json Programme(const ck::FileFacts& facts, Json& breaks)
{
    const ck::ProgrammeView view = ck::ProgrammeOf(facts);
    Json parts = Json::array();
    for (const ck::PartView& p : view.parts) {
        Json part = Json::object();
        part["number"] = Optional(p.number);
        part["total"] = Optional(p.total);
        part["offset"] = p.offset;
        part["duration"] = Optional(p.duration);
        part["start"] = p.start;
        // The view marks an unknown duration or end by an empty text, which goes out as null.
        part["durationTimecode"] = p.durationText.empty() ? Json(nullptr) : Json(p.durationText);
        part["end"] = p.end.empty() ? Json(nullptr) : Json(p.end);
        parts.push_back(std::move(part));
    }
    // Set to an array even when there are no breaks: the caller passes null on when this function
    // was not run, so [] and null mean different things.
    breaks = Json::array();
    for (const ck::BreakView& b : view.breaks) {
        Json br = Json::object();
        // Shifted by one: a break whose `after` is 0 is reported as afterPart 1.
        br["afterPart"] = b.after + 1;
        br["offset"] = b.offset;
        br["duration"] = b.duration;
        br["start"] = b.start;
        br["durationTimecode"] = b.durationText;
        breaks.push_back(std::move(br));
    }
    return parts;
}

Json Essence(const ck::FileFacts& facts)
{
    const ck::EssenceFacts& e = facts.essence;
    Json out = Json::object();
    if (const auto& p = e.picture) {
        Json picture = Json::object();
        picture["coding"] = p->coding ? Json(p->coding->toString()) : Json(nullptr);
        // The name is empty both without a coding and for a coding that has no name; codingName is
        // null in both cases, but in the second `coding` still holds the identifier.
        const std::string name = p->coding ? ck::PictureCodingName(*p->coding) : std::string();
        picture["codingName"] = name.empty() ? Json(nullptr) : Json(name);
        picture["width"] = Optional(ck::FrameWidth(*p));
        picture["height"] = Optional(ck::FrameHeight(*p));
        picture["storedWidth"] = Optional(p->storedWidth);
        picture["storedHeight"] = Optional(p->storedHeight);
        picture["displayWidth"] = Optional(p->displayWidth);
        picture["displayHeight"] = Optional(p->displayHeight);
        picture["frameLayout"] = p->frameLayout ? Json(ck::FrameLayoutName(*p->frameLayout)) : Json(nullptr);
        // Guarded by the layout, so that an unknown layout is not reported as a plain yes or no.
        picture["interlaced"] = p->frameLayout ? Json(ck::IsInterlaced(*p)) : Json(nullptr);
        picture["frameRate"] = RationalOrNull(p->sampleRate);
        picture["aspectRatio"] = RationalOrNull(p->aspectRatio);
        if (const auto afd = ck::ActiveFormatOf(facts)) {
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
    // A count of its own, not the length of the `sound` array below, so the two need not agree.
    out["soundTracks"] = e.soundTracks;
    Json sound = Json::array();
    for (const ck::SoundFacts& s : e.sound) {
        Json d = Json::object();
        d["trackID"] = Optional(s.linkedTrackID);
        d["channels"] = Optional(s.channelCount);
        d["samplingRate"] = RationalOrNull(s.samplingRate);
        d["bits"] = Optional(s.quantizationBits);
        sound.push_back(std::move(d));
    }
    out["sound"] = std::move(sound);
    return out;
}

// Joins two lists: a metadata copy names its partition by index, so the loops go by index and the
// order of facts.partitions must not be changed before this runs.
Json Partitions(const ck::FileFacts& facts)
{
    Json out = Json::array();
    for (std::size_t i = 0; i < facts.partitions.size(); ++i) {
        const ck::PartitionFacts& p = facts.partitions[i];
        Json part = Json::object();
        part["kind"] = ck::PartitionKindName(p);
        part["status"] = ck::PartitionStatusName(p);
        part["closed"] = p.closed();
        part["complete"] = p.complete();
        part["offset"] = p.offset;
        part["kagSize"] = p.kagSize;
        part["headerByteCount"] = p.headerByteCount;
        part["indexByteCount"] = p.indexByteCount;
        part["indexSID"] = p.indexSID;
        part["bodySID"] = p.bodySID;
        // Stays null for a partition that no metadata copy points to.
        Json metadata = nullptr;
        for (std::size_t c = 0; c < facts.copies.size(); ++c) {
            const ck::MetadataCopyFacts& copy = facts.copies[c];
            if (copy.partition != i)
                continue;
            metadata = Json::object();
            metadata["decoded"] = copy.decoded;
            if (!copy.error.empty())
                metadata["error"] = copy.error;
            metadata["as11Core"] = copy.hasCore;
            metadata["ukdpp"] = copy.hasUKDPP;
            // valuesCopy is an index into the copies, not the partitions: with valuesCopy 1 and
            // copies[1].partition 3, partition 3 is the one marked as shown.
            metadata["shown"] = facts.valuesCopy == c;
            metadata["final"] = facts.valuesCopy == c && facts.valuesCopyIsFinal;
        }
        part["metadata"] = std::move(metadata);
        out.push_back(std::move(part));
    }
    return out;
}

} // namespace

Json CheckResultJson(const ck::CheckResult& result)
{
    const ck::FileFacts& facts = result.facts;
    Json out = Json::object();
    out["SourceFile"] = facts.path;
    out["shape"] = kCheckJsonShape;
    out["shapeVersion"] = kCheckJsonShapeVersion;
    out["result"] = std::string(ck::VerdictName(result.overall()));
    out["counts"] = {{"fail", result.fails}, {"warn", result.warns}, {"pass", result.passes}};
    out["size"] = facts.size;
    out["bytesRead"] = facts.bytesRead;
    out["error"] = facts.fatal.empty() ? Json(nullptr) : Json(facts.fatal);

    // After a fatal error no copy is used, so the members that need one are null, while the others
    // still report what the facts hold.
    const ck::MetadataCopyFacts* copy = facts.fatal.empty() ? facts.values() : nullptr;
    const ck::TimelineClock clock = ck::ClockOf(facts.timeline);
    // The pointer is tested first; the uses of `copy` below all stand behind `as11` and rely on
    // that.
    const bool as11 = copy && copy->decoded && copy->hasCore;
    out["shim"] = as11 ? Shim(*copy) : Json(nullptr);
    out["mxfVersion"] = facts.mxfVersion ? Json(ck::FormatVersion(*facts.mxfVersion)) : Json(nullptr);
    out["timeline"] = Timeline(facts);
    out["core"] = as11 ? Items(copy->core, clock) : Json(nullptr);
    out["ukdpp"] = as11 && copy->hasUKDPP ? Items(copy->ukdpp, clock) : Json(nullptr);
    // Programme fills this while `parts` is being set, so `parts` has to be written before
    // `breaks` is read.
    Json breaks;
    out["parts"] = as11 && copy->segmentation.trackFound ? Programme(facts, breaks) : Json(nullptr);
    out["breaks"] = breaks.is_null() ? Json(nullptr) : breaks;
    out["essence"] = Essence(facts);
    out["partitions"] = Partitions(facts);
    Json rip = Json::object();
    rip["present"] = facts.rip.present;
    Json entries = Json::array();
    for (const ck::RIPEntry& e : facts.rip.entries)
        entries.push_back({{"bodySID", e.bodySID}, {"offset", e.byteOffset}});
    rip["entries"] = std::move(entries);
    out["rip"] = std::move(rip);

    // The findings keep the order the check gave them.
    Json verdicts = Json::array();
    for (const ck::Finding& f : result.findings) {
        Json v = Json::object();
        v["rule"] = std::string(f.rule);
        v["verdict"] = std::string(ck::VerdictName(f.verdict));
        v["item"] = f.item;
        v["value"] = f.value;
        v["message"] = f.message;
        verdicts.push_back(std::move(v));
    }
    out["verdicts"] = std::move(verdicts);
    return out;
}

} // namespace mxfxmp::host
