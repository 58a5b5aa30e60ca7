#pragma once
// Text forms that AS-11 values take in XMP where the XMP core has no type of its own:
// rationals "num:den", versions "major.minor" and "; "-separated lists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

struct RationalValue {
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    friend bool operator==(const RationalValue&, const RationalValue&) = default;
};

struct VersionValue {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    friend bool operator==(const VersionValue&, const VersionValue&) = default;
};

// "16:9", "-1:2".
std::string FormatRational(RationalValue value);

// Reads two signed decimal numbers joined by ':' or '/' ("16:9", "14/9": JSON shows ratios with
// a slash), white space around them allowed; anything more ("16:9:1", "16:9 wide") is refused
// rather than cut. A number outside the 32-bit range is refused rather than wrapped.
std::optional<RationalValue> ScanRational(std::string_view text);

// "1.1".
std::string FormatVersion(VersionValue value);

// Reads two unsigned decimal numbers joined by '.', each 0-255 as a version item holds them:
// "257.3" and "-1.1" are refused rather than wrapped, "1.1.1" and "1.1x" rather than cut.
std::optional<VersionValue> ScanVersion(std::string_view text);

// The separator of the list-valued UK DPP texts (distributor, video and audio comments).
inline constexpr std::string_view kTextListSeparator = "; ";

// Splits at each "; ": "a; b" gives a and b, "a;b" stays whole, "a; ; b" has an empty middle
// item, a trailing "; " adds no item, the empty text gives no item at all.
std::vector<std::string> SplitTextList(std::string_view text);

// Joins items with "; ". An item that could not be read (nullopt) or is empty still keeps its
// separator, so the positions of the other items survive.
std::string JoinTextList(const std::vector<std::optional<std::string>>& items);

} // namespace XMP_PLUGIN
