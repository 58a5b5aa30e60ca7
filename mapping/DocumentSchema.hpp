#pragma once
// The XML documents the AS-11 X shims embed (Programmes_DM; Commercials_Promos_DM): every element,
// where it may stand, how often, and what its text may hold, as the shims' schemas define them.
// One table serves reading (which elements repeat, and so become arrays), the store's check of a
// rewritten document, `mxfxmp check` and `mxfxmp list`.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

// The schemas' namespaces, and the prefixes the shims' own samples write them with (the XMP
// prefixes of their properties).
inline constexpr std::string_view kDMBlockStem = "http://www.amwa.tv/projects/rules/01/block/";
inline constexpr const char* kDMProgrammesNS = "http://www.amwa.tv/projects/rules/01/block/DM_Programmes/";
inline constexpr const char* kDMIdentificationNS = "http://www.amwa.tv/projects/rules/01/block/DM_Identification/";
inline constexpr const char* kDMProgrammesDomainNS =
    "http://www.amwa.tv/projects/rules/01/block/DM_Programmes_DomainSpecific/";
inline constexpr const char* kDMAccessServicesNS =
    "http://www.amwa.tv/projects/rules/01/block/DM_InVisionAccessServices/";
inline constexpr const char* kDMContentDetailsNS = "http://www.amwa.tv/projects/rules/01/block/DM_ContentDetails/";
inline constexpr const char* kDMExtrasNS = "http://www.amwa.tv/projects/rules/01/block/DM_Extras/";
inline constexpr const char* kDMCommercialsNS = "http://www.amwa.tv/projects/rules/01/block/DM_Commercials_Promos/";
inline constexpr const char* kDMCommercialsDomainNS =
    "http://www.amwa.tv/projects/rules/01/block/DM_Commercials_Promos_DomainSpecific/";

struct DocumentNamespace {
    const char* uri;
    const char* prefix;
};
// Every namespace of the two schemas with its prefix.
std::span<const DocumentNamespace> DocumentSchemaNamespaces();

// What an element's text may hold (simple content), or Complex for elements of elements and
// Empty for elements that stand for a choice by being there.
enum class DocumentValueType : std::uint8_t {
    Complex,
    Empty,
    String127,   // 1 to 127 characters
    String250,   // 1 to 250 characters
    Timecode,    // \d{1,2}:\d{1,2}:\d{1,2}[;:]\d{1,5}
    Duration,    // \d+:\d{1,2}:\d{1,2}[;:]\d{1,5}
    Date,        // xs:date
    Year,        // xs:gYear
    DateTime,    // xs:dateTime
    Boolean,     // xs:boolean
    Float,       // xs:float
    Language,    // xs:language (a BCP 47 tag)
    Enumeration, // one of the element's texts
};

inline constexpr std::uint32_t kUnbounded = std::numeric_limits<std::uint32_t>::max();

struct DocumentElementName {
    const char* ns = nullptr;
    std::string_view name;
};

// One place in an element's sequence: one element, or a choice of single elements.
struct DocumentParticle {
    std::array<DocumentElementName, 6> names{}; // one name, or a choice's alternatives; then unused
    std::uint32_t minOccurs = 1;
    std::uint32_t maxOccurs = 1;

    std::size_t count() const;
    bool holds(std::string_view ns, std::string_view name) const;
    // "Title_1", or "one of Full_Frame, Not_Full_Frame".
    std::string describe() const;
};

struct DocumentElementRule {
    const char* ns;
    std::string_view name;
    DocumentValueType type = DocumentValueType::Complex;
    std::string_view typeName;                   // "cmn:string127", "xs:date" ...
    std::span<const DocumentParticle> content;   // Complex: the sequence of its children
    std::span<const std::string_view> allowed;   // Enumeration: the texts
};

// One document kind: its root and every element its schema defines.
struct DocumentSchema {
    std::string_view name; // "Programmes_DM"
    const char* rootNS;
    std::string_view rootName;
    std::span<const DocumentElementRule> elements; // its own
    std::span<const DocumentElementRule> shared;   // the blocks both roots hold

    // The rule of an element of this schema, or null.
    const DocumentElementRule* find(std::string_view elementNS, std::string_view elementName) const;
};

// The schema whose root this is, or null (a broadcaster's own document).
const DocumentSchema* FindDocumentSchema(std::string_view rootNS, std::string_view rootName);
std::span<const DocumentSchema* const> DocumentSchemas();

// Where a child stands among its parent's particles, and how often it may occur there; nothing
// when the schema has no place for it under that parent.
struct DocumentPlace {
    std::size_t particle = 0;
    std::uint32_t maxOccurs = 1;
};
std::optional<DocumentPlace> FindDocumentPlace(const DocumentElementRule& parent, std::string_view childNS,
                                               std::string_view childName);

// Why a text does not fit an element of simple content ("longer than 127 characters (130)"),
// or nothing when it fits.
std::optional<std::string> BrokenDocumentValue(const DocumentElementRule& rule, std::string_view text);

// What the element's text may hold, in words: "1 to 127 characters", "a date, YYYY-MM-DD".
std::string DescribeDocumentValue(const DocumentElementRule& rule);

// Characters (code points) of UTF-8 text.
std::size_t CountCodePoints(std::string_view utf8);

} // namespace XMP_PLUGIN
