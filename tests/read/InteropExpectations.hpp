/*
 * Holds the expected results of reading the interop files as a table that tests loop over, opening
 * each file by its name and comparing the packet with its entry. The C++ type stored in a value
 * decides how it is compared: the variant's alternatives keep a year, a date, a number and a flag
 * apart, although XMP stores them all as text. A property left out of an entry is therefore a
 * claim too, because the check also compares the full set of names.
 */
#pragma once
// What a read of each file in the interop folder must put into the packet: the AS-11 values its
// README lists, in their XMP form, and the material identifier. Properties of the map that a
// file lacks are absent from the packet.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mxfxmp::test {

// A type of its own, so that the visitor can tell a year from an ordinary integer. With a plain
// std::int64_t, 2019 would be checked as a number and not as the exact text "2019".
struct YearOnly {
    int year;
};
// A calendar date without a time. The check compares the three parts separately and also requires
// that the packet's value has no time part.
struct DateOnly {
    int year, month, day;
};
using TextItems = std::vector<std::string>;
using ExpectedValue = std::variant<std::string, bool, std::int64_t, YearOnly, DateOnly, TextItems>;

// One property and the value it must have. The alternative held in the variant matters as much as
// its content: true selects the boolean check, N(1) the integer check, and TextItems the list
// check, even for a list of one item.
struct ExpectedProperty {
    // The prefix is needed, because the check derives the namespace from this path, and the same
    // string is compared with the names found in the packet.
    const char* path; // prefixed: "as11c:seriesTitle"
    ExpectedValue value;
};

// One file and all that its packet must hold. The order of the properties is free, since the check
// sorts the names before it compares them, but a property listed twice would fail.
struct InteropFile {
    // Relative to the interop folder. The JSON comparison also takes the stem of this name and
    // reads the independent parser's result from the same folder: c_core_only_1080i50.mxf goes
    // with c_core_only_1080i50.as11.json.
    const char* name;
    const char* identifier; // dc:identifier
    std::vector<ExpectedProperty> as11; // empty: the file yields no AS-11 property at all
};

// Gives a literal the exact type std::int64_t, so that it selects the integer alternative of
// ExpectedValue. A bare 1 is an int, which converts to bool as well as to std::int64_t, and the
// choice would then hang on the variant's conversion rules.
inline std::int64_t N(std::int64_t v)
{
    return v;
}

