/*
 * Holds the table of AS-11 item rules and answers questions about it. Small constexpr builders
 * make the rows at compile time; some start a row, others take a finished row and return it with a
 * condition, range, note or list of allowed texts added. The lookups scan the table from the top
 * and return pointers into it, which stay valid for the whole run. Other functions put a row's
 * limits into words, list the mapped properties with their rows, and suggest near property names
 * for a misspelt one. The tables are constant, so the calls need no order and share no changing
 * state.
 */
#include "mapping/AS11ItemRules.hpp"

#include "mapping/AS11Namespaces.hpp"
#include "mapping/AS11PropertyMap.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace XMP_PLUGIN {

namespace {

using F = AS11Framework;
using T = AS11ItemType;
using R = AS11Requirement;

// Limits count characters as CountCharacters does, that is code points, not UTF-16 units or UTF-8
// bytes. A text of exactly 127 characters passes and one of 128 fails.
constexpr std::uint32_t kShortText = 127;
constexpr std::uint32_t kSynopsisText = 250;

constexpr AS11ItemRule Text(F framework, std::string_view item, std::string_view path, R requirement,
                            std::uint32_t limit = kShortText)
{
    AS11ItemRule rule;
    rule.framework = framework;
    rule.itemName = item;
    rule.propertyPath = path;
    rule.type = T::UTF16Text;
    rule.requirement = requirement;
    rule.textLimit = limit;
    return rule;
}

// Passes 0 as the limit, which switches the length check off; the ISO 639-2 check already refuses
// anything that is not a code.
constexpr AS11ItemRule Language(F framework, std::string_view item, std::string_view path, R requirement)
{
    AS11ItemRule rule = Text(framework, item, path, requirement, 0);
    rule.language = AS11LanguageRule::ISO6392;
    return rule;
}

// Sets no limit, range, names or note, so a row made by this alone accepts each value of its type
// that passes the checks tied to the type itself, such as a ratio above 0.
constexpr AS11ItemRule Of(F framework, std::string_view item, std::string_view path, T type, R requirement)
{
    AS11ItemRule rule;
    rule.framework = framework;
    rule.itemName = item;
    rule.propertyPath = path;
    rule.type = type;
    rule.requirement = requirement;
    return rule;
}

// Named rows are always UInt8. The rule keeps a span and not a copy, so the array passed in must
// live as long as the table; the constexpr arrays at namespace scope do.
constexpr AS11ItemRule Named(F framework, std::string_view item, std::string_view path, R requirement,
                             std::span<const AS11NamedValue> values)
{
    AS11ItemRule rule = Of(framework, item, path, T::UInt8, requirement);
    rule.namedValues = values;
    return rule;
}

// Optional items a delivery is expected to hold when another item says so.
constexpr AS11ItemRule ExpectedWhen(AS11ItemRule rule, std::string_view property, std::span<const std::int64_t> values)
{
    // Overwrites the requirement the inner builder was given: a row written as Optional ends up
    // Conditional. The condition values are numbers even where the property is a Boolean.
    rule.requirement = R::Conditional;
    rule.conditionProperty = property;
    rule.conditionValues = values;
    return rule;
}

// Both ends belong to the range. The note is replaced even when none is given, so Noted has to
// wrap Ranged and not the other way round, or its text would be lost.
constexpr AS11ItemRule Ranged(AS11ItemRule rule, std::int64_t min, std::int64_t max, std::string_view note = {})
{
    rule.range = AS11IntegerRange{min, max};
    rule.note = note;
    return rule;
}

constexpr AS11ItemRule Noted(AS11ItemRule rule, std::string_view note)
{
    rule.note = note;
    return rule;
}

// The note must read on after "not", because the fault message is built that way: not the shim
// version this plug-in maintains: one of "1.1".
constexpr AS11ItemRule Only(AS11ItemRule rule, std::span<const std::string_view> texts, std::string_view note)
{
    rule.allowedTexts = texts;
    rule.note = note;
    return rule;
}

// True is matched as the number 1, since condition values are integers.
constexpr std::array<std::int64_t, 1> kWhenTrue{1};
// Signing is "0 yes, 1 no, 2 signer only": a sign language is expected for 0 and 2.
constexpr std::array<std::int64_t, 2> kWhenSigning{0, 2};

// 53 layouts numbered 0 to 52 plus 255 make the 54 entries. The array size must follow the list: a
// larger one would add entries with an empty name. DescribeAllowedValues sums this table up in a
// fixed sentence, so a change here needs one there too.
constexpr std::array<AS11NamedValue, 54> kAudioTrackLayouts{{
    {0, "EBU R 48: 1a"}, {1, "EBU R 48: 1b"}, {2, "EBU R 48: 1c"}, {3, "EBU R 48: 2a"}, {4, "EBU R 48: 2b"},
    {5, "EBU R 48: 2c"}, {6, "EBU R 48: 3a"}, {7, "EBU R 48: 3b"}, {8, "EBU R 48: 4a"}, {9, "EBU R 48: 4b"},
    {10, "EBU R 48: 4c"}, {11, "EBU R 48: 5a"}, {12, "EBU R 48: 5b"}, {13, "EBU R 48: 6a"},
    {14, "EBU R 48: 6b"}, {15, "EBU R 48: 7a"}, {16, "EBU R 48: 7b"}, {17, "EBU R 48: 8a"},
    {18, "EBU R 48: 8b"}, {19, "EBU R 48: 8c"}, {20, "EBU R 48: 9a"}, {21, "EBU R 48: 9b"},
    {22, "EBU R 48: 10a"}, {23, "EBU R 48: 11a"}, {24, "EBU R 48: 11b"}, {25, "EBU R 48: 11c"},
    {26, "EBU R 123: 2a"}, {27, "EBU R 123: 4a"}, {28, "EBU R 123: 4b"}, {29, "EBU R 123: 4c"},
    {30, "EBU R 123: 8a"}, {31, "EBU R 123: 8b"}, {32, "EBU R 123: 8c"}, {33, "EBU R 123: 8d"},
    {34, "EBU R 123: 8e"}, {35, "EBU R 123: 8f"}, {36, "EBU R 123: 8g"}, {37, "EBU R 123: 8h"},
    {38, "EBU R 123: 8i"}, {39, "EBU R 123: 12a"}, {40, "EBU R 123: 12b"}, {41, "EBU R 123: 12c"},
    {42, "EBU R 123: 12d"}, {43, "EBU R 123: 12e"}, {44, "EBU R 123: 12f"}, {45, "EBU R 123: 12g"},
    {46, "EBU R 123: 12h"}, {47, "EBU R 123: 16a"}, {48, "EBU R 123: 16b"}, {49, "EBU R 123: 16c"},
    {50, "EBU R 123: 16d"}, {51, "EBU R 123: 16e"}, {52, "EBU R 123: 16f"}, {255, "undefined"},
}};
// Used by both the closed and the open captions rows, so a value added here is accepted for both.
constexpr std::array<AS11NamedValue, 2> kCaptionsTypes{{{0, "hard of hearing"}, {1, "translation"}}};
constexpr std::array<AS11NamedValue, 4> k3DTypes{
    {{0, "side by side"}, {1, "dual"}, {2, "left eye only"}, {3, "right eye only"}}};
// Here 0 means yes and 1 means no, the reverse of a Boolean; these numbers must not be tested for
// truth.
constexpr std::array<AS11NamedValue, 3> kPSEPass{{{0, "yes"}, {1, "no"}, {2, "not tested"}}};
constexpr std::array<AS11NamedValue, 2> kLoudnessStandards{{{0, "none"}, {1, "EBU R 128"}}};
constexpr std::array<AS11NamedValue, 2> kAudioDescriptionTypes{{{0, "control data / narration"}, {1, "AD mix"}}};
constexpr std::array<AS11NamedValue, 3> kSigning{{{0, "yes"}, {1, "no"}, {2, "signer only"}}};
constexpr std::array<AS11NamedValue, 2> kSignLanguages{{{0, "British Sign Language"}, {1, "Makaton"}}};

// The shims whose metadata this plug-in keeps; a file named otherwise is left alone, so a store
// must not rename it into one.
constexpr std::array<std::string_view, 4> kMaintainedShimNames{
    "UK DPP HD", "UK DPP SD", "UK DPP HD VLTO_PLACEHOLDER", "UK DPP SD VLTO_PLACEHOLDER"};
// Compared with the text FormatVersion makes of major and minor, not with numbers.
constexpr std::array<std::string_view, 1> kMaintainedShimVersions{"1.1"};

// A new property needs a row here to be found, checked or suggested. The lookups return the first
// match, so a path or a pair of framework and item name should occur once. Row order also shows in
// the suggestions, where equally near names keep it. An empty path marks an item that no property
// maps to.
constexpr std::array kRules{
    // AS-11 core framework
    Text(F::Core, "SeriesTitle", "as11c:seriesTitle", R::Required),
    Text(F::Core, "ProgrammeTitle", "as11c:programmeTitle", R::Required),
    Text(F::Core, "EpisodeTitleNumber", "as11c:episodeTitleNumber", R::Required),
    Only(Text(F::Core, "ShimName", "as11c:shimName", R::Required), kMaintainedShimNames,
         "a shim name this plug-in maintains"),
    Only(Of(F::Core, "ShimVersion", "as11c:shimVersion", T::VersionType, R::Required), kMaintainedShimVersions,
         "the shim version this plug-in maintains"),
    Named(F::Core, "AudioTrackLayout", "as11c:audioTrackLayout", R::Required, kAudioTrackLayouts),
    Language(F::Core, "PrimaryAudioLanguage", "as11c:primaryAudioLanguage", R::Required),
    Of(F::Core, "ClosedCaptionsPresent", "as11c:closedCaptionsPresent", T::Boolean, R::Required),
    ExpectedWhen(Named(F::Core, "ClosedCaptionsType", "as11c:closedCaptionsType", R::Optional, kCaptionsTypes),
                 "as11c:closedCaptionsPresent", kWhenTrue),
    ExpectedWhen(Language(F::Core, "ClosedCaptionsLanguage", "as11c:closedCaptionsLanguage", R::Optional),
                 "as11c:closedCaptionsPresent", kWhenTrue),

    // AS-11 segmentation framework: written from the parts, never from a property
    Noted(Ranged(Of(F::Segmentation, "PartNumber", "", T::UInt16, R::Required), 1, 0xFFFF),
          "1 ... PartTotal, in order along the programme"),
    Noted(Ranged(Of(F::Segmentation, "PartTotal", "", T::UInt16, R::Required), 1, 0xFFFF),
          "the same in every segment, = the UK DPP TotalNumberOfParts"),

    // UK DPP framework
    Text(F::UKDPP, "ProductionNumber", "as11u:productionNumber", R::Required),
    Text(F::UKDPP, "Synopsis", "as11u:synopsis", R::Required, kSynopsisText),
    Text(F::UKDPP, "Originator", "as11u:originator", R::Required),
    Ranged(Of(F::UKDPP, "CopyrightYear", "as11u:copyrightYear", T::UInt16, R::Required), 1000, 9999,
           "a four-digit year"),
    Text(F::UKDPP, "OtherIdentifier", "as11u:otherIdentifier", R::Optional),
    Text(F::UKDPP, "OtherIdentifierType", "as11u:otherIdentifierType", R::Optional),
    Text(F::UKDPP, "Genre", "as11u:genre", R::Optional),
    Text(F::UKDPP, "Distributor", "as11u:distributor", R::Optional),
    Noted(Of(F::UKDPP, "PictureRatio", "as11u:pictureRatio", T::Rational, R::Optional),
          "the active picture's ratio, e.g. 16:9, 14:9, 4:3 (not the coded frame's)"),
    Of(F::UKDPP, "3D", "as11u:threeD", T::Boolean, R::Required),
    ExpectedWhen(Named(F::UKDPP, "3DType", "as11u:threeDType", R::Optional, k3DTypes), "as11u:threeD", kWhenTrue),
    Of(F::UKDPP, "ProductPlacement", "as11u:productPlacement", T::Boolean, R::Optional),
    Named(F::UKDPP, "PSEPass", "as11u:psePass", R::Required, kPSEPass),
    Text(F::UKDPP, "PSEManufacturer", "as11u:pseManufacturer", R::Optional),
    Text(F::UKDPP, "PSEVersion", "as11u:pseVersion", R::Optional),
    Text(F::UKDPP, "VideoComments", "as11u:videoComments", R::Optional),
    Language(F::UKDPP, "SecondaryAudioLanguage", "as11u:secondaryAudioLanguage", R::Required),
    Language(F::UKDPP, "TertiaryAudioLanguage", "as11u:tertiaryAudioLanguage", R::Required),
    Named(F::UKDPP, "AudioLoudnessStandard", "as11u:compliantAudioStandard", R::Required, kLoudnessStandards),
    Text(F::UKDPP, "AudioComments", "as11u:audioComments", R::Optional),
    Noted(Of(F::UKDPP, "LineUpStart", "as11u:lineUpStart", T::Position, R::Required),
          "frames from the start of the file's timeline"),
    Noted(Of(F::UKDPP, "IdentClockStart", "as11u:identClockStart", T::Position, R::Required),
          "frames from the start of the file's timeline"),
    Ranged(Of(F::UKDPP, "TotalNumberOfParts", "as11u:totalNoOfParts", T::UInt16, R::Required), 1, 0xFFFF,
           "= the number of segments"),
    Ranged(Of(F::UKDPP, "TotalProgrammeDuration", "as11u:programmeDuration", T::Length, R::Required), 0,
           INT64_MAX, "frames; = the sum of the segments' durations"),
    Of(F::UKDPP, "AudioDescriptionPresent", "as11u:audioDescriptionPresent", T::Boolean, R::Required),
    ExpectedWhen(Named(F::UKDPP, "AudioDescriptionType", "as11u:audioDescriptionType", R::Optional,
                       kAudioDescriptionTypes),
                 "as11u:audioDescriptionPresent", kWhenTrue),
    Of(F::UKDPP, "OpenCaptionsPresent", "as11u:openCaptionsPresent", T::Boolean, R::Required),
    ExpectedWhen(Named(F::UKDPP, "OpenCaptionsType", "as11u:opencaptionsType", R::Optional, kCaptionsTypes),
                 "as11u:openCaptionsPresent", kWhenTrue),
    ExpectedWhen(Language(F::UKDPP, "OpenCaptionsLanguage", "as11u:openCaptionsLanguage", R::Optional),
                 "as11u:openCaptionsPresent", kWhenTrue),
    Named(F::UKDPP, "SigningPresent", "as11u:signingPresent", R::Required, kSigning),
    ExpectedWhen(Named(F::UKDPP, "SignLanguage", "as11u:signLanguage", R::Optional, kSignLanguages),
                 "as11u:signingPresent", kWhenSigning),
    Noted(Of(F::UKDPP, "CompletionDate", "as11u:completionDate", T::Timestamp, R::Required), "a date"),
    Of(F::UKDPP, "TextlessElementsExist", "as11u:TextlessElementsExist", T::Boolean, R::Optional),
    Of(F::UKDPP, "ProgrammeHasText", "as11u:programmeHasText", T::Boolean, R::Optional),
    Language(F::UKDPP, "ProgrammeTextLanguage", "as11u:programmeTextLanguage", R::Optional),
    Text(F::UKDPP, "ContactEmail", "as11u:contactEmail", R::Required),
    Text(F::UKDPP, "ContactTelephoneNumber", "as11u:contactTelephoneNumber", R::Required),

    // The AFD code of the picture descriptor's ActiveFormatDescriptor byte (four bits)
    Noted(Ranged(Of(F::PictureDescriptor, "ActiveFormatDescriptor", "as11s:afd", T::UInt8, R::Optional), 0, 15),
          "the AFD code; the byte's 16:9 flag follows the coded frame"),
};


std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 0x7F may give.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Letters to insert, delete, replace or swap (two neighbours) to turn one text into the other.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    // Three rows of the distance table are enough: the one being filled, the one before it, and
    // the one before that, which the swap case reads. Each row has an extra column for the empty
    // prefix of b.
    std::vector<std::size_t> before2(b.size() + 1), before(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        before[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Turning the first i letters of a into nothing takes i deletions.
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three candidates are a deletion, an insertion, and a replacement that costs
            // nothing when the letters are equal.
            row[j] = std::min({before[j] + 1, row[j - 1] + 1, before[j - 1] + cost});
            // Two swapped neighbours cost 1 instead of 2. For "ab" and "ba", at i = 2 and j = 2
            // the letters cross, so the cell becomes before2[0] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before2[j - 2] + 1);
        }
        // The two swaps rotate the rows without copying: the last row becomes the second last and
        // the filled one the last. What is left in row is stale, but the next pass overwrites it
        // from column 0.
        before2.swap(before);
        before.swap(row);
    }
    // The finished row was swapped into before. With an empty a the loop never runs, and the first
    // row gives the length of b.
    return before[b.size()];
}

