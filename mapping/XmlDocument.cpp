/*
 * Parses a whole XML document with Expat into a flat list of elements that also records the byte
 * range of each tag, content and attribute in the source. ParseXmlDocument runs a DocumentBuilder,
 * whose callbacks append elements in document order and link them by index, with a stack of the
 * open ones. The first failure a callback raises stops the parse and is what the caller gets. The
 * lookups on the finished document climb the parent links to resolve prefixes or build a path. The
 * escape functions prepare text for writing back into XML.
 */
#include "mapping/XmlDocument.hpp"

#include <expat.h>

#include <climits>
#include <memory>

namespace XMP_PLUGIN {

namespace {

// XML 1.0 does not allow this character in a document, so it cannot be part of a name or a
// namespace URI.
constexpr char kNameSeparator = '\x01';
// Far beyond what a local set item can carry (65,535 bytes); the parser is not a stream parser.
constexpr std::size_t kMaxDocumentBytes = 16u << 20;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The prefix stays empty for a name in the default namespace and for one in no namespace; the
// latter has an empty ns as well.
XmlName SplitName(const XML_Char* name)
{
    // Expat hands names over as "uri\1local\1prefix", "uri\1local" or "local".
    XmlName out;
    const std::string_view text(name);
    const auto first = text.find(kNameSeparator);
    if (first == std::string_view::npos) {
        out.local = text;
        return out;
    }
    out.ns = text.substr(0, first);
    const auto second = text.find(kNameSeparator, first + 1);
    if (second == std::string_view::npos) {
        out.local = text.substr(first + 1);
    } else {
        out.local = text.substr(first + 1, second - first - 1);
        out.prefix = text.substr(second + 1);
    }
    return out;
}

// The range `whole` runs from the blanks before the name to just past the closing quote, so
// cutting it out leaves a well-formed tag. The range `raw` is the value between the quotes, with
// its references still undecoded. The name is a view into the scanned bytes and must not outlive
// them.
struct ScannedAttribute {
    std::string_view qualified;
    XmlByteRange whole;
    XmlByteRange raw;
};

// The attributes of a start tag Expat has accepted, with where they stand.
std::vector<ScannedAttribute> ScanStartTag(std::string_view bytes, XmlByteRange tag)
{
    // Relies on the tag being well-formed and checks only for its end. For `<a b="1">` at offset 0
    // it yields the name b, whole from 2 to 8 and raw from 6 to 7, ends excluded.
    std::vector<ScannedAttribute> out;
    std::size_t at = tag.begin + 1;
    const std::size_t end = tag.end;
    while (at < end && !IsBlank(bytes[at]) && bytes[at] != '/' && bytes[at] != '>') ++at;
    while (at < end) {
        const std::size_t blank = at;
        while (at < end && IsBlank(bytes[at])) ++at;
        if (at >= end || bytes[at] == '/' || bytes[at] == '>') break;
        const std::size_t nameBegin = at;
        while (at < end && !IsBlank(bytes[at]) && bytes[at] != '=') ++at;
        const std::size_t nameEnd = at;
        while (at < end && bytes[at] != '"' && bytes[at] != '\'') ++at;
        if (at >= end) break;
        // Only the same kind of quote ends the value, so the other kind, "/" and ">" may stand
        // inside it.
        const char quote = bytes[at++];
        const std::size_t valueBegin = at;
        while (at < end && bytes[at] != quote) ++at;
        if (at >= end) break;
        out.push_back({bytes.substr(nameBegin, nameEnd - nameBegin), {blank, at + 1}, {valueBegin, at}});
        ++at;
    }
    return out;
}

// Used for one parse: the constructor copies the bytes and sets the handlers, and Run moves the
// document out. Elements refer to each other by index because the vector may reallocate as it
// grows.
class DocumentBuilder {
public:
    // Naming UTF-8 here overrides the encoding the document declares; the declared one is only
    // recorded. The parser is given `this` as user data, so the builder must not move before Run
    // has finished.
    explicit DocumentBuilder(std::string_view bytes) : parser_(XML_ParserCreateNS("UTF-8", kNameSeparator))
    {
        document_.bytes.assign(bytes);
        if (!parser_) return;
        XML_SetUserData(parser_.get(), this);
        // Without triplets Expat leaves out the prefix, and OnStart could not match prefixed
        // attributes to their place in the source.
        XML_SetReturnNSTriplet(parser_.get(), 1);
        XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetElementHandler(parser_.get(), &DocumentBuilder::OnStart, &DocumentBuilder::OnEnd);
        XML_SetCharacterDataHandler(parser_.get(), &DocumentBuilder::OnText);
        XML_SetStartDoctypeDeclHandler(parser_.get(), &DocumentBuilder::OnDoctype);
        XML_SetEntityDeclHandler(parser_.get(), &DocumentBuilder::OnEntity);
        XML_SetStartNamespaceDeclHandler(parser_.get(), &DocumentBuilder::OnNamespace);
        XML_SetXmlDeclHandler(parser_.get(), &DocumentBuilder::OnDeclaration);
    }

