/*
 * Holds the element tables of the two kinds of document and checks values against them. The tables
 * build on one another: particles give the order and number of children, rules tie an element name
 * to its particles or its value type, and a schema joins its own rules with the shared ones. A
 * caller finds the schema by the root's name, then the rule by the element's name, and passes that
 * rule to BrokenDocumentValue, which picks a matcher by type. The matchers move a common position
 * through the text with Digits and Literal, and accept only when the whole text is used up.
 */
#include "mapping/DocumentSchema.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace {

using Type = DocumentValueType;

// Shorthands for the tables below.
constexpr const char* PG0 = kDMProgrammesNS;
constexpr const char* ID = kDMIdentificationNS;
constexpr const char* PG1 = kDMProgrammesDomainNS;
constexpr const char* ACS = kDMAccessServicesNS;
constexpr const char* CD = kDMContentDetailsNS;
constexpr const char* EX = kDMExtrasNS;
constexpr const char* PC0 = kDMCommercialsNS;
constexpr const char* PC1 = kDMCommercialsDomainNS;

// A particle with a single name. A min of 0 makes the element optional, and a max above 1 makes it
// a list, which the mapping turns into an XMP array.
constexpr DocumentParticle One(const char* ns, std::string_view name, std::uint32_t min = 1, std::uint32_t max = 1)
{
    DocumentParticle p;
    p.names[0] = {ns, name};
    p.minOccurs = min;
    p.maxOccurs = max;
    return p;
}

// Exactly one of the names may stand at this place; a min of 0 lets the whole choice be absent.
// Because the tables are constexpr, more names than the particle has room for fail to compile.
constexpr DocumentParticle Choice(const char* ns, std::initializer_list<std::string_view> names, std::uint32_t min = 1)
{
    DocumentParticle p;
    std::size_t i = 0;
    for (const std::string_view name : names) p.names[i++] = {ns, name};
    p.minOccurs = min;
    return p;
}

// RegisterDocumentNamespaces gives these prefixes to the XMP core, and property paths such as
// pg0:Programmes_DM/id:Identifiers are built from what it registers. Changing one changes the
// paths.
constexpr DocumentNamespace kNamespaces[] = {
    {kDMProgrammesNS, "pg0"},     {kDMIdentificationNS, "id"}, {kDMProgrammesDomainNS, "pg1"},
    {kDMAccessServicesNS, "acs"}, {kDMContentDetailsNS, "cd"}, {kDMExtrasNS, "ex"},
    {kDMCommercialsNS, "pc0"},    {kDMCommercialsDomainNS, "pc1"},
};

// Both roots: the same four blocks around the domain-specific one.
constexpr DocumentParticle kProgrammesDM[] = {
    One(ID, "Identifiers"),          One(PG1, "Programmes_DomainSpecific_DM"), One(ACS, "In_Vision_Access_Services"),
    One(CD, "Content_Details"),      One(EX, "Extras", 0),
};
constexpr DocumentParticle kCommercialsPromosDM[] = {
    One(ID, "Identifiers"),          One(PC1, "Commercials_Promos_DomainSpecific_DM"),
    One(ACS, "In_Vision_Access_Services"), One(CD, "Content_Details"), One(EX, "Extras", 0),
};

// At least one identifier and no upper limit, so even a single one is mapped as an array item.
constexpr DocumentParticle kIdentifiers[] = {One(ID, "Identifier", 1, kUnbounded)};
constexpr DocumentParticle kIdentifier[] = {
    One(ID, "Identifier_Value"), One(ID, "Identifier_Type"), One(ID, "Identifier_Authority", 0)};

