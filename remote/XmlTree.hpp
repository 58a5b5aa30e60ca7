#pragma once
// The small XML answers of an S3 store (listings, multipart uploads, errors) as a tree, read with
// Expat: no DTD, no entities beyond the predefined ones, a bounded size and depth.

#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::remote {

struct XmlElement {
    std::string name; // local name, without a namespace
    std::string text;
    std::vector<XmlElement> children;

    const XmlElement* Child(std::string_view childName) const;
    std::string ChildText(std::string_view childName) const;
    std::vector<const XmlElement*> Children(std::string_view childName) const;
};

// Raises std::runtime_error for text that is not well-formed XML, holds a DOCTYPE, or nests deeper
// than 32 elements.
XmlElement ParseXml(std::string_view text);

// Text with &, <, >, " escaped for an XML element or attribute.
std::string XmlEscape(std::string_view text);

} // namespace mxfxmp::remote