    std::variant<XmlDocument, XmlParseError> Run()
    {
        const std::string& bytes = document_.bytes;
        if (!parser_) return XmlParseError{"out of memory creating the XML parser"};
        // Comes before the parse, which takes the length as an int.
        if (bytes.size() > kMaxDocumentBytes)
            return XmlParseError{"the document is larger than " + std::to_string(kMaxDocumentBytes) + " bytes"};
        document_.byteOrderMark = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        const auto status = XML_Parse(parser_.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
        // Looked at before the status: after a stop Expat reports only that parsing was aborted,
        // which would hide the real cause.
        if (failure_) return *failure_;
        if (status != XML_STATUS_OK) return ErrorHere(XML_ErrorString(XML_GetErrorCode(parser_.get())));
        if (document_.elements.empty()) return XmlParseError{"the document has no element"};
        return std::move(document_);
    }

private:
    struct ParserFree {
        void operator()(XML_Parser p) const { XML_ParserFree(p); }
    };

    XmlParseError ErrorHere(std::string cause) const
    {
        XmlParseError error;
        error.cause = std::move(cause);
        error.line = static_cast<std::uint32_t>(XML_GetCurrentLineNumber(parser_.get()));
        // Expat counts lines from 1 but columns from 0.
        error.column = static_cast<std::uint32_t>(XML_GetCurrentColumnNumber(parser_.get()) + 1);
        const auto index = XML_GetCurrentByteIndex(parser_.get());
        error.offset = index < 0 ? 0 : static_cast<std::size_t>(index);
        return error;
    }

    // Keeps the first cause only. Expat may still deliver a few callbacks after a stop, which is
    // why the element and text handlers return early once failure_ is set.
    void Stop(std::string cause)
    {
        if (!failure_) failure_ = ErrorHere(std::move(cause));
        XML_StopParser(parser_.get(), XML_FALSE);
    }

    // The offset of the event being handled, so it has a meaning only during a callback. Expat
    // gives -1 when it has no position, which becomes 0.
    std::size_t Here() const
    {
        const auto index = XML_GetCurrentByteIndex(parser_.get());
        return index < 0 ? 0 : static_cast<std::size_t>(index);
    }

    std::size_t EventLength() const
    {
        const int count = XML_GetCurrentByteCount(parser_.get());
        return count < 0 ? 0 : static_cast<std::size_t>(count);
    }

    static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** attrs)
    {
        auto& b = *static_cast<DocumentBuilder*>(self);
        if (b.failure_) return;
        // The stack holds the ancestors only, so exactly kMaxXmlDocumentDepth levels are accepted
        // and the next one stops the parse.
        if (b.stack_.size() >= kMaxXmlDocumentDepth) {
            b.Stop("elements nested deeper than " + std::to_string(kMaxXmlDocumentDepth) + " levels");
            return;
        }
        auto& elements = b.document_.elements;
        const std::size_t index = elements.size();
        XmlElement element;
        element.name = SplitName(name);
        // Expat reports the namespace declarations of an element just before its start, so what is
        // pending belongs to this one. The list is cleared afterwards because a moved-from vector
        // has no guaranteed content.
        element.declarations = std::move(b.pending_);
        b.pending_.clear();
        element.startTag = {b.Here(), b.Here() + b.EventLength()};
        element.content = {element.startTag.end, element.startTag.end};
        element.line = static_cast<std::uint32_t>(XML_GetCurrentLineNumber(b.parser_.get()));
        element.column = static_cast<std::uint32_t>(XML_GetCurrentColumnNumber(b.parser_.get()) + 1);
        const auto scanned = ScanStartTag(b.document_.bytes, element.startTag);
        // Expat passes names and values in turn, ended by a null. Namespace declarations are not
        // among them, so their scanned entries find no match.
        for (const XML_Char** a = attrs; *a; a += 2) {
            XmlAttribute attribute;
            attribute.name = SplitName(a[0]);
            attribute.value = a[1];
            const std::string qualified = attribute.name.qualified();
            // Matched by the name as written, prefix included; a well-formed tag cannot repeat
            // one. The value itself comes from Expat, already decoded, while the ranges point at
            // the source.
            for (const ScannedAttribute& s : scanned) {
                if (s.qualified == qualified) {
                    attribute.whole = s.whole;
                    attribute.raw = s.raw;
                    break;
                }
            }
            element.attributes.push_back(std::move(attribute));
        }
        if (!b.stack_.empty()) {
            element.parent = b.stack_.back();
            // The parent gets the index before the element is stored; the push_back below puts it
            // at that index.
            elements[b.stack_.back()].children.push_back(index);
        } else if (!elements.empty()) {
            b.Stop("a second root element");
            return;
        }
        elements.push_back(std::move(element));
        b.stack_.push_back(index);
    }