// The order of the rows matters: FindDocumentPlace returns a row's index as the child's position,
// and ListDocumentProperties lists in this order. Each name also needs a rule in an element table,
// since Walk passes over a name that has none.
constexpr DocumentParticle kProgrammesDomain[] = {
    One(PG1, "Title_1"),
    One(PG1, "Title_2"),
    One(PG1, "Title_3"),
    One(PG1, "Synopsis"),
    One(PG1, "Genre", 0),
    One(PG1, "Completion_Date"),
    One(PG1, "Copyright_Year"),
    One(PG1, "Originator"),
    One(PG1, "Distributor", 0),
    One(PG1, "Contact_Email"),
    One(PG1, "Contact_Telephone_Number"),
    One(PG1, "Picture_Ratio", 0),
    One(PG1, "Product_Placement", 0),
    One(PG1, "Textless_Elements_Exist", 0),
    Choice(PG1, {"Programme_Has_No_Text", "Programme_Has_Text"}, 0),
    One(PG1, "Total_Programme_Duration"),
    One(PG1, "Line_Up_Start"),
    One(PG1, "Ident_Clock_Start"),
    Choice(PG1, {"Is_Not_Three_D", "Is_Three_D"}),
};
// Picture_Ratio is optional, but once it is there it holds one of these two. Not_Full_Frame then
// opens a second choice, between a listed ratio and free text.
constexpr DocumentParticle kPictureRatio[] = {Choice(PG1, {"Full_Frame", "Not_Full_Frame"})};
constexpr DocumentParticle kNotFullFrame[] = {Choice(PG1, {"Defined_Picture", "Custom_Picture"})};
constexpr DocumentParticle kProgrammeHasText[] = {One(PG1, "Programme_Text_Language")};
constexpr DocumentParticle kIsThreeD[] = {One(PG1, "ThreeD_Type")};

// Two separate particles, so captions and signing are decided independently of each other.
constexpr DocumentParticle kAccessServices[] = {
    Choice(ACS, {"Open_Captions_Not_Present", "Open_Captions_Present"}),
    Choice(ACS, {"Signing_Not_Present", "Signing_Present"}),
};
constexpr DocumentParticle kOpenCaptions[] = {One(ACS, "Caption_Language"), One(ACS, "Caption_Type")};
constexpr DocumentParticle kSigning[] = {One(ACS, "Signing_Language"), One(ACS, "Signing_Type")};

constexpr DocumentParticle kContentDetails[] = {
    One(CD, "Audio_Comments", 0), One(CD, "Video_Comments", 0), One(CD, "PSE_Test_Results"),
    One(CD, "Audio_Loudness_Details")};
// The minimum of 0 lets PSE_Test_Results stand without a single test, although Content_Details
// requires the element itself.
constexpr DocumentParticle kPSETestResults[] = {One(CD, "PSE_Test", 0, kUnbounded)};
constexpr DocumentParticle kPSETest[] = {One(CD, "Test_Device"), One(CD, "Test_Passed")};
constexpr DocumentParticle kLoudnessDetails[] = {
    One(CD, "Audio_Loudness_Specification"),
    Choice(CD, {"Compliance_To_Specification_Is_Achieved", "Compliance_To_Specification_Is_Not_Achieved"}),
    One(CD, "Programme_Loudness_Value", 0),
};
constexpr DocumentParticle kNotAchieved[] = {One(CD, "Explanation")};

// One of six. The first three share the type with an advertiser, the next two use the core type,
// and Music_Video has fields of its own.
constexpr DocumentParticle kCommercialsDomain[] = {
    Choice(PC1, {"Commercial", "Sponsorship", "Infomercial", "Presentation_Event", "Promotion", "Music_Video"})};
constexpr DocumentParticle kCoreType[] = {
    One(PC1, "Brand", 0),  One(PC1, "Campaign", 0),   One(PC1, "Title"),
    One(PC1, "Version"),   One(PC1, "Manifestation", 0), One(PC1, "Originator"),
    One(PC1, "Supplier"),  One(PC1, "Subtitle_Language", 0),
};
// The core type extended by the advertiser.
constexpr DocumentParticle kAdvertType[] = {
    One(PC1, "Brand", 0),  One(PC1, "Campaign", 0),   One(PC1, "Title"),
    One(PC1, "Version"),   One(PC1, "Manifestation", 0), One(PC1, "Originator"),
    One(PC1, "Supplier"),  One(PC1, "Subtitle_Language", 0), One(PC1, "Advertiser"),
};
constexpr DocumentParticle kMusicVideoType[] = {
    One(PC1, "Music_Title"),       One(PC1, "Label"),          One(PC1, "Artist"),
    One(PC1, "Plugger", 0),        One(PC1, "Production_Year", 0), One(PC1, "Release_Date", 0),
    One(PC1, "Embargo_Date", 0),   One(PC1, "Publisher", 0),   One(PC1, "Composer", 0),
    One(PC1, "Writer", 0),         One(PC1, "Video_Director", 0), One(PC1, "Description", 0),
    One(PC1, "Explicit_Lyrics", 0),
};