// "as11c:seriesTitle" gives "seriesTitle"; a text without a colon is returned whole. The result
// views the caller's characters, so it must not outlive them.
std::string_view LocalName(std::string_view path)
{
    const auto colon = path.find(':');
    return colon == std::string_view::npos ? path : path.substr(colon + 1);
}

} // namespace

std::string_view AS11FrameworkName(AS11Framework framework)
{
    switch (framework) {
    case F::Core: return "AS-11 core";
    case F::Segmentation: return "AS-11 segmentation";
    case F::UKDPP: return "UK DPP";
    case F::PictureDescriptor: return "picture descriptor";
    }
    // Reached for a number outside the enumerators; with no default label, a compiler can warn
    // when a new framework has no case.
    return "?";
}

std::string_view AS11ItemTypeName(AS11ItemType type)
{
    switch (type) {
    case T::UTF16Text: return "UTF-16 text";
    case T::Boolean: return "Boolean";
    case T::UInt8: return "UInt8";
    case T::UInt16: return "UInt16";
    case T::VersionType: return "VersionType";
    case T::Rational: return "Rational";
    case T::Position: return "Position";
    case T::Length: return "Length";
    case T::Timestamp: return "Timestamp";
    }
    return "?";
}

std::span<const AS11ItemRule> GetAS11ItemRules()
{
    return kRules;
}

