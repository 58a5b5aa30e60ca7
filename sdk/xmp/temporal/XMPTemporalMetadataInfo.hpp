#pragma once
// One temporal marker: where it starts, how long it lasts, numbered text fields and a list of
// cue-point parameters. Times count ticks of 1/254016000000 second.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvtemporalxmp {

// 254016000000 is divisible by every common frame rate (23.976, 24, 25, 29.97, 50, 59.94, ...).
inline constexpr std::int64_t kTicksPerSecond = 254016000000LL;

// Marker field numbers with a fixed meaning.
enum MarkerField : int { kMarkerFieldType = 7 };

struct XMPCuePointParam {
    std::string key;
    std::string value;
    bool operator==(const XMPCuePointParam&) const = default;
};

class XMPTemporalMetadataInfo {
public:
    std::int64_t startTime = 0;
    std::int64_t duration = 0;
    std::vector<XMPCuePointParam> cuePointParams;

    // The field's text, or nullptr when the marker has no such field.
    const std::string* GetMarkerFieldPtr(int field) const
    {
        const auto it = fields_.find(field);
        return it == fields_.end() ? nullptr : &it->second;
    }
    void SetMarkerField(int field, std::string text) { fields_[field] = std::move(text); }
    void RemoveMarkerField(int field) { fields_.erase(field); }
    const std::map<int, std::string>& MarkerFields() const { return fields_; }

    bool operator==(const XMPTemporalMetadataInfo&) const = default;

private:
    std::map<int, std::string> fields_;
};

} // namespace orvtemporalxmp