// Values are compared character by character, blanks and case included: "EBU R 128" is accepted,
// "EBU R128" is not. DescribeDocumentValue lists them in the order given here.
constexpr std::string_view kLoudnessSpecifications[] = {
    "EBU R 128", "EBU R 128 s1", "ITU-R REC BS.1864", "FreeTV OP-59", "FreeTV OP-48",
    "ATSC A/85 (Dialog Anchor)", "ATSC A/85 (Full Program mix Anchor)", "ATSC A/85 (Other Anchor)",
};
constexpr std::string_view kCaptionTypes[] = {"Translation", "Hard of hearing"};
constexpr std::string_view kSigningTypes[] = {"Signer with programme", "Signer only"};
constexpr std::string_view kThreeDTypes[] = {"Side by side", "Top and bottom", "Left eye only", "Right eye only"};
// A ratio outside this list belongs in Custom_Picture, the other alternative of Not_Full_Frame.
constexpr std::string_view kDefinedPictureRatios[] = {
    "1.33:1 centred pillarbox", "1.56:1 centred pillarbox", "1.56:1 centred letterbox", "1.67:1 centred pillarbox",
    "1.67:1 centred letterbox", "1.78:1 centred letterbox", "1.85:1 centred letterbox", "2.33:1 centred letterbox",
    "2.35:1 centred letterbox", "2.39:1 centred letterbox", "Centred letterbox",        "Centred pillarbox",
    "Unspecified letterbox",    "Unspecified pillarbox",
};

// The rule holds only a view of the particles, so content has to be a table with static lifetime,
// like those above.
constexpr DocumentElementRule Complex(const char* ns, std::string_view name, std::span<const DocumentParticle> content)
{
    return {ns, name, Type::Complex, "", content, {}};
}
// An element whose presence is its value, such as Is_Not_Three_D. Text other than blanks breaks
// the rule.
constexpr DocumentElementRule Empty(const char* ns, std::string_view name)
{
    return {ns, name, Type::Empty, "(empty)", {}, {}};
}
constexpr DocumentElementRule Simple(const char* ns, std::string_view name, Type type, std::string_view typeName)
{
    return {ns, name, type, typeName, {}, {}};
}
// Like Complex, keeps only a view, here of the allowed values.
constexpr DocumentElementRule Enumerated(const char* ns, std::string_view name, std::string_view typeName,
                                         std::span<const std::string_view> allowed)
{
    return {ns, name, Type::Enumeration, typeName, {}, allowed};
}

