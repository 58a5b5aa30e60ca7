#pragma once
// How an embedded XML document reads as XMP, decided once per document so that the import and
// the export of it agree on every name:
// - every XML namespace is an XMP namespace (the schemas' own with the prefixes of their
//   samples; others with the document's prefix where it is free); elements of no namespace
//   get a namespace of ours;
// - the root element is one top-level property; an element of elements is a struct, any other
//   element a simple value holding its text (empty for an empty element);
// - an element its schema lets repeat, or that stands more than once under one parent, is an
//   ordered array of its occurrences, in document order;
// - attributes are qualifiers of their element's property (xml:lang the language qualifier; an
//   attribute without prefix in its element's namespace).

#include "mapping/DocumentSchema.hpp"
#include "mapping/XmlDocument.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

// The XMP namespace of elements and attributes that have none in their document.
inline constexpr const char* kDocumentNoNamespaceNS = "http://ns.brimtarn.velto/mxf/as/11/xml/no-namespace/";

// Registers the schemas' namespaces with the XMP core under their prefixes (once per process;
// cheap afterwards). A host does this before it resolves a property name such as
// pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/pg1:Title_1.
void RegisterDocumentNamespaces();

// The XMP namespace of an XML one ("" becomes kDocumentNoNamespaceNS), registered with the
// XMP core, and the prefix it has there.
struct XmpNamespace {
    std::string uri;
    std::string prefix;
};
XmpNamespace RegisterXmlNamespace(std::string_view xmlNS, std::string_view suggestedPrefix);

struct MappedAttribute {
    std::size_t attribute = 0; // index into the element's attributes
    std::string qualifierNS;   // XMP namespace; xml for xml:lang
    std::string step;          // "/?prefix:name", appended to the element's path
};

struct MappedElement {
    std::size_t element = 0;
    std::string path;            // from the top-level property: "pg0:Programmes_DM/id:Identifiers"
    bool structure = false;      // a struct of its child elements; else a simple value
    std::optional<std::string> arrayPath; // an item of this array
    std::vector<MappedAttribute> attributes;
};

struct DocumentMap {
    const DocumentSchema* schema = nullptr; // null for a document of no schema of ours
    std::string ns;       // the XMP namespace of the top-level property
    std::string rootPath; // its prefixed name
    // One per element of the document, in document order (index = element index).
    std::vector<MappedElement> elements;
    // Every array, in document order of its first item: path and item count.
    std::vector<std::pair<std::string, std::size_t>> arrays;
    // Attributes that have no qualifier of their own (two attributes of one name): "path: why".
    std::vector<std::string> unmapped;
};

DocumentMap MapDocument(const XmlDocument& document);

} // namespace XMP_PLUGIN
