#pragma once
// The temporal view of an XMP packet: its tracks and their markers, read from and written to
// the packet's temporal namespace (the form is described in the README).

#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/temporal/XMPTrack.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace orvtemporalxmp {

// Raised for temporal data that cannot be read or written (a track or marker in a wrong form).
class TemporalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XMPDocOpsTemporal {
public:
    using TrackList = std::vector<XMPTrack>;

    XMPDocOpsTemporal() = default;
    ~XMPDocOpsTemporal() = default;

    // Reads the packet's tracks, replacing any this object held. The path and options are
    // accepted for the callers' sake; no file is opened.
    void OpenXMP(const SXMPMeta& meta, const char* filePath = "", XMP_OptionBits options = 0);
    void OpenXMP(const SXMPMeta* meta, const char* filePath = "", XMP_OptionBits options = 0);

    // Writes every track into the packet, replacing the tracks it held before.
    void StoreXMP(SXMPMeta& meta) const;

    TrackList::iterator TrackListIteratorBegin() { return tracks_.begin(); }
    TrackList::iterator TrackListIteratorEnd() { return tracks_.end(); }
    TrackList::const_iterator TrackListIteratorBegin() const { return tracks_.begin(); }
    TrackList::const_iterator TrackListIteratorEnd() const { return tracks_.end(); }
    std::size_t TrackCount() const { return tracks_.size(); }

    XMPTrack& AddTrack(const std::string& name);
    void ClearTracks() { tracks_.clear(); }

private:
    TrackList tracks_;
};

} // namespace orvtemporalxmp