// The blocks both roots share.
constexpr DocumentElementRule kSharedElements[] = {
    Complex(ID, "Identifiers", kIdentifiers),
    Complex(ID, "Identifier", kIdentifier),
    Simple(ID, "Identifier_Value", Type::String250, "cmn:string250"),
    Simple(ID, "Identifier_Type", Type::String250, "cmn:string250"),
    Simple(ID, "Identifier_Authority", Type::String250, "cmn:string250"),
    Complex(ACS, "In_Vision_Access_Services", kAccessServices),
    Empty(ACS, "Open_Captions_Not_Present"),
    Complex(ACS, "Open_Captions_Present", kOpenCaptions),
    Simple(ACS, "Caption_Language", Type::Language, "cmn:BCP47_language_tag"),
    Enumerated(ACS, "Caption_Type", "acs:Caption_Type_type", kCaptionTypes),
    Empty(ACS, "Signing_Not_Present"),
    Complex(ACS, "Signing_Present", kSigning),
    Simple(ACS, "Signing_Language", Type::Language, "cmn:BCP47_language_tag"),
    Enumerated(ACS, "Signing_Type", "acs:Signing_Type_type", kSigningTypes),
    Complex(CD, "Content_Details", kContentDetails),
    Simple(CD, "Audio_Comments", Type::String127, "cmn:string127"),
    Simple(CD, "Video_Comments", Type::String127, "cmn:string127"),
    Complex(CD, "PSE_Test_Results", kPSETestResults),
    Complex(CD, "PSE_Test", kPSETest),
    Simple(CD, "Test_Device", Type::String250, "cmn:string250"),
    Simple(CD, "Test_Passed", Type::Boolean, "xs:boolean"),
    Complex(CD, "Audio_Loudness_Details", kLoudnessDetails),
    Enumerated(CD, "Audio_Loudness_Specification", "cd:Audio_Loudness_Specification_type", kLoudnessSpecifications),
    Empty(CD, "Compliance_To_Specification_Is_Achieved"),
    Complex(CD, "Compliance_To_Specification_Is_Not_Achieved", kNotAchieved),
    Simple(CD, "Explanation", Type::String250, "cmn:string250"),
    Simple(CD, "Programme_Loudness_Value", Type::Float, "xs:float"),
    Empty(EX, "Extras"),
};
    // The rows need no order, as DocumentSchema::find scans them one by one. It returns the first
    // match, so a second row with the same namespace and name would have no effect.
    constexpr DocumentElementRule kProgrammesElements[] = {
    Complex(PG0, "Programmes_DM", kProgrammesDM),
    Complex(PG1, "Programmes_DomainSpecific_DM", kProgrammesDomain),
    Simple(PG1, "Title_1", Type::String127, "cmn:string127"),
    Simple(PG1, "Title_2", Type::String127, "cmn:string127"),
    Simple(PG1, "Title_3", Type::String127, "cmn:string127"),
    Simple(PG1, "Synopsis", Type::String250, "cmn:string250"),
    Simple(PG1, "Genre", Type::String127, "cmn:string127"),
    Simple(PG1, "Completion_Date", Type::Date, "xs:date"),
    Simple(PG1, "Copyright_Year", Type::Year, "xs:gYear"),
    Simple(PG1, "Originator", Type::String127, "cmn:string127"),
    Simple(PG1, "Distributor", Type::String127, "cmn:string127"),
    Simple(PG1, "Contact_Email", Type::String127, "cmn:string127"),
    Simple(PG1, "Contact_Telephone_Number", Type::String127, "cmn:string127"),
    Complex(PG1, "Picture_Ratio", kPictureRatio),
    Empty(PG1, "Full_Frame"),
    Complex(PG1, "Not_Full_Frame", kNotFullFrame),
    Enumerated(PG1, "Defined_Picture", "pg1:Defined_Picture_Ratios_type", kDefinedPictureRatios),
    Simple(PG1, "Custom_Picture", Type::String250, "cmn:string250"),
    Simple(PG1, "Product_Placement", Type::Boolean, "xs:boolean"),
    Simple(PG1, "Textless_Elements_Exist", Type::Boolean, "xs:boolean"),
    Empty(PG1, "Programme_Has_No_Text"),
    Complex(PG1, "Programme_Has_Text", kProgrammeHasText),
    Simple(PG1, "Programme_Text_Language", Type::Language, "cmn:BCP47_language_tag"),
    Simple(PG1, "Total_Programme_Duration", Type::Duration, "cmn:Duration_type"),
    Simple(PG1, "Line_Up_Start", Type::Timecode, "cmn:Timecode_type"),
    Simple(PG1, "Ident_Clock_Start", Type::Timecode, "cmn:Timecode_type"),
    Empty(PG1, "Is_Not_Three_D"),
    Complex(PG1, "Is_Three_D", kIsThreeD),
    Enumerated(PG1, "ThreeD_Type", "pg1:ThreeD_Type_type", kThreeDTypes),
};