    static void XMLCALL OnEnd(void* self, const XML_Char*)
    {
        auto& b = *static_cast<DocumentBuilder*>(self);
        if (b.failure_ || b.stack_.empty()) return;
        XmlElement& element = b.document_.elements[b.stack_.back()];
        b.stack_.pop_back();
        const std::size_t length = b.EventLength();
        // An element written as `<a></a>` has an end tag of four bytes, so it is not marked as
        // self-closing although its content is empty.
        if (length == 0) {
            // Expat reports the end of "<a/>" with no bytes of its own.
            element.selfClosing = true;
            element.endTag = {element.startTag.end, element.startTag.end};
            element.content = {element.startTag.end, element.startTag.end};
            return;
        }
        element.endTag = {b.Here(), b.Here() + length};
        element.content = {element.startTag.end, element.endTag.begin};
    }

    static void XMLCALL OnText(void* self, const XML_Char* s, int len)
    {
        auto& b = *static_cast<DocumentBuilder*>(self);
        if (b.failure_ || b.stack_.empty() || len <= 0) return;
        XmlElement& element = b.document_.elements[b.stack_.back()];
        const std::string_view text(s, static_cast<std::size_t>(len));
        // Expat may split text into several calls, so the pieces are joined. Only text directly
        // inside the element counts: in `<a>x<b>y</b>z</a>`, a gets "xz" and b gets "y".
        element.text.append(text);
        for (const char c : text)
            if (!IsBlank(c)) element.hasText = true;
    }

    static void XMLCALL OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<DocumentBuilder*>(self)->Stop("a DOCTYPE declaration is not allowed");
    }

    static void XMLCALL OnEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<DocumentBuilder*>(self)->Stop("entity declarations are not allowed");
    }