// Returns the same list on each call, by reference, so callers may keep references to its entries
// until the program ends. The order of the files is part of the contract: the JSON test passes
// them to the host in this order, matches results by index, and expects as11s:afd to be 10 in the
// first result. A new file therefore belongs after the first one, and needs its .as11.json beside
// it.
inline const std::vector<InteropFile>& InteropFiles()
{
    using S = std::string;
    // Built on the first call and constant afterwards. S turns a literal into a std::string before
    // it reaches the variant; a bare literal is a pointer, which also converts to bool. The texts
    // hold accents, Japanese, an emoji, markup characters and a line break on purpose of
    // comparison byte for byte, so this source must stay in UTF-8. The afd value 10 is the
    // descriptor byte 0x54 shifted right by three bits.
    static const std::vector<InteropFile> files{
        {"a_ukdpp_full_3parts_1080i50.mxf",
         "060A2B340101010501010F20130000000D1D3913B86E454BAD6F9231DDEED6EA",
         {
             {"as11c:seriesTitle", S("Ærøskøbing Chronicles — Série 2 «Øst»")},
             {"as11c:programmeTitle", S("Ærøskøbing Chronicles: Ep. 7 — Le Café 東京 🎬")},
             {"as11c:episodeTitleNumber", S("Episode 7: Naïve Ünïcode & <Markup> \"Quotes\" 'Apos'")},
             {"as11c:shimName", S("UK DPP HD")},
             {"as11c:shimVersion", S("1.1")},
             {"as11c:audioTrackLayout", N(4)},
             {"as11c:primaryAudioLanguage", S("cym")},
             {"as11c:closedCaptionsPresent", true},
             {"as11c:closedCaptionsType", N(1)},
             {"as11c:closedCaptionsLanguage", S("gla")},
             {"as11u:productionNumber", S("DPP/ÆR-0042/07")},
             {"as11u:synopsis", S("Line one of the synopsis.\nLine two: Ærø & <Tōkyō> \"quoted\".")},
             {"as11u:originator", S("Smith & Jones <Productions> Ltd")},
             {"as11u:copyrightYear", YearOnly{2019}},
             {"as11u:otherIdentifier", S("ISAN 0000-0001-8CFA-0000-I-0000-0000-K")},
             {"as11u:otherIdentifierType", S("ISAN")},
             {"as11u:genre", S("Drama / Mystery")},
             {"as11u:distributor", TextItems{"Ærø Distribution GmbH"}},
             {"as11u:pictureRatio", S("14:9")},
             {"as11u:threeD", true},
             {"as11u:threeDType", N(2)},
             {"as11u:productPlacement", true},
             {"as11u:psePass", N(1)},
             {"as11u:pseManufacturer", S("Cambridge Research Systems")},
             {"as11u:pseVersion", S("3.2.1-β")},
             {"as11u:videoComments", TextItems{"Archive inserts 4:3 pillarboxed at 10:12:01"}},
             {"as11u:secondaryAudioLanguage", S("eng")},
             {"as11u:tertiaryAudioLanguage", S("fra")},
             {"as11u:compliantAudioStandard", N(1)},
             {"as11u:audioComments", TextItems{"Tracks 3–4 carry M&E"}},
             {"as11u:lineUpStart", N(1)},
             {"as11u:identClockStart", N(2)},
             {"as11u:totalNoOfParts", N(3)},
             {"as11u:programmeDuration", N(42762)},
             {"as11u:audioDescriptionPresent", true},
             {"as11u:audioDescriptionType", N(1)},
             {"as11u:openCaptionsPresent", true},
             {"as11u:opencaptionsType", N(1)},
             {"as11u:openCaptionsLanguage", S("deu")},
             {"as11u:signingPresent", N(2)},
             {"as11u:signLanguage", N(1)},
             {"as11u:completionDate", DateOnly{2019, 11, 28}},
             {"as11u:TextlessElementsExist", true},
             {"as11u:programmeHasText", true},
             {"as11u:programmeTextLanguage", S("spa")},
             {"as11u:contactEmail", S("delivery+dpp@example.co.uk")},
             {"as11u:contactTelephoneNumber", S("+44 (0)20 7946 0123")},
             // Version 1.3 file, descriptor byte 0x54.
             {"as11s:afd", N(10)},
         }},
        // Core framework only, of a shim that names no UK DPP: its core items all the same.
        {"c_core_only_1080i50.mxf",
         "060A2B340101010501010F20130000003366B96DF693451D97CCCF74CC35D57C",
         {
             {"as11c:seriesTitle", S("Core Only Series")},
             {"as11c:programmeTitle", S("Core Only Programme")},
             {"as11c:episodeTitleNumber", S("101")},
             {"as11c:shimName", S("AMWA AS-11 X2")},
             {"as11c:shimVersion", S("1.0")},
             {"as11c:audioTrackLayout", N(2)},
             {"as11c:primaryAudioLanguage", S("eng")},
             {"as11c:closedCaptionsPresent", false},
         }},
        {"d_plain_op1a_1080i50.mxf", "060A2B340101010501010F20130000009FCD72C153204D8A976E516BE5697554", {}},
        {"e_d10_ukdpp_sd_2parts.mxf",
         "060A2B340101010501010F2013000000280CF9CE645944D2B8C7C732C3696818",
         {
             {"as11c:seriesTitle", S("Ceòl is Craic")},
             {"as11c:programmeTitle", S("Ceòl is Craic: Prògram 3")},
             {"as11c:episodeTitleNumber", S("3")},
             {"as11c:shimName", S("UK DPP SD")},
             {"as11c:shimVersion", S("1.1")},
             {"as11c:audioTrackLayout", N(3)},
             {"as11c:primaryAudioLanguage", S("gla")},
             {"as11c:closedCaptionsPresent", false},
             {"as11u:productionNumber", S("SD/0003/X7")},
             {"as11u:synopsis", S("Traditional music from the Western Isles.")},
             {"as11u:originator", S("Eilean Media")},
             {"as11u:copyrightYear", YearOnly{2012}},
             {"as11u:threeD", false},
             {"as11u:psePass", N(0)},
             {"as11u:secondaryAudioLanguage", S("zxx")},
             {"as11u:tertiaryAudioLanguage", S("zxx")},
             {"as11u:compliantAudioStandard", N(0)},
             {"as11u:lineUpStart", N(0)},
             {"as11u:identClockStart", N(1)},
             {"as11u:totalNoOfParts", N(2)},
             {"as11u:programmeDuration", N(2)},
             {"as11u:audioDescriptionPresent", false},
             {"as11u:openCaptionsPresent", false},
             {"as11u:signingPresent", N(1)},
             {"as11u:completionDate", DateOnly{2012, 3, 5}},
             {"as11u:contactEmail", S("tech@eilean.example")},
             {"as11u:contactTelephoneNumber", S("01851 700000")},
         }},
        // The final metadata is the footer copy: its totals are 2 and 2, the header copy's 0.
        {"g2_ukdpp_single_pass_footer_metadata.mxf",
         "060A2B340101010501010F2013000000142EBA91E17645F0A1B008D442E3C319",
         {
             {"as11c:seriesTitle", S("Ærøskøbing Chronicles — Série 2 «Øst»")},
             {"as11c:programmeTitle", S("Ærøskøbing Chronicles: Ep. 7 — Le Café 東京 🎬")},
             {"as11c:episodeTitleNumber", S("Episode 7: Naïve Ünïcode & <Markup> \"Quotes\" 'Apos'")},
             {"as11c:shimName", S("UK DPP HD")},
             {"as11c:shimVersion", S("1.1")},
             {"as11c:audioTrackLayout", N(4)},
             {"as11c:primaryAudioLanguage", S("cym")},
             {"as11c:closedCaptionsPresent", true},
             {"as11c:closedCaptionsType", N(1)},
             {"as11c:closedCaptionsLanguage", S("gla")},
             {"as11u:productionNumber", S("SD/0003/X7")},
             {"as11u:synopsis", S("Traditional music from the Western Isles.")},
             {"as11u:originator", S("Single Pass Ltd")},
             {"as11u:copyrightYear", YearOnly{2012}},
             {"as11u:threeD", false},
             {"as11u:psePass", N(0)},
             {"as11u:secondaryAudioLanguage", S("zxx")},
             {"as11u:tertiaryAudioLanguage", S("zxx")},
             {"as11u:compliantAudioStandard", N(0)},
             {"as11u:lineUpStart", N(0)},
             {"as11u:identClockStart", N(1)},
             {"as11u:totalNoOfParts", N(2)},
             {"as11u:programmeDuration", N(2)},
             {"as11u:audioDescriptionPresent", false},
             {"as11u:openCaptionsPresent", false},
             {"as11u:signingPresent", N(1)},
             {"as11u:completionDate", DateOnly{2012, 3, 5}},
             {"as11u:contactEmail", S("tech@eilean.example")},
             {"as11u:contactTelephoneNumber", S("01851 700000")},
         }},
    };
    return files;
}

} // namespace mxfxmp::test