// Names such as Originator also occur among the programme elements. They do not clash, because the
// namespace is part of the key and each schema is searched by itself.
constexpr DocumentElementRule kCommercialsElements[] = {
    Complex(PC0, "Commercials_Promos_DM", kCommercialsPromosDM),
    Complex(PC1, "Commercials_Promos_DomainSpecific_DM", kCommercialsDomain),
    Complex(PC1, "Commercial", kAdvertType),
    Complex(PC1, "Sponsorship", kAdvertType),
    Complex(PC1, "Infomercial", kAdvertType),
    Complex(PC1, "Presentation_Event", kCoreType),
    Complex(PC1, "Promotion", kCoreType),
    Complex(PC1, "Music_Video", kMusicVideoType),
    Simple(PC1, "Brand", Type::String127, "cmn:string127"),
    Simple(PC1, "Campaign", Type::String127, "cmn:string127"),
    Simple(PC1, "Title", Type::String127, "cmn:string127"),
    Simple(PC1, "Version", Type::String127, "cmn:string127"),
    Simple(PC1, "Manifestation", Type::String127, "cmn:string127"),
    Simple(PC1, "Originator", Type::String127, "cmn:string127"),
    Simple(PC1, "Supplier", Type::String127, "cmn:string127"),
    Simple(PC1, "Subtitle_Language", Type::Language, "cmn:BCP47_language_tag"),
    Simple(PC1, "Advertiser", Type::String127, "cmn:string127"),
    Simple(PC1, "Music_Title", Type::String127, "cmn:string127"),
    Simple(PC1, "Label", Type::String127, "cmn:string127"),
    Simple(PC1, "Artist", Type::String127, "cmn:string127"),
    Simple(PC1, "Plugger", Type::String127, "cmn:string127"),
    Simple(PC1, "Production_Year", Type::Year, "xs:gYear"),
    Simple(PC1, "Release_Date", Type::Date, "xs:date"),
    Simple(PC1, "Embargo_Date", Type::DateTime, "xs:dateTime"),
    Simple(PC1, "Publisher", Type::String127, "cmn:string127"),
    Simple(PC1, "Composer", Type::String127, "cmn:string127"),
    Simple(PC1, "Writer", Type::String127, "cmn:string127"),
    Simple(PC1, "Video_Director", Type::String127, "cmn:string127"),
    Simple(PC1, "Description", Type::String127, "cmn:string127"),
    Simple(PC1, "Explicit_Lyrics", Type::Boolean, "xs:boolean"),
};

// The namespace and name of the root are what FindDocumentSchema compares and where
// ListDocumentProperties starts. Both schemas point to the same shared rules.
constexpr DocumentSchema kProgrammes{"Programmes_DM", kDMProgrammesNS, "Programmes_DM", kProgrammesElements,
                                     kSharedElements};
constexpr DocumentSchema kCommercials{"Commercials_Promos_DM", kDMCommercialsNS, "Commercials_Promos_DM",
                                      kCommercialsElements, kSharedElements};
// FindDocumentSchema and DocumentSchemas see only what is listed here, so a new schema needs an
// entry.
constexpr const DocumentSchema* kSchemas[] = {&kProgrammes, &kCommercials};

