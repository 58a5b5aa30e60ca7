#pragma once
// Whether an embedded XML document keeps the rules of its schema (DocumentSchema.hpp): the
// elements its parents allow, in their order, as often as allowed, required ones present, texts
// of their type, length, pattern or enumeration; and the rules every X shim sets for the
// document itself (UTF-8 without byte order mark). One judge for the store, which refuses a
// rewritten document that breaks a rule the old one kept, and for `mxfxmp check`.

#include "mapping/DocumentSchema.hpp"
#include "mapping/XmlDocument.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

enum class DocumentRule : std::uint8_t {
    WellFormed,     // the bytes parse as XML (never set here: ParseXmlDocument says why)
    Encoding,       // UTF-8, as the declaration says when there is one
    ByteOrderMark,  // none
    UnknownElement, // an element the parent's schema has no place for
    Order,          // an element before one its schema puts earlier
    Occurs,         // an element more often than allowed
    Required,       // a required element (or one of a choice) missing
    Text,           // text where the schema allows only elements
    Attribute,      // an attribute the schema does not declare
    Value,          // text that breaks its type: length, pattern, date, enumeration ...
};
std::string_view DocumentRuleName(DocumentRule rule);

struct DocumentFinding {
    DocumentRule rule = DocumentRule::Value;
    std::string path;    // the element's path, "/Programmes_DM/Identifiers/Identifier[2]"
    std::string message; // what is wrong
    std::optional<std::string> value; // Value: the text found
    const DocumentParticle* missing = nullptr; // Required: what is missing
    std::uint32_t line = 0;
    std::size_t element = 0; // index of the element in the document (0 for the document itself)

    // "message", or "\"value\": message".
    std::string describe() const;

    bool operator==(const DocumentFinding&) const = default;
};

// Every finding, in document order. A document without a schema of ours (a broadcaster's own)
// is judged only by the rules of the document itself.
std::vector<DocumentFinding> ValidateDocument(const XmlDocument& document);

// The findings of `after` that `before` does not have (same rule, path and message): what a
// change broke. A file's document is judged as a whole by `check`; a store refuses only these.
std::vector<DocumentFinding> NewFindings(const std::vector<DocumentFinding>& before,
                                         const std::vector<DocumentFinding>& after);

} // namespace XMP_PLUGIN
