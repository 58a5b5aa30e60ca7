#pragma once
// What each AS-11 core, segmentation and UK DPP item may hold: whether a delivery needs it, the
// limits of its text, the range and the named values of its number, its language rule. One row
// per item; the store refuses values that break a row, `mxfxmp check` checks files against the
// rows, `mxfxmp list` shows them. The property map says how values convert; this says which
// values are allowed.

#include "mapping/AS11ValueKind.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

enum class AS11Framework : std::uint8_t {
    Core,              // AS-11 core framework
    Segmentation,      // AS-11 segmentation framework (one per part)
    UKDPP,             // UK DPP framework
    PictureDescriptor, // the picture essence descriptor (active format description)
};
std::string_view AS11FrameworkName(AS11Framework framework);

// The item's type in the MXF file.
enum class AS11ItemType : std::uint8_t {
    UTF16Text, Boolean, UInt8, UInt16, VersionType, Rational, Position, Length, Timestamp,
};
std::string_view AS11ItemTypeName(AS11ItemType type);

enum class AS11Requirement : std::uint8_t {
    Required,    // every delivery holds it; it cannot be removed
    Optional,
    Conditional, // optional, but expected when its condition property holds one of its values
};

enum class AS11LanguageRule : std::uint8_t {
    None,
    ISO6392, // an ISO 639-2 code; "zxx" says there is no linguistic content
};

struct AS11NamedValue {
    std::int64_t value;
    std::string_view name;
};

struct AS11IntegerRange {
    std::int64_t min;
    std::int64_t max;
};

struct AS11ItemRule {
    AS11Framework framework = AS11Framework::Core;
    std::string_view itemName;     // as the AS-11 documents name it: "SeriesTitle", "3DType"
    std::string_view propertyPath; // "as11c:seriesTitle"; empty for items no property maps to
    AS11ItemType type = AS11ItemType::UTF16Text;
    AS11Requirement requirement = AS11Requirement::Optional;
    // Conditional: the property whose value makes this item expected, and those values
    // (1 stands for true of a Boolean).
    std::string_view conditionProperty;
    std::span<const std::int64_t> conditionValues;
    // Texts: the most characters (code points) a value may have; 0 when only the item's own bound holds.
    std::uint32_t textLimit = 0;
    // Numbers (and years): the allowed range, narrower than the type's width where it says so.
    std::optional<AS11IntegerRange> range;
    // Numbers: when not empty, only these values are allowed.
    std::span<const AS11NamedValue> namedValues;
    // Texts: when not empty, only these texts are allowed (the shim names and version this
    // plug-in maintains).
    std::span<const std::string_view> allowedTexts;
    AS11LanguageRule language = AS11LanguageRule::None;
    // What the limits do not say: "a year", "= the number of segments".
    std::string_view note;
};

// Every row: core items, then segmentation, then UK DPP, then the picture descriptor's AFD.
std::span<const AS11ItemRule> GetAS11ItemRules();

// The row of a prefixed property path ("as11u:genre"), or null.
const AS11ItemRule* FindAS11ItemRule(std::string_view propertyPath);

// The row of an item by its framework and name ("UKDPP", "Genre"), or null.
const AS11ItemRule* FindAS11ItemRule(AS11Framework framework, std::string_view itemName);

// The name of a number's named value ("EBU R 128" for AudioLoudnessStandard 1), or empty.
std::string_view AS11ValueName(const AS11ItemRule& rule, std::int64_t value);

// The item's bound on any text, whatever its row says: a local set item holds at most 65,535
// bytes, and real files end their texts with a 0x0000 unit counted in that length.
inline constexpr std::uint32_t kAS11MaxTextUnits = 32766;

// What the row allows, in a line for people: "at most 127 characters",
// "0 = hard of hearing, 1 = translation", "an ISO 639-2 code (zxx: none)".
std::string DescribeAllowedValues(const AS11ItemRule& rule);

// One mapped property as `mxfxmp list` shows it: the property, how its value is written in the
// packet, and the item it maps to with that item's rules.
struct AS11PropertyInfo {
    std::string_view propertyPath; // "as11c:seriesTitle"
    AS11ValueKind kind;
    const AS11ItemRule* rule; // never null
};

// Every property of the AS-11 namespaces that reaches a file, in map order, as11s:afd last.
std::vector<AS11PropertyInfo> ListAS11Properties();

// The known property names nearest to a name that is not one (at most `limit`, nearest first):
// a letter-case slip, a wrong prefix or a few mistyped letters. Empty when nothing is near.
std::vector<std::string> SuggestPropertyNames(std::string_view name, std::size_t limit = 3);

} // namespace XMP_PLUGIN