// Compared directly and not through the C library, so the locale has no say and the bytes of
// multi-byte UTF-8 characters do not count as digits.
bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// XML Schema's whiteSpace collapse: runs of blanks become one space, none at either end.
std::string Collapse(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A blank is only noted here and written when the next character arrives, so blanks at
            // the end vanish. While out is empty nothing is noted, which drops those at the start:
            // "  a   b " becomes "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Reads a run of digits from `at`; false when there are fewer than min or more than max.
bool Digits(std::string_view text, std::size_t& at, std::size_t min, std::size_t max, long long* value = nullptr)
{
    const std::size_t begin = at;
    long long v = 0;
    while (at < text.size() && IsAsciiDigit(text[at])) {
        // Only the first 18 digits enter the value, which keeps it within long long. Further
        // digits are still consumed and counted.
        if (at - begin < 18) v = v * 10 + (text[at] - '0');
        ++at;
    }
    const std::size_t n = at - begin;
    if (value) *value = v;
    // The position has moved past the digits even when the answer is false, so a caller must give
    // up then or, as MatchesFloat does, look at how far it moved.
    return n >= min && n <= max;
}

// Steps over c when it is next; otherwise leaves the position alone.
bool Literal(std::string_view text, std::size_t& at, char c)
{
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// \d{1,2}:\d{1,2}:\d{1,2}[;:]\d{1,5}, with \d+ for the hours of a duration.
bool MatchesTimecode(std::string_view text, bool duration)
{
    std::size_t at = 0;
    // npos lifts the upper limit, so "100:00:00:00" is a duration but not a timecode.
    if (!Digits(text, at, 1, duration ? std::string_view::npos : 2)) return false;
    if (!Literal(text, at, ':') || !Digits(text, at, 1, 2) || !Literal(text, at, ':') || !Digits(text, at, 1, 2))
        return false;
    if (at >= text.size() || (text[at] != ':' && text[at] != ';')) return false;
    ++at;
    // Only the shape is tested, not the range of the numbers. Nothing may follow the frames.
    return Digits(text, at, 1, 5) && at == text.size();
}

// An optional time zone: Z or (+|-)hh:mm, hh at most 14.
bool TimeZone(std::string_view text, std::size_t& at)
{
    // The zone comes last in each type that has one, so this function is also its callers' test
    // for the end of the text.
    if (at == text.size()) return true;
    if (text[at] == 'Z') return ++at == text.size();
    if (text[at] != '+' && text[at] != '-') return false;
    ++at;
    long long hh = 0, mm = 0;
    if (!Digits(text, at, 2, 2, &hh) || !Literal(text, at, ':') || !Digits(text, at, 2, 2, &mm)) return false;
    // "+14:00" is the furthest offset: "+14:30" and "+15:00" are refused.
    return at == text.size() && mm <= 59 && (hh < 14 || (hh == 14 && mm == 0));
}

// -?YYYY with at least four digits, no leading zero beyond four, and not 0000.
bool Year(std::string_view text, std::size_t& at, long long* year)
{
    // The sign is passed over and not applied: "-0044" leaves 44 in *year.
    if (at < text.size() && text[at] == '-') ++at;
    const std::size_t begin = at;
    // The limit of 18 digits matches what Digits can hold, so the year is never a truncated
    // number.
    if (!Digits(text, at, 4, 18, year)) return false;
    // "0987" passes, "00987" does not.
    if (at - begin > 4 && text[begin] == '0') return false;
    return *year != 0;
}

// 2024 and 2000 are leap years, 1900 and 2023 are not.
bool LeapYear(long long year)
{
    const long long y = year < 0 ? -year : year;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Goes on where Year stopped and reads "-MM-DD", the leading hyphen included.
bool MonthDay(std::string_view text, std::size_t& at, long long year)
{
    long long month = 0, day = 0;
    if (!Literal(text, at, '-') || !Digits(text, at, 2, 2, &month) || !Literal(text, at, '-') ||
        !Digits(text, at, 2, 2, &day))
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the table is read, as month - 1 is its index.
    if (month < 1 || month > 12 || day < 1) return false;
    // For 2024-02-29 last is 28 + 1 = 29 and the day passes; for 2023-02-29 it is 28 and the day
    // is refused.
    const int last = kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
    return day <= last;
}

bool MatchesDate(std::string_view text)
{
    std::size_t at = 0;
    long long year = 0;
    // The three parts share one position. In "2024-02-29Z" Year stops at 4, MonthDay at 10, and
    // TimeZone takes the Z and finds the end.
    return Year(text, at, &year) && MonthDay(text, at, year) && TimeZone(text, at);
}

bool MatchesYear(std::string_view text)
{
    std::size_t at = 0;
    long long year = 0;
    return Year(text, at, &year) && TimeZone(text, at);
}

// Year, month and day are read as for a date, then "T" and the time. The numbers are range-checked
// only after the whole time has been read, because hour 24 depends on the minutes, seconds and
// fraction.
bool MatchesDateTime(std::string_view text)
{
    std::size_t at = 0;
    long long year = 0, hh = 0, mm = 0, ss = 0;
    if (!Year(text, at, &year) || !MonthDay(text, at, year) || !Literal(text, at, 'T')) return false;
    if (!Digits(text, at, 2, 2, &hh) || !Literal(text, at, ':') || !Digits(text, at, 2, 2, &mm) ||
        !Literal(text, at, ':') || !Digits(text, at, 2, 2, &ss))
        return false;
    bool fractionNonZero = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t begin = at;
        // A point needs at least one digit after it: "12:00:00." is refused.
        if (!Digits(text, at, 1, std::string_view::npos)) return false;
        // Looked up in the text itself, because the value from Digits would miss what follows the
        // 18th digit.
        fractionNonZero = text.substr(begin, at - begin).find_first_not_of('0') != std::string_view::npos;
    }
    if (mm > 59 || ss > 59) return false;
    // Hour 24 stands only for the very end of a day: "24:00:00.0" passes, "24:00:00.5" and
    // "24:01:00" do not.
    if (hh > 24 || (hh == 24 && (mm != 0 || ss != 0 || fractionNonZero))) return false;
    return TimeZone(text, at);
}

bool MatchesFloat(std::string_view text)
{
    // The special values are taken in exactly this spelling; "+INF" and "inf" are refused.
    if (text == "INF" || text == "-INF" || text == "NaN") return true;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t intBegin = at;
    // With a minimum of 0 the result says nothing, so the distance moved tells whether there were
    // digits.
    Digits(text, at, 0, std::string_view::npos);
    const bool intDigits = at > intBegin;
    bool fracDigits = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t fracBegin = at;
        Digits(text, at, 0, std::string_view::npos);
        fracDigits = at > fracBegin;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." and an empty text do
    // not.
    if (!intDigits && !fracDigits) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        // An exponent mark needs digits: "1e5" and "1E-5" pass, "1e" does not.
        if (!Digits(text, at, 1, std::string_view::npos)) return false;
    }
    return at == text.size();
}

// [a-zA-Z]{1,8}(-[a-zA-Z0-9]{1,8})*
bool MatchesLanguage(std::string_view text)
{
    std::size_t at = 0;
    std::size_t n = 0;
    while (at < text.size() && IsAsciiLetter(text[at])) ++at, ++n;
    // The first part allows letters only. In "e2" the loop stops at the digit, which then fails as
    // a missing hyphen.
    if (n < 1 || n > 8) return false;
    while (at < text.size()) {
        if (text[at++] != '-') return false;
        n = 0;
        while (at < text.size() && (IsAsciiLetter(text[at]) || IsAsciiDigit(text[at]))) ++at, ++n;
        // Refuses an empty part as well, so "en-" and "en--GB" fail while "en-GB" passes.
        if (n < 1 || n > 8) return false;
    }
    return true;
}

// Returns what is wrong, or nothing when the length fits. With a limit of 127, a text of 130
// characters gives "longer than 127 characters (130)".
std::optional<std::string> LengthBroken(std::string_view text, std::size_t limit)
{
    const std::size_t n = CountCodePoints(text);
    if (n == 0) return std::string("empty (at least 1 character)");
    if (n > limit) return "longer than " + std::to_string(limit) + " characters (" + std::to_string(n) + ")";
    return std::nullopt;
}

} // namespace

