/*
 * Moves the list of tracks between memory and the packet. On opening, a short-lived Reader first
 * gathers the numbered marker fields in one walk of the packet, then builds each track and its
 * markers by path and picks the gathered fields up by marker path. Storing removes the old tracks
 * and writes the list back under the same paths. Both directions share the path helpers, so a
 * change to a path must suit reading and writing alike. Errors from the packet leave here as
 * TemporalError.
 */
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

#include "sdk/xmp/XMP_Namespaces.hpp"

#include <cstdlib>

namespace orvtemporalxmp {

namespace {

constexpr const char* kNS = xmp_ns::kTemporal;
constexpr const char* kTracks = "temporal:tracks";

std::string trackPath(std::size_t track) { return std::string(kTracks) + "[" + std::to_string(track) + "]"; }

// Indexes count from 1: track 2, marker 3 gives "temporal:tracks[2]/temporal:markers[3]". Reader
// also uses this string as its key for fields, so its spelling must match the paths ListProperties
// reports.
std::string markerPath(std::size_t track, std::size_t marker)
{
    return trackPath(track) + "/temporal:markers[" + std::to_string(marker) + "]";
}

// Field n of a marker is the struct field temporal:field<n>.
bool fieldNumber(const std::string& path, std::string_view prefix, int* number)
{
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as
    // the leaf.
    const auto slash = path.rfind('/');
    std::string_view leaf = std::string_view(path).substr(slash + 1);
    if (leaf.substr(0, prefix.size()) != prefix)
        return false;
    leaf.remove_prefix(prefix.size());
    // At most six digits keeps n within 999999, so the sum below cannot overflow an int. The bare
    // prefix without a number is refused.
    if (leaf.empty() || leaf.size() > 6)
        return false;
    int n = 0;
    for (char c : leaf) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    *number = n;
    return true;
}

// Serves a single tracks() call: fields_ is filled once and not cleared. It keeps a reference to
// the packet, which must outlive it.
class Reader {
public:
    explicit Reader(const SXMPMeta& meta) : meta_(meta) {}

    std::vector<XMPTrack> tracks()
    {
        // Has to run before any track is built, because marker() only looks fields up in the map
        // and would find none.
        collectMarkerFields();
        std::vector<XMPTrack> result;
        const XMP_Index count = meta_.ArrayItemCount(kNS, kTracks);
        for (XMP_Index t = 1; t <= count; ++t)
            result.push_back(track(static_cast<std::size_t>(t)));
        return result;
    }

private:
    // value starts as the fallback, so a read that leaves it untouched yields that. A false result
    // throws only for a required field, and the message names the path.
    std::int64_t int64Field(const std::string& path, std::int64_t fallback, bool required, const char* what)
    {
        std::int64_t value = fallback;
        if (!meta_.ReadInt64(kNS, path.c_str(), &value) && required)
            throw TemporalError(std::string("temporal: ") + what + " is missing (" + path + ")");
        return value;
    }

    XMPTrack track(std::size_t t)
    {
        const std::string base = trackPath(t);
        XMPTrack track;
        std::string name;
        // The result is not checked, so a track without a name is not an error.
        meta_.ReadText(kNS, (base + "/temporal:name").c_str(), &name);
        track.SetTrackName(name);
        // Neither part is required; a track with no frame rate reads as 0/1.
        track.frameRateNumerator = int64Field(base + "/temporal:frameRateNumerator", 0, false, "frame rate");
        track.frameRateDenominator = int64Field(base + "/temporal:frameRateDenominator", 1, false, "frame rate");
        const std::string markers = base + "/temporal:markers";
        const XMP_Index count = meta_.ArrayItemCount(kNS, markers.c_str());
        for (XMP_Index m = 1; m <= count; ++m)
            track.AddMarker(marker(t, static_cast<std::size_t>(m)));
        return track;
    }

    XMPTemporalMetadataInfo marker(std::size_t t, std::size_t m)
    {
        const std::string base = markerPath(t, m);
        XMPTemporalMetadataInfo info;
        // The start is the one value a marker must have: without it the whole read fails with a
        // TemporalError.
        info.startTime = int64Field(base + "/temporal:start", 0, true, "marker start");
        info.duration = int64Field(base + "/temporal:duration", 0, false, "marker duration");
        // The key equals markerPath(t, m). A marker without numbered fields has no entry, which is
        // normal.
        if (auto it = fields_.find(base); it != fields_.end())
            for (const auto& [n, text] : it->second)
                info.SetMarkerField(n, text);
        const std::string cues = base + "/temporal:cuePoints";
        const XMP_Index cueCount = meta_.ArrayItemCount(kNS, cues.c_str());
        for (XMP_Index c = 1; c <= cueCount; ++c) {
            const std::string item = cues + "[" + std::to_string(c) + "]";
            XMPCuePointParam param;
            meta_.ReadText(kNS, (item + "/temporal:key").c_str(), &param.key);
            meta_.ReadText(kNS, (item + "/temporal:value").c_str(), &param.value);
            info.cuePointParams.push_back(std::move(param));
        }
        return info;
    }

