#pragma once
// The XMP data model: a tree of simple values, structs and arrays, each node carrying qualifiers.

#include "sdk/xmp/XMP_Const.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace xmp_core {

// Data-model nesting (fields, items, qualifiers) stops at this depth in parsing, paths and
// serialisation, so no walk of a tree can exhaust the stack whatever the input.
inline constexpr int kMaxTreeDepth = 128;
// XML element nesting a packet may use. One model level takes at most three elements
// (rdf:li, rdf:value, rdf:Seq), so everything the serialiser writes parses back.
inline constexpr int kMaxXmlDepth = 3 * kMaxTreeDepth + 8;
static_assert(kMaxXmlDepth <= 512);

enum class NodeKind : std::uint8_t { Simple, Struct, Array };
enum class ArrayForm : std::uint8_t { Bag, Seq, Alt };

struct XMPNode {
    NodeKind kind = NodeKind::Simple;
    ArrayForm form = ArrayForm::Bag; // arrays only
    bool isURI = false;              // simple values only
    std::string ns;                  // empty for array items
    std::string name;
    std::string value;               // simple values only
    std::vector<XMPNode> children;   // struct fields or array items
    std::vector<XMPNode> qualifiers; // xml:lang, when present, is always the first

    bool operator==(const XMPNode&) const = default;

    XMPNode* findChild(std::string_view childNS, std::string_view childName);
    const XMPNode* findChild(std::string_view childNS, std::string_view childName) const;
    XMPNode* findQualifier(std::string_view qualNS, std::string_view qualName);
    const XMPNode* findQualifier(std::string_view qualNS, std::string_view qualName) const;
    const std::string* lang() const;
    // Keeps xml:lang first so that equal models serialise alike.
    XMPNode& addQualifier(XMPNode qualifier);
    XMP_OptionBits options() const;
    void resetToSimple(std::string text, bool uri);
};

struct XMPDataModel {
    std::string about;
    std::vector<XMPNode> properties;

    bool operator==(const XMPDataModel&) const = default;

    XMPNode* findProperty(std::string_view propNS, std::string_view propName);
    const XMPNode* findProperty(std::string_view propNS, std::string_view propName) const;
};

// Equal data models: arrays compare item by item, fields, qualifiers and top-level properties
// as sets (their order carries no meaning).
bool sameValue(const XMPNode& a, const XMPNode& b);
bool sameModel(const XMPDataModel& a, const XMPDataModel& b);

// Language tags compare without regard to ASCII case.
bool sameLanguage(std::string_view a, std::string_view b);

} // namespace xmp_core