// A view of a static table, valid for the whole run of the program.
std::span<const DocumentNamespace> DocumentSchemaNamespaces()
{
    return kNamespaces;
}

// The used names stand at the front; the first slot without a namespace ends them.
std::size_t DocumentParticle::count() const
{
    std::size_t n = 0;
    while (n < names.size() && names[n].ns) ++n;
    return n;
}

bool DocumentParticle::holds(std::string_view ns, std::string_view name) const
{
    for (std::size_t i = 0; i < count(); ++i)
        if (names[i].ns == ns && names[i].name == name) return true;
    return false;
}

// Gives local names without prefixes, such as "one of Is_Not_Three_D, Is_Three_D". A single name
// stands alone, without "one of".
std::string DocumentParticle::describe() const
{
    if (count() == 1) return std::string(names[0].name);
    std::string text = "one of ";
    for (std::size_t i = 0; i < count(); ++i) text += (i ? ", " : "") + std::string(names[i].name);
    return text;
}

const DocumentElementRule* DocumentSchema::find(std::string_view elementNS, std::string_view elementName) const
{
    // The schema's own rules are searched before the shared ones, so they would win over a shared
    // rule of the same name. The pointer returned leads into the static tables, and the caller
    // does not own it.
    for (const auto part : {elements, shared})
        for (const DocumentElementRule& rule : part)
            if (rule.ns == elementNS && rule.name == elementName) return &rule;
    return nullptr;
}

// Both namespace and local name have to match. Null is an ordinary answer: the Mapper then works
// without rules.
const DocumentSchema* FindDocumentSchema(std::string_view rootNS, std::string_view rootName)
{
    for (const DocumentSchema* schema : kSchemas)
        if (schema->rootNS == rootNS && schema->rootName == rootName) return schema;
    return nullptr;
}

std::span<const DocumentSchema* const> DocumentSchemas()
{
    return kSchemas;
}

// The alternatives of a choice share one index, because they are names of the same particle. No
// value means that the parent does not allow this child.
std::optional<DocumentPlace> FindDocumentPlace(const DocumentElementRule& parent, std::string_view childNS,
                                               std::string_view childName)
{
    for (std::size_t i = 0; i < parent.content.size(); ++i)
        if (parent.content[i].holds(childNS, childName)) return DocumentPlace{i, parent.content[i].maxOccurs};
    return std::nullopt;
}

