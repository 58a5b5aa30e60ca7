#pragma once
// An XML document held with the byte ranges of every element, attribute and text, so that a
// change can be written over exactly the bytes it concerns and every other byte (declaration,
// comments, whitespace, the prefixes the writer chose) stays as it was. Parsed with Expat; a
// DOCTYPE, entity declarations and any encoding but UTF-8 are refused, so nothing is expanded
// that the bytes do not hold themselves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace XMP_PLUGIN {

// Elements may nest this deep; deeper documents are refused (every walk of the tree is then
// bounded, whatever the input).
inline constexpr std::size_t kMaxXmlDocumentDepth = 64;

struct XmlByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
    bool operator==(const XmlByteRange&) const = default;
};

struct XmlName {
    std::string ns;     // namespace URI; empty for no namespace
    std::string local;
    std::string prefix; // as written; empty for the default namespace or none
    bool operator==(const XmlName&) const = default;
    // "prefix:local" or "local".
    std::string qualified() const { return prefix.empty() ? local : prefix + ":" + local; }
};

struct XmlAttribute {
    XmlName name;
    std::string value; // decoded and normalised as XML reads it
    XmlByteRange whole; // from the blank before the name to the closing quote
    XmlByteRange raw;   // between the quotes
};

struct XmlElement {
    XmlName name;
    std::vector<XmlAttribute> attributes; // without namespace declarations, in document order
    // Namespace declarations made on this element: (prefix, URI); an empty prefix is the default.
    std::vector<std::pair<std::string, std::string>> declarations;
    std::optional<std::size_t> parent;  // index into XmlDocument::elements
    std::vector<std::size_t> children;  // element children in order, indices
    std::string text;                   // decoded character data directly inside, concatenated
    bool hasText = false;               // any character data other than blanks directly inside
    XmlByteRange startTag;              // "<name ...>" or "<name .../>"
    XmlByteRange content;               // between the tags; empty (at startTag.end) when self-closing
    XmlByteRange endTag;                // "</name>"; empty when self-closing
    bool selfClosing = false;
    std::uint32_t line = 0;             // of the start tag, from 1
    std::uint32_t column = 0;           // from 1

    XmlByteRange whole() const { return {startTag.begin, selfClosing ? startTag.end : endTag.end}; }
};

struct XmlDocument {
    std::string bytes;
    std::vector<XmlElement> elements; // in document order; elements[0] is the root
    bool hasDeclaration = false;
    std::string declaredEncoding; // as the declaration gives it; empty without one
    bool byteOrderMark = false;

    const XmlElement& root() const { return elements.front(); }
    // The text of the range as it stands in the bytes.
    std::string_view raw(XmlByteRange range) const { return std::string_view(bytes).substr(range.begin, range.size()); }
    // The namespace a prefix (empty: the default) stands for at an element, or nothing.
    std::optional<std::string> namespaceInScope(std::size_t element, std::string_view prefix) const;
    // The prefix a namespace is written with at an element ("" for the default namespace), or
    // nothing when no declaration in scope names it.
    std::optional<std::string> prefixInScope(std::size_t element, std::string_view ns) const;
    // "/Programmes_DM/Identifiers/Identifier[2]": local names, an index where a name repeats.
    std::string path(std::size_t element) const;
};

// Why bytes are not a well-formed XML document: Expat's reason, or a refusal of ours (a
// DOCTYPE, nesting too deep), with where it was found.
struct XmlParseError {
    std::string cause;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::size_t offset = 0;
    // "cause (line L, column C)".
    std::string describe() const;
};

std::variant<XmlDocument, XmlParseError> ParseXmlDocument(std::string_view bytes);

// Text escaped for element content (& < >) or for an attribute value in double quotes (also ",
// and tab, line feed and carriage return as character references so that they survive).
std::string EscapeXmlText(std::string_view text);
std::string EscapeXmlAttribute(std::string_view text);

} // namespace XMP_PLUGIN