const AS11ItemRule* FindAS11ItemRule(std::string_view propertyPath)
{
    // The segmentation rows have empty paths, so without this test an empty path would find
    // PartNumber.
    if (propertyPath.empty())
        return nullptr;
    for (const AS11ItemRule& rule : kRules) {
        if (rule.propertyPath == propertyPath)
            return &rule;
    }
    return nullptr;
}

// Finds the items that have no property path as well, such as PartTotal. The name must match
// exactly, including letter case.
const AS11ItemRule* FindAS11ItemRule(AS11Framework framework, std::string_view itemName)
{
    for (const AS11ItemRule& rule : kRules) {
        if (rule.framework == framework && rule.itemName == itemName)
            return &rule;
    }
    return nullptr;
}

// An empty result means the value is not among the names, and NumberRule refuses it on that
// ground. 255 in the audio layouts is a match, since "undefined" is its name.
std::string_view AS11ValueName(const AS11ItemRule& rule, std::int64_t value)
{
    for (const AS11NamedValue& named : rule.namedValues) {
        if (named.value == value)
            return named.name;
    }
    return {};
}

std::string DescribeAllowedValues(const AS11ItemRule& rule)
{
    std::string text;
    const auto add = [&text](std::string_view part) {
        if (!text.empty())
            text += "; ";
        text += part;
    };
    if (!rule.allowedTexts.empty()) {
        std::string list;
        for (std::string_view allowed : rule.allowedTexts)
            list += (list.empty() ? "\"" : ", \"") + std::string(allowed) + "\"";
        add("one of " + list);
    }
    if (rule.textLimit != 0)
        add("at most " + std::to_string(rule.textLimit) + " characters");
    if (rule.language == AS11LanguageRule::ISO6392)
        add("an ISO 639-2 code (zxx: no linguistic content)");
    if (!rule.namedValues.empty()) {
        // A long run of named values (the audio layouts) reads better as ranges of its names.
        if (rule.namedValues.size() > 8) {
            // A fixed text that fits the audio layouts alone. Another table with more than 8
            // values would be described by it too, so such a table needs its own wording first.
            add("0-25 EBU R 48 1a...11c, 26-52 EBU R 123 2a...16f, 255 undefined");
        } else {
            std::string list;
            for (const AS11NamedValue& named : rule.namedValues)
                list += (list.empty() ? "" : ", ") + std::to_string(named.value) + " = " + std::string(named.name);
            add(list);
        }
    } else if (rule.range && rule.range->max != INT64_MAX) {
        // Reached when the row has no named values, the same precedence NumberRule uses, so the
        // description matches what is checked.
        add(std::to_string(rule.range->min) + "-" + std::to_string(rule.range->max));
    } else if (rule.range) {
        // A maximum of INT64_MAX stands for no upper end: TotalProgrammeDuration reads "0 or more"
        // and not a 19-digit number.
        add(std::to_string(rule.range->min) + " or more");
    }
    // Rows with allowed texts leave the note out, because JudgeItemValue already sets it before
    // the list in its own message.
    if (!rule.note.empty() && rule.allowedTexts.empty())
        add(rule.note);
    return text;
}