    // One pass over the packet for every marker's numbered fields: the simple values at
    // "temporal:tracks[t]/temporal:markers[m]/temporal:field<n>".
    void collectMarkerFields()
    {
        const std::string head = std::string(kTracks) + "[";
        meta_.ListProperties([&](const char*, const char* path, const char* value, XMP_OptionBits) {
            const std::string_view p(path);
            // The walk reports other properties as well; this drops paths that do not begin inside
            // an item of the tracks array.
            if (p.substr(0, head.size()) != head)
                return;
            const auto leafSlash = p.rfind('/');
            const auto markersAt = p.find("/temporal:markers[");
            // Lets through paths with exactly two slashes, the first of them opening the markers
            // step. "temporal:tracks[1]/temporal:markers[2]/temporal:field3" passes and is filed
            // as number 3 under "temporal:tracks[1]/temporal:markers[2]". A track's name has no
            // markers step, and a cue point's key has a third slash, so both are dropped.
            if (leafSlash == std::string_view::npos || markersAt == std::string_view::npos ||
                p.find('/') != markersAt ||
                p.find('/', markersAt + 1) != leafSlash)
                return;
            int n = 0;
            // Other leaves of a marker, such as its start, fail this test. The text is copied into
            // the map, so it does not depend on the callback's pointer afterwards.
            if (fieldNumber(std::string(p), "temporal:field", &n))
                fields_[std::string(p.substr(0, leafSlash))].emplace_back(n, value);
        });
    }

    const SXMPMeta& meta_;
    std::map<std::string, std::vector<std::pair<int, std::string>>> fields_;
};

} // namespace

void XMPDocOpsTemporal::OpenXMP(const SXMPMeta& meta, const char*, XMP_OptionBits)
{
    try {
        // tracks_ is assigned only once the whole read has succeeded, so a throw leaves the
        // earlier tracks in place. A TemporalError from Reader is not an XMP_Error and passes the
        // handler unchanged.
        tracks_ = Reader(meta).tracks();
    } catch (const XMP_Error& e) {
        throw TemporalError(std::string("temporal: cannot read the tracks: ") + e.GetErrMsg());
    }
}

void XMPDocOpsTemporal::OpenXMP(const SXMPMeta* meta, const char* filePath, XMP_OptionBits options)
{
    if (!meta)
        throw TemporalError("temporal: OpenXMP without a metadata object");
    OpenXMP(*meta, filePath, options);
}

// The reference points into a vector: another AddTrack, ClearTracks or OpenXMP can invalidate it,
// so finish with one track before adding the next.
XMPTrack& XMPDocOpsTemporal::AddTrack(const std::string& name)
{
    tracks_.emplace_back(name);
    return tracks_.back();
}

void XMPDocOpsTemporal::StoreXMP(SXMPMeta& meta) const
{
    try {
        // Removing first keeps leftovers out when the new list is shorter. With no tracks the
        // packet ends up without the array rather than with an empty one.
        meta.RemoveProperty(kNS, kTracks);
        if (tracks_.empty())
            return;
        // The array is created as ordered before its items are written, since tracks and markers
        // are addressed by position. The same is done for markers and cue points below.
        meta.WriteText(kNS, kTracks, "", kXMP_PropArrayIsOrdered);
        std::size_t t = 0;
        for (const XMPTrack& track : tracks_) {
            const std::string base = trackPath(++t);
            meta.WriteText(kNS, (base + "/temporal:name").c_str(), track.TrackName());
            meta.WriteInt64(kNS, (base + "/temporal:frameRateNumerator").c_str(), track.frameRateNumerator);
            meta.WriteInt64(kNS, (base + "/temporal:frameRateDenominator").c_str(), track.frameRateDenominator);
            const std::string markers = base + "/temporal:markers";
            meta.WriteText(kNS, markers.c_str(), "", kXMP_PropArrayIsOrdered);
            std::size_t m = 0;
            // Markers are numbered by their place in this iteration, not by the key they are held
            // under.
            for (auto it = track.MarkerListIteratorBegin(); it != track.MarkerListIteratorEnd(); ++it) {
                const XMPTemporalMetadataInfo& info = it->second;
                const std::string mb = markerPath(t, ++m);
                meta.WriteInt64(kNS, (mb + "/temporal:start").c_str(), info.startTime);
                meta.WriteInt64(kNS, (mb + "/temporal:duration").c_str(), info.duration);
                for (const auto& [number, text] : info.MarkerFields()) {
                    // A negative number would give a name like "temporal:field-1", which
                    // fieldNumber rejects on reading. This error also passes the handler below
                    // unchanged.
                    if (number < 0)
                        throw TemporalError("temporal: marker field numbers start at 0");
                    meta.WriteText(kNS, (mb + "/temporal:field" + std::to_string(number)).c_str(), text);
                }
                // Cue points get an array only when there are some, whereas the markers array is
                // written even for a track with no markers.
                if (!info.cuePointParams.empty()) {
                    const std::string cues = mb + "/temporal:cuePoints";
                    meta.WriteText(kNS, cues.c_str(), "", kXMP_PropArrayIsOrdered);
                    std::size_t c = 0;
                    for (const auto& param : info.cuePointParams) {
                        const std::string item = cues + "[" + std::to_string(++c) + "]";
                        meta.WriteText(kNS, (item + "/temporal:key").c_str(), param.key);
                        meta.WriteText(kNS, (item + "/temporal:value").c_str(), param.value);
                    }
                }
            }
        }
    } catch (const XMP_Error& e) {
        throw TemporalError(std::string("temporal: cannot store the tracks: ") + e.GetErrMsg());
    }
}

} // namespace orvtemporalxmp