std::size_t CountCodePoints(std::string_view utf8)
{
    // Continuation bytes have the form 10xxxxxx and are left out, so each character counts once by
    // its first byte: "é", the bytes C3 A9, counts as 1. The text is not checked for being valid
    // UTF-8.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Returns the reason a value breaks its rule, worded to follow the name of a property, or nothing
// when it fits. Only the element's own text is judged; its children are not seen here.
std::optional<std::string> BrokenDocumentValue(const DocumentElementRule& rule, std::string_view text)
{
    // Types derived from xs:string keep their blanks; the others are read collapsed.
    const std::string collapsed = Collapse(text);
    switch (rule.type) {
    case Type::Complex:
    case Type::Empty:
        // Blanks are allowed, since line breaks and indentation between child elements are part of
        // a parent's text.
        if (!Collapse(text).empty()) return std::string("holds text where only elements may stand");
        return std::nullopt;
    // Measured on the text as it stands, so blanks count towards the length and a text of blanks
    // alone is not empty.
    case Type::String127: return LengthBroken(text, 127);
    case Type::String250: return LengthBroken(text, 250);
    case Type::Timecode:
        // Tested on the raw text, so a blank before or after the timecode breaks it, unlike the
        // date types below.
        if (!MatchesTimecode(text, false)) return std::string("not a timecode HH:MM:SS:FF (HH:MM:SS;FF drop frame)");
        return std::nullopt;
    case Type::Duration:
        if (!MatchesTimecode(text, true)) return std::string("not a duration H:MM:SS:FF (H:MM:SS;FF drop frame)");
        return std::nullopt;
    case Type::Date:
        if (!MatchesDate(collapsed)) return std::string("not a date YYYY-MM-DD");
        return std::nullopt;
    case Type::Year:
        if (!MatchesYear(collapsed)) return std::string("not a year YYYY");
        return std::nullopt;
    case Type::DateTime:
        if (!MatchesDateTime(collapsed)) return std::string("not a date and time YYYY-MM-DDThh:mm:ss");
        return std::nullopt;
    case Type::Boolean:
        // The forms "1" and "0" are accepted too, though the message and the description name only
        // the words.
        if (collapsed != "true" && collapsed != "false" && collapsed != "1" && collapsed != "0")
            return std::string("not true or false");
        return std::nullopt;
    case Type::Float:
        if (!MatchesFloat(collapsed)) return std::string("not a number");
        return std::nullopt;
    case Type::Language:
        if (!MatchesLanguage(collapsed)) return std::string("not a language tag (BCP 47, such as en-GB)");
        return std::nullopt;
    case Type::Enumeration:
        // Also compared uncollapsed: a value with a trailing blank is not in the list.
        if (std::find(rule.allowed.begin(), rule.allowed.end(), text) == rule.allowed.end())
            return std::string("not one of its values");
        return std::nullopt;
    }
    return std::nullopt;
}

// The expected form in words, the counterpart of the messages in BrokenDocumentValue. A type whose
// check changes there needs its description changed here.
std::string DescribeDocumentValue(const DocumentElementRule& rule)
{
    switch (rule.type) {
    case Type::Complex: return "elements";
    case Type::Empty: return "empty: being there is the value";
    case Type::String127: return "1 to 127 characters";
    case Type::String250: return "1 to 250 characters";
    case Type::Timecode: return "a timecode HH:MM:SS:FF (HH:MM:SS;FF drop frame)";
    case Type::Duration: return "a duration H:MM:SS:FF (H:MM:SS;FF drop frame)";
    case Type::Date: return "a date YYYY-MM-DD";
    case Type::Year: return "a year YYYY";
    case Type::DateTime: return "a date and time YYYY-MM-DDThh:mm:ss";
    case Type::Boolean: return "true or false";
    case Type::Float: return "a number";
    case Type::Language: return "a language tag (BCP 47, such as en-GB)";
    case Type::Enumeration: {
        std::string text;
        // The separator is left out while text is still empty, so the signing types read "one of:
        // Signer with programme, Signer only".
        for (const std::string_view value : rule.allowed) text += (text.empty() ? "" : ", ") + std::string(value);
        return "one of: " + text;
    }
    }
    return "";
}

} // namespace XMP_PLUGIN
