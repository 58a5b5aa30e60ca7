// The embedded XML documents' mapping on arbitrary bytes. Input: two bytes choosing a change,
// then the document. A document that parses is read into a packet; stored back unchanged it must
// give no rewrite at all; with the chosen change (a text, a removal, an addition, an attribute)
// the rewrite is either refused or gives a well-formed document that reads back as the changed
// packet and keeps every other element's text.

#include "mapping/DocumentExport.hpp"
#include "mapping/DocumentImport.hpp"
#include "mapping/DocumentMap.hpp"
#include "mapping/DocumentValidation.hpp"
#include "mapping/XmlDocument.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace XMP_PLUGIN;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "document_fuzz: %s\n", what);
    std::abort();
}

const char* const kValues[] = {"", "x", "a & b <c> \"d\" 'e'", "\xF0\x9F\x8E\xAC\xC3\xA9", "  blanks  ", "line\nbreak",
                               "2026-02-29", "10:00:00:00", "true", "-23.5"};

std::string Value(std::uint8_t choice)
{
    return kValues[choice % (sizeof kValues / sizeof kValues[0])];
}

// Applies the chosen change to the packet; false when the document offers nothing to change.
bool Change(const XmlDocument& doc, const DocumentMap& map, std::uint8_t op, std::uint8_t index, SXMPMeta& packet)
{
    const char* ns = map.ns.c_str();
    std::vector<std::size_t> leaves;
    for (std::size_t i = 0; i < doc.elements.size(); ++i)
        if (!map.elements[i].structure) leaves.push_back(i);
    switch (op % 4) {
    case 0: { // a text
        if (leaves.empty()) return false;
        const MappedElement& m = map.elements[leaves[index % leaves.size()]];
        packet.WriteText(ns, m.path.c_str(), Value(op >> 2));
        return true;
    }
    case 1: { // a removal (not the root)
        if (doc.elements.size() < 2) return false;
        packet.RemoveProperty(ns, map.elements[1 + index % (doc.elements.size() - 1)].path.c_str());
        return true;
    }
    case 2: { // an addition to the first element of elements
        for (const MappedElement& m : map.elements) {
            if (!m.structure) continue;
            std::string prefix;
            if (!SXMPMeta::GetNamespacePrefix(ns, &prefix)) return false;
            packet.WriteText(ns, (m.path + "/" + prefix + ":Added" + std::to_string(index % 3)).c_str(), Value(op >> 2));
            return true;
        }
        return false;
    }
    default: { // an attribute
        const MappedElement& m = map.elements[index % doc.elements.size()];
        std::string prefix;
        if (!SXMPMeta::GetNamespacePrefix(ns, &prefix)) return false;
        packet.WriteText(ns, (m.path + "/?" + prefix + ":attr").c_str(), Value(op >> 2));
        return true;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 70000) return 0;
    const std::uint8_t op = data[0], index = data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    auto parsed = ParseXmlDocument(bytes);
    if (std::holds_alternative<XmlParseError>(parsed)) return 0;
    const XmlDocument& doc = std::get<XmlDocument>(parsed);
    (void)ValidateDocument(doc);

    SXMPMeta packet;
    DocumentMap map;
    try {
        map = MapDocument(doc);
        ImportDocument(doc, map, packet);
    } catch (const XMP_Error&) {
        return 0; // a name or text the XMP core does not take
    }
    try {
        if (RewriteDocument(bytes, packet)) Fail("the packet read and stored back rewrote the document");
    } catch (const XMP_Error& e) {
        std::fprintf(stderr, "%s\n", e.GetErrMsg());
        Fail("the packet read and stored back was refused");
    }

    try {
        if (!Change(doc, map, op, index, packet)) return 0;
    } catch (const XMP_Error&) {
        return 0; // a change the XMP core itself refuses (a field of a simple value)
    }
    std::optional<DocumentRewrite> rewrite;
    try {
        rewrite = RewriteDocument(bytes, packet);
    } catch (const XMP_Error&) {
        return 0; // refused: fine, nothing is written
    }
    if (!rewrite) return 0;
    auto again = ParseXmlDocument(rewrite->after);
    if (std::holds_alternative<XmlParseError>(again)) Fail("the rewritten document is not well-formed");
    const XmlDocument& after = std::get<XmlDocument>(again);
    SXMPMeta check = packet.Clone();
    ImportDocument(after, MapDocument(after), check);
    if (!check.SameDataModel(packet)) Fail("the rewritten document does not read back as the packet");
    if (rewrite->after.size() > 65535) Fail("the rewritten document does not fit a text-based set");
    return 0;
}
