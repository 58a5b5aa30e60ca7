#pragma once
// The properties an embedded document's schema gives a packet, as `mxfxmp list` shows them: one
// per element that holds a value (a text, or its being there), with its path from the document's
// top-level property, whether a document must hold it, and the element's rule.

#include "mapping/DocumentSchema.hpp"

#include <string>
#include <vector>

namespace XMP_PLUGIN {

struct DocumentPropertyInfo {
    // "pg0:Programmes_DM/id:Identifiers/id:Identifier[n]/id:Identifier_Value": "[n]" stands for
    // the items of a list (an array of the packet).
    std::string path;
    const DocumentSchema* schema = nullptr;
    const DocumentElementRule* rule = nullptr;
    // Every element on the way must stand there: not optional, not one of a choice.
    bool required = false;
    // An element on the way is optional (so this one is too).
    bool optional = false;
    // The element is one of a choice: "one of Is_Not_Three_D, Is_Three_D".
    std::string choice;
    // It stands in the alternative of a choice on the way: "Is_Three_D".
    std::string within;
};

// Every property of the schema's document, in schema order. The prefixes are the XMP core's.
std::vector<DocumentPropertyInfo> ListDocumentProperties(const DocumentSchema& schema);

// Whether a property path names a listed one, with any item number standing for "[n]".
bool SameDocumentProperty(std::string_view listed, std::string_view path);

} // namespace XMP_PLUGIN
