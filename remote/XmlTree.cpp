/*
 * Turns XML text into an owned tree of elements, and escapes text for the way back. ParseXml runs
 * Expat over the whole text in one call; the callbacks share a Builder whose stack points at the
 * open elements, root first. A refused construct sets a flag and stops the parser, and ParseXml
 * raises the error after Expat has returned, so no exception crosses Expat's C frames.
 */
#include "remote/XmlTree.hpp"

#include <expat.h>

#include <memory>
#include <stdexcept>

namespace mxfxmp::remote {

namespace {

constexpr std::size_t kMaxDepth = 32;

struct Builder {
    XmlElement root;
    std::vector<XmlElement*> stack;
    bool rootSeen = false;
    bool refused = false;
    XML_Parser parser = nullptr;
};

std::string LocalName(const char* name)
{
    const std::string_view n(name);
    // Expat joins namespace and local name with the separator given to XML_ParserCreateNS, so
    // "urn:x\x1fKey" yields "Key"; a name without a namespace is kept whole.
    const auto separator = n.rfind('\x1f');
    return std::string(separator == std::string_view::npos ? n : n.substr(separator + 1));
}

void OnStart(void* user, const XML_Char* name, const XML_Char**)
{
    auto& b = *static_cast<Builder*>(user);
    if (b.stack.size() >= kMaxDepth) {
        b.refused = true;
        XML_StopParser(b.parser, XML_FALSE);
        return;
    }
    if (b.stack.empty()) {
        b.root.name = LocalName(name);
        b.rootSeen = true;
        b.stack.push_back(&b.root);
        return;
    }
    XmlElement& parent = *b.stack.back();
    parent.children.push_back(XmlElement{LocalName(name), {}, {}});
    // The pointer stays valid while it is on the stack: parent.children can grow again only after
    // this child has ended and been popped.
    b.stack.push_back(&parent.children.back());
}

void OnEnd(void* user, const XML_Char*)
{
    auto& b = *static_cast<Builder*>(user);
    if (!b.stack.empty()) b.stack.pop_back();
}

void OnText(void* user, const XML_Char* text, int length)
{
    auto& b = *static_cast<Builder*>(user);
    // Expat may hand over one run of text in several pieces, hence the append. Text on both sides
    // of a child is joined too: "x", a child, then "z" gives "xz".
    if (!b.stack.empty()) b.stack.back()->text.append(text, static_cast<std::size_t>(length));
}

void OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    auto& b = *static_cast<Builder*>(user);
    b.refused = true;
    XML_StopParser(b.parser, XML_FALSE);
}

} // namespace

const XmlElement* XmlElement::Child(std::string_view childName) const
{
    for (const auto& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

std::string XmlElement::ChildText(std::string_view childName) const
{
    const XmlElement* c = Child(childName);
    return c ? c->text : std::string();
}

std::vector<const XmlElement*> XmlElement::Children(std::string_view childName) const
{
    std::vector<const XmlElement*> found;
    for (const auto& c : children)
        if (c.name == childName) found.push_back(&c);
    return found;
}

XmlElement ParseXml(std::string_view text)
{
    if (text.size() > (64u << 20)) throw std::runtime_error("an XML answer larger than 64 MiB");
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, '\x1f'), &XML_ParserFree);
    if (!parser) throw std::runtime_error("out of memory");
    Builder b;
    b.parser = parser.get();
    XML_SetUserData(parser.get(), &b);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
    const auto status = XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE);
    // Tested before the status, because a stopped parser also returns an error status and would
    // hide the real reason.
    if (b.refused) throw std::runtime_error("the XML answer nests too deep or holds a DOCTYPE");
    if (status != XML_STATUS_OK) throw std::runtime_error(std::string("the XML answer does not parse: ") +
                                                          XML_ErrorString(XML_GetErrorCode(parser.get())));
    if (!b.rootSeen) throw std::runtime_error("an empty XML answer");
    // root is a member of b, so without the move the whole tree would be copied.
    return std::move(b.root);
}

std::string XmlEscape(std::string_view text)
{
    // An apostrophe passes unchanged, so an attribute value built from this must stand in double
    // quotes.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace mxfxmp::remote