    static void XMLCALL OnNamespace(void* self, const XML_Char* prefix, const XML_Char* uri)
    {
        auto& b = *static_cast<DocumentBuilder*>(self);
        // A null prefix means the default namespace, and a null URI means that xmlns="" takes it
        // away. Both are kept as empty strings, so the removal hides an outer default in later
        // lookups.
        b.pending_.emplace_back(prefix ? prefix : "", uri ? uri : "");
    }

    static void XMLCALL OnDeclaration(void* self, const XML_Char*, const XML_Char* encoding, int)
    {
        auto& b = *static_cast<DocumentBuilder*>(self);
        b.document_.hasDeclaration = true;
        if (encoding) b.document_.declaredEncoding = encoding;
    }

    std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
    XmlDocument document_;
    // Indices of the open elements, root first; the last is the parent of whatever comes next.
    std::vector<std::size_t> stack_;
    // Prefix and URI pairs waiting for the start of their element.
    std::vector<std::pair<std::string, std::string>> pending_;
    std::optional<XmlParseError> failure_;
};

// In attributes, tabs and line feeds become references because a parser would otherwise turn them
// into spaces. The ">" is escaped as well, so "]]>" cannot appear in text. Apostrophes are left
// alone, so an attribute value has to be written between double quotes.
std::string Escape(std::string_view text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        // A carriage return read back from plain text would become a line feed.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string XmlParseError::describe() const
{
    if (line == 0) return cause;
    return cause + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
}

std::variant<XmlDocument, XmlParseError> ParseXmlDocument(std::string_view bytes)
{
    // Refuses a length beyond int before the builder copies the bytes; Run applies the lower
    // limit.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return XmlParseError{"the document is too large"};
    DocumentBuilder builder(bytes);
    return builder.Run();
}

// The nearest declaration wins, going from the element up to the root. The prefix xml is bound
// without being declared. With no declaration found, the empty prefix gives an empty string,
// meaning no namespace, whereas any other prefix gives nothing because it is unbound.
std::optional<std::string> XmlDocument::namespaceInScope(std::size_t element, std::string_view prefix) const
{
    if (prefix == "xml") return std::string("http://www.w3.org/XML/1998/namespace");
    for (std::optional<std::size_t> at = element; at; at = elements[*at].parent) {
        for (const auto& [p, uri] : elements[*at].declarations)
            if (p == prefix) return uri;
    }
    if (prefix.empty()) return std::string();
    return std::nullopt;
}

std::optional<std::string> XmlDocument::prefixInScope(std::size_t element, std::string_view ns) const
{
    for (std::optional<std::size_t> at = element; at; at = elements[*at].parent) {
        for (const auto& [p, uri] : elements[*at].declarations) {
            // A nearer declaration of the same prefix for another namespace hides this one.
            if (uri == ns && namespaceInScope(element, p) == uri) return p;
        }
    }
    return std::nullopt;
}

// Steps are collected from the element upwards and joined in reverse, giving for example
// /a/b[2]/c. Positions count from 1 among siblings with the same local name and namespace, and are
// left out when there is just one. Prefixes are not shown, so siblings that differ only in
// namespace get the same step.
std::string XmlDocument::path(std::size_t element) const
{
    std::vector<std::string> steps;
    for (std::optional<std::size_t> at = element; at; at = elements[*at].parent) {
        const XmlElement& e = elements[*at];
        std::string step = e.name.local;
        if (e.parent) {
            std::size_t same = 0, position = 0;
            for (const std::size_t sibling : elements[*e.parent].children) {
                if (elements[sibling].name.local != e.name.local || elements[sibling].name.ns != e.name.ns) continue;
                ++same;
                if (sibling == *at) position = same;
            }
            if (same > 1) step += "[" + std::to_string(position) + "]";
        }
        steps.push_back(std::move(step));
    }
    std::string out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) out += "/" + *it;
    return out;
}

std::string EscapeXmlText(std::string_view text)
{
    return Escape(text, false);
}

std::string EscapeXmlAttribute(std::string_view text)
{
    return Escape(text, true);
}

} // namespace XMP_PLUGIN
