#pragma once
// A temporal track: a name, a frame rate and its markers ordered by start time.

#include "sdk/xmp/temporal/XMPTemporalMetadataInfo.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace orvtemporalxmp {

class XMPTrack {
public:
    // Markers keyed by start time; markers that start together keep the order they were added.
    using MarkerList = std::multimap<std::int64_t, XMPTemporalMetadataInfo>;

    XMPTrack() = default;
    explicit XMPTrack(std::string name) : name_(std::move(name)) {}

    void GetTrackName(std::string* name) const
    {
        if (name)
            *name = name_;
    }
    const std::string& TrackName() const { return name_; }
    void SetTrackName(std::string name) { name_ = std::move(name); }

    // Frames per second = numerator / denominator.
    std::int64_t frameRateNumerator = 0;
    std::int64_t frameRateDenominator = 1;

    MarkerList::const_iterator MarkerListIteratorBegin() const { return markers_.begin(); }
    MarkerList::const_iterator MarkerListIteratorEnd() const { return markers_.end(); }
    std::size_t MarkerCount() const { return markers_.size(); }

    void AddMarker(const XMPTemporalMetadataInfo& marker) { markers_.emplace(marker.startTime, marker); }
    void ClearMarkers() { markers_.clear(); }

    bool operator==(const XMPTrack&) const = default;

private:
    std::string name_;
    MarkerList markers_;
};

} // namespace orvtemporalxmp