// Lists the core entries, then the UK DPP ones. A property without a row gets a null rule, so the
// caller has to test the pointer.
std::vector<AS11PropertyInfo> ListAS11Properties()
{
    std::vector<AS11PropertyInfo> list;
    const AS11PropertyMap& map = GetAS11PropertyMap();
    for (const auto entries : {map.core, map.ukdpp}) {
        for (const AS11PropertyEntry& entry : entries)
            list.push_back({entry.propertyPath, entry.kind, FindAS11ItemRule(entry.propertyPath)});
    }
    // Added by hand because it belongs to the picture descriptor, which neither of the two lists
    // walked above covers.
    list.push_back({kAFDPropertyPath, AS11ValueKind::UInt8, FindAS11ItemRule(kAFDPropertyPath)});
    return list;
}

// Compares the name with each mapped path in lower case and gives the nearest first, at most limit
// of them. "as11c:seriesTitel" is one swap from "as11c:seriesTitle", so its distance is 1 and it
// is suggested. A name near nothing gives an empty list.
std::vector<std::string> SuggestPropertyNames(std::string_view name, std::size_t limit)
{
    const std::string lowerName = Lower(name);
    const std::string lowerLocal = Lower(LocalName(name));
    // The path is a view into the constant rule table, so it stays valid through the sort and the
    // copy into the result.
    struct Candidate {
        std::size_t distance;
        std::string_view path;
    };
    std::vector<Candidate> candidates;
    for (const AS11ItemRule& rule : kRules) {
        // Items without a property have nothing to suggest, and a very short name would count as
        // near to their empty path.
        if (rule.propertyPath.empty())
            continue;
        const std::string lowerPath = Lower(rule.propertyPath);
        // Letter case and the prefix are the usual slips: they cost less than a wrong letter.
        std::size_t distance = EditDistance(lowerName, lowerPath);
        // An exact match apart from case is settled first; otherwise the local name test below
        // would raise it from 0 to 1 and put it level with a wrong prefix.
        if (lowerPath == lowerName)
            distance = 0;
        else if (Lower(LocalName(rule.propertyPath)) == lowerLocal)
            distance = 1;
        // Allow about a third of the longer name to be wrong before it stops being "near": an
        // abbreviation spelled out (totalNumberOfParts) is as near as a slip.
        const std::size_t allowed =
            std::max<std::size_t>(2, std::max(LocalName(rule.propertyPath).size(), LocalName(name).size()) / 3);
        // The prefix counts in the distance but not in the allowance. "as11u:totalNumberOfParts"
        // is 5 edits from "as11u:totalNoOfParts", and its 18-letter local name allows 18 / 3 = 6.
        // Short names still get 2.
        if (distance <= allowed)
            candidates.push_back({distance, rule.propertyPath});
    }
    // A stable sort keeps equally near names in table order, so the same input always gives the
    // same list.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    std::vector<std::string> names;
    for (const Candidate& c : candidates) {
        // Tested before adding, so a limit of 0 gives no names at all.
        if (names.size() == limit)
            break;
        names.emplace_back(c.path);
    }
    return names;
}

} // namespace XMP_PLUGIN
