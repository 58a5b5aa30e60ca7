/*
 * Carries the values of an XMP packet back into embedded XML documents by queuing edits on byte
 * ranges of the old text and copying what lies between them. PlanDocumentExport lets the aliases
 * and the parts' duration change a clone of the packet, then hands it with the document's bytes to
 * RewriteDocument. There a Rewriter walks the document's elements and the packet's tree side by
 * side, queues edits with a matching list of changes, and applies the edits in one pass. The
 * result is parsed, validated and imported again, and a mismatch throws. Edits are offsets into
 * the old bytes, so the parsed document and its map must stay unaltered until Apply has run.
 */
#include "mapping/DocumentExport.hpp"

#include "mapping/AS11PacketValue.hpp"
#include "mapping/DocumentAliases.hpp"
#include "mapping/DocumentImport.hpp"
#include "mapping/DocumentMap.hpp"
#include "mapping/DocumentValidation.hpp"
#include "mapping/EmbeddedDocuments.hpp"
#include "mapping/PacketTree.hpp"
#include "mapping/Timecode.hpp"
#include "sdk/mxf/Metadata/TextBasedMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

#include <algorithm>
#include <limits>

namespace XMP_PLUGIN {

namespace {

namespace Types = MXF::SDK::Types;
using Kind = PacketNode::Kind;

// Used when no element of the document is indented deeper than its parent, so that there is no
// unit to copy.
constexpr std::string_view kDefaultIndentUnit = "  ";

// The four white space characters of XML. Remove uses this, line breaks included, while LineIndent
// looks at spaces and tabs only because it must stop at the line's start.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The XMP namespace an XML one reads as (DocumentMap's rule), without registering anything.
std::string XmpNamespaceOf(std::string_view xmlNS)
{
    return xmlNS.empty() ? std::string(kDocumentNoNamespaceNS) : std::string(xmlNS);
}

// The text of a node in the list of changes and in refusals. Anything but a simple value, a list
// too, is shown as "(structure)".
std::string Shown(const PacketNode& node)
{
    return node.kind == Kind::Simple ? ShowValue(node.value) : "(structure)";
}

// Declarations a generated element makes, seen by what is generated inside it.
using Declarations = std::vector<std::pair<std::string, std::string>>; // (prefix, URI)

// Sync only queues edits and Apply builds the new text, so the walk can ask about scopes and
// indentation of the old document at any time. An element that is replaced or removed is not
// walked further, which keeps edits from falling inside one another.
class Rewriter {
public:
    Rewriter(const XmlDocument& document, const DocumentMap& map) : doc_(document), map_(map)
    {
        // A single CRLF anywhere makes the generated line breaks CRLF; the existing ones are
        // copied as they are.
        newline_ = doc_.bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        // Reads doc_ and map-free helpers only, but doc_ must already be bound, as it is by the
        // initializer list.
        unit_ = IndentUnit();
    }

    // The edits that bring the document to the packet's state.
    void Sync(const PacketNode& root) { Element(0, root); }

    // Builds the new text in one pass over the old one: the bytes up to an edit, the edit's text,
    // then on from the edit's end. It changes no member, so the edits' offsets stay valid
    // throughout.
    std::string Apply() const
    {
        std::vector<const Edit*> order;
        // Pointers are sorted instead of the edits, which is sound because edits_ does not grow
        // while this runs.
        for (const Edit& e : edits_) order.push_back(&e);
        // Insertions at a place come before a replacement starting there, then in their order.
        std::stable_sort(order.begin(), order.end(), [](const Edit* a, const Edit* b) {
            if (a->begin != b->begin) return a->begin < b->begin;
            // True when only a is an insertion. If a replacement of 10 to 20 went first, an
            // insertion at 10 would find the position already at 20 and throw. This happens when a
            // new attribute goes before the "/" of "<a/>" while Text replaces from that same "/".
            return (a->end == a->begin) > (b->end == b->begin);
        });
        std::string out;
        std::size_t at = 0;
        for (const Edit* e : order) {
            // An edit may start exactly where the last one ended, as a new field after a removed
            // element does. Starting earlier would copy or drop bytes twice, so it is an internal
            // error.
            if (e->begin < at) throw XMP_Error(kXMPErr_InternalFailure, "document edits overlap");
            out.append(doc_.bytes, at, e->begin - at);
            out += e->text;
            at = e->end;
        }
        // The rest after the last edit; with no edits at all this is the whole document.
        out.append(doc_.bytes, at, std::string::npos);
        return out;
    }

    // Filled along with the edits. RewriteDocument takes an empty list to mean that the document
    // stays as it is, so whatever queues an edit must add a change too.
    std::vector<AS11ItemChange> changes;

private:
    // A half-open range of the old bytes and what takes its place: begin equal to end inserts, an
    // empty text deletes.
    struct Edit {
        std::size_t begin;
        std::size_t end;
        std::string text;
    };

    // X and M take the same index: the map holds its entry for an element at the position the
    // element has in the document.
    const XmlElement& X(std::size_t e) const { return doc_.elements[e]; }
    const MappedElement& M(std::size_t e) const { return map_.elements[e]; }

    void Replace(std::size_t begin, std::size_t end, std::string text) { edits_.push_back({begin, end, std::move(text)}); }

    // The blanks before an element's start tag when it begins a line; nothing when it does not.
    std::optional<std::string> LineIndent(std::size_t e) const
    {
        // An empty string and nothing mean different things here: "\n<a>" gives an empty indent,
        // on a line of its own, while "<b/><a>" gives nothing, since the element shares its line.
        std::size_t at = X(e).startTag.begin;
        std::size_t begin = at;
        while (begin > 0 && (doc_.bytes[begin - 1] == ' ' || doc_.bytes[begin - 1] == '\t')) --begin;
        if (begin == 0 || doc_.bytes[begin - 1] == '\n') return doc_.bytes.substr(begin, at - begin);
        return std::nullopt;
    }

    std::string IndentUnit() const
    {
        // Starts at 1 because element 0 is the root and has no parent to compare with.
        for (std::size_t e = 1; e < doc_.elements.size(); ++e) {
            const auto child = LineIndent(e);
            const auto parent = LineIndent(*X(e).parent);
            // The child's blanks must begin with the parent's, so that the rest is one step: a
            // parent at one tab and a child at two give one tab. A mix of tabs and spaces that
            // does not nest is passed over, and the first pair that fits decides.
            if (child && parent && child->size() > parent->size() && child->compare(0, parent->size(), *parent) == 0)
                return child->substr(parent->size());
        }
        return std::string(kDefaultIndentUnit);
    }

    // Whether new children of a parent stand on lines of their own, and with which blanks.
    struct Layout {
        bool lines = false;
        std::string indent;
    };
    // The first child decides for all new ones, so a document written on one line stays on one
    // line. A parent without children lends its own indent plus one unit, if it begins a line
    // itself.
    Layout ChildLayout(std::size_t parent) const
    {
        const XmlElement& p = X(parent);
        if (!p.children.empty()) {
            const auto first = LineIndent(p.children.front());
            return first ? Layout{true, *first} : Layout{};
        }
        const auto own = LineIndent(parent);
        return own ? Layout{true, *own + unit_} : Layout{};
    }

    // Looks from the innermost generated declaration outwards, then in the document at scope. The
    // prefix found may be empty, meaning the default namespace; that will do for an element but
    // not for an attribute, as AttributeName takes into account.
    std::optional<std::string> DeclaredPrefix(std::size_t scope, const Declarations& declared, std::string_view ns) const
    {
        for (auto it = declared.rbegin(); it != declared.rend(); ++it)
            if (it->second == ns) return it->first;
        return doc_.prefixInScope(scope, ns);
    }

    // A prefix bound to any namespace counts as taken, so a generated declaration does not shadow
    // one that is already in scope.
    bool PrefixTaken(std::size_t scope, const Declarations& declared, const std::string& prefix) const
    {
        for (const auto& d : declared)
            if (d.first == prefix) return true;
        return doc_.namespaceInScope(scope, prefix).has_value();
    }

    // Starts from the prefix registered for the namespace, or "ns", and counts up while it is
    // taken: with "ns" and "ns1" in use the result is "ns2".
    std::string NewPrefix(std::size_t scope, const Declarations& declared, const std::string& ns) const
    {
        std::string base;
        if (!SXMPMeta::GetNamespacePrefix(ns.c_str(), &base) || base.empty()) base = "ns";
        std::string prefix = base;
        for (int n = 1; PrefixTaken(scope, declared, prefix); ++n) prefix = base + std::to_string(n);
        return prefix;
    }

    // The name an element of the XMP namespace ns gets where it is written.
    std::string ElementName(const std::string& ns, const std::string& local, std::size_t scope,
                            Declarations& declared, Declarations& own) const
    {
        // An element of no namespace can only be written without a prefix, so a default namespace
        // in scope has to be switched off with xmlns="" or the element would fall into it.
        if (ns == kDocumentNoNamespaceNS) {
            const auto defaultNS = [&]() -> std::string {
                for (auto it = declared.rbegin(); it != declared.rend(); ++it)
                    if (it->first.empty()) return it->second;
                return doc_.namespaceInScope(scope, "").value_or("");
            }();
            if (!defaultNS.empty()) {
                own.emplace_back("", "");
                declared.emplace_back("", "");
            }
            return local;
        }
        if (const auto prefix = DeclaredPrefix(scope, declared, ns)) return prefix->empty() ? local : *prefix + ":" + local;
        const std::string prefix = NewPrefix(scope, declared, ns);
        // Two lists for two uses: own is what this start tag must write out, declared is what the
        // names inside it can rely on. Leaving out the first gives an unbound prefix, leaving out
        // the second repeats the declaration on the children.
        own.emplace_back(prefix, ns);
        declared.emplace_back(prefix, ns);
        return prefix + ":" + local;
    }

    // The name of an attribute for a qualifier of an element of namespace elementNS.
    std::string AttributeName(const PacketNode::Qualifier& q, const std::string& elementNS, std::size_t scope,
                              Declarations& declared, Declarations& own) const
    {
        // The xml prefix is bound by the XML standard itself and needs no declaration.
        if (q.ns == xmp_ns::kXML) return "xml:" + q.local;
        // A qualifier in the element's own namespace stands for an attribute without a prefix, so
        // it is written back without one.
        if (q.ns == elementNS) return q.local;
        // An empty prefix is no use here: the default namespace does not apply to attributes, so a
        // real prefix is found or made.
        if (const auto prefix = DeclaredPrefix(scope, declared, q.ns); prefix && !prefix->empty())
            return *prefix + ":" + q.local;
        const std::string prefix = NewPrefix(scope, declared, q.ns);
        own.emplace_back(prefix, q.ns);
        declared.emplace_back(prefix, q.ns);
        return prefix + ":" + q.local;
    }

    // One element (or, for an array, one element per item) written from the packet.
    std::string Generate(const PacketNode& node, const std::string& ns, const std::string& local, std::size_t scope,
                         Declarations declared, const Layout& layout) const
    {
        // XML has no element for the list itself, so the items follow each other under the same
        // name. Line breaks go between items only; the caller has already placed the first. Each
        // item gets its own copy of the declarations, since what one sibling declares does not
        // reach the next.
        if (node.kind == Kind::Array) {
            std::string out;
            for (std::size_t i = 0; i < node.items.size(); ++i) {
                if (i > 0) out += layout.lines ? newline_ + layout.indent : "";
                out += Generate(node.items[i], ns, local, scope, declared, layout);
            }
            return out;
        }
        Declarations own;
        // The names are settled before the tag is put together, because each of them may add to
        // own, and the declarations are written from the complete list.
        const std::string name = ElementName(ns, local, scope, declared, own);
        std::string attributes;
        for (const auto& q : node.qualifiers) {
            const std::string attribute = AttributeName(q, ns, scope, declared, own);
            attributes += " " + attribute + "=\"" + EscapeXmlAttribute(q.value) + "\"";
        }
        std::string tag = "<" + name;
        for (const auto& [prefix, uri] : own)
            tag += (prefix.empty() ? std::string(" xmlns") : " xmlns:" + prefix) + "=\"" + EscapeXmlAttribute(uri) + "\"";
        tag += attributes;
        if (node.kind == Kind::Simple) {
            if (node.value.empty()) return tag + "/>";
            return tag + ">" + EscapeXmlText(node.value) + "</" + name + ">";
        }
        if (node.fields.empty()) return tag + "/>";
        // Fields go one unit deeper: with a layout of two blanks and a unit of two, they stand at
        // four and the end tag returns to two.
        const Layout inner{layout.lines, layout.indent + unit_};
        std::string out = tag + ">";
        for (const PacketNode& field : node.fields) {
            out += inner.lines ? newline_ + inner.indent : "";
            // The scope stays the existing element of the document around the new text, as
            // generated elements have no index there; what they declare travels in declared.
            out += Generate(field, field.ns, field.local, scope, declared, inner);
        }
        out += (layout.lines ? newline_ + layout.indent : "") + "</" + name + ">";
        return out;
    }

    // Brings one element to the state of its node: a node of another kind rewrites it whole,
    // otherwise its attributes are compared first and then either its text or its children.
    void Element(std::size_t e, const PacketNode& node)
    {
        const XmlElement& x = X(e);
        const MappedElement& m = M(e);
        const bool fits = m.structure ? node.kind == Kind::Struct : node.kind == Kind::Simple;
        if (!fits) {
            // Another form than the document's: the element is written anew from the packet.
            const auto indent = LineIndent(e);
            const Layout layout{indent.has_value(), indent.value_or("")};
            // Prefixes are looked up from the parent, because the declarations on the element
            // itself disappear with it.
            Replace(x.whole().begin, x.whole().end,
                    Generate(node, XmpNamespaceOf(x.name.ns), x.name.local, x.parent.value_or(0), {}, layout));
            changes.push_back({m.path, m.structure ? "(structure)" : ShowValue(x.text), Shown(node)});
            return;
        }
        Attributes(e, node);
        if (!m.structure) {
            // Equal text queues nothing, so the way the document spelled it is kept.
            if (node.value != x.text) Text(e, node.value);
            return;
        }
        Children(e, node);
    }

    void Text(std::size_t e, const std::string& text)
    {
        const XmlElement& x = X(e);
        changes.push_back({M(e).path, ShowValue(x.text), ShowValue(text)});
        if (!x.selfClosing) {
            // The whole content between the tags is replaced, not just the characters that differ.
            Replace(x.content.begin, x.content.end, EscapeXmlText(text));
            return;
        }
        // "<a/>" becomes "<a>text</a>", its attributes and blanks kept.
        const std::size_t slash = doc_.bytes.rfind('/', x.startTag.end - 1);
        // The slash is sought backwards from the end of the tag, so one inside an attribute value
        // is not hit: <a b="x/y"/> with the text hi becomes <a b="x/y">hi</a>.
        Replace(slash, x.startTag.end, ">" + EscapeXmlText(text) + "</" + x.name.qualified() + ">");
    }

    // First goes through the attributes the document has, removing or changing them, then collects
    // the qualifiers that none of them matches into one insertion.
    void Attributes(std::size_t e, const PacketNode& node)
    {
        const XmlElement& x = X(e);
        const MappedElement& m = M(e);
        for (const MappedAttribute& q : m.attributes) {
            const XmlAttribute& a = x.attributes[q.attribute];
            const std::string path = m.path + q.step;
            const auto* wanted = node.qualifier(q.qualifierNS, a.name.local);
            if (!wanted) {
                Replace(a.whole.begin, a.whole.end, "");
                changes.push_back({path, ShowValue(a.value), "(absent)"});
            } else if (wanted->value != a.value) {
                std::string escaped = EscapeXmlAttribute(wanted->value);
                // The value keeps the quotes it was written with. Inside single quotes an
                // apostrophe would end the value, so it's becomes it&apos;s there; the step of 6
                // is the length of the entity just put in.
                if (a.raw.begin > 0 && doc_.bytes[a.raw.begin - 1] == '\'') {
                    for (std::size_t i = 0; (i = escaped.find('\'', i)) != std::string::npos; i += 6)
                        escaped.replace(i, 1, "&apos;");
                }
                Replace(a.raw.begin, a.raw.end, escaped);
                changes.push_back({path, ShowValue(a.value), ShowValue(wanted->value)});
            }
        }
        std::string added;
        // Shared by all the new attributes, so two qualifiers of the same new namespace need only
        // one declaration.
        Declarations declared, own;
        for (const auto& q : node.qualifiers) {
            const bool known = std::any_of(m.attributes.begin(), m.attributes.end(), [&](const MappedAttribute& ma) {
                return ma.qualifierNS == q.ns && x.attributes[ma.attribute].name.local == q.local;
            });
            if (known) continue;
            const std::string name = AttributeName(q, XmpNamespaceOf(x.name.ns), e, declared, own);
            added += " " + name + "=\"" + EscapeXmlAttribute(q.value) + "\"";
            changes.push_back({m.path + "/?" + name, "(absent)", ShowValue(q.value)});
        }
        if (added.empty()) return;
        std::string declarations;
        for (const auto& [prefix, uri] : own) declarations += " xmlns:" + prefix + "=\"" + EscapeXmlAttribute(uri) + "\"";
        // Before the "/>" or ">" that ends the start tag.
        std::size_t at = x.startTag.end - 1;
        // For "<a/>", end is 4 and at goes from 3 to 2, before the slash; for "<a>" it stays on
        // the ">". An attribute value ends with its quote, so a slash right before the ">" belongs
        // to the tag.
        if (at > x.startTag.begin && doc_.bytes[at - 1] == '/') --at;
        Replace(at, at, declarations + added);
    }

    void Remove(std::size_t e)
    {
        const XmlElement& x = X(e);
        std::size_t begin = x.whole().begin;
        // The blanks that put the element on its line go with it.
        std::size_t blank = begin;
        while (blank > 0 && IsBlank(doc_.bytes[blank - 1])) --blank;
        // Blanks are taken only when markup ends right before them. Removing b from "<a/>\n
        // <b/>\n</p>" leaves "<a/>\n</p>" without an empty line, while blanks after text are part
        // of that text and stay.
        if (blank > 0 && doc_.bytes[blank - 1] == '>') begin = blank;
        Replace(begin, x.whole().end, "");
        changes.push_back({M(e).path, M(e).structure ? "(structure)" : ShowValue(x.text), "(absent)"});
    }

    // The packet's node for a child element, or null when the packet no longer holds it in the
    // document's form.
    const PacketNode* Counterpart(std::size_t child, const PacketNode& parent) const
    {
        const XmlElement& c = X(child);
        const PacketNode* field = parent.field(XmpNamespaceOf(c.name.ns), c.name.local);
        if (!field) return nullptr;
        const MappedElement& m = M(child);
        // Without an array path the child is a single element, and a list in the packet has no one
        // node for it; Children then writes the list in its place.
        if (!m.arrayPath) return field->kind == Kind::Array ? nullptr : field;
        if (field->kind != Kind::Array) return nullptr;
        // The position comes from the end of the mapped path and counts from 1: a path ending in
        // "[3]" gives items[2]. A list that has become shorter gives null, and Children removes
        // the element.
        const std::size_t index = std::stoul(m.path.substr(m.path.rfind('[') + 1));
        return index <= field->items.size() ? &field->items[index - 1] : nullptr;
    }

    // Each existing child is updated, turned into a list or removed; only then does Additions look
    // for what is new. Removal also covers the elements of a list that the packet now holds as a
    // single value, which Additions writes afresh.
    void Children(std::size_t e, const PacketNode& node)
    {
        const XmlElement& x = X(e);
        for (const std::size_t child : x.children) {
            if (const PacketNode* counterpart = Counterpart(child, node)) {
                Element(child, *counterpart);
                continue;
            }
            const XmlElement& c = X(child);
            const PacketNode* field = node.field(XmpNamespaceOf(c.name.ns), c.name.local);
            // A single element the packet made an array of: its items, written in its place.
            if (field && field->kind == Kind::Array && !M(child).arrayPath) {
                const auto indent = LineIndent(child);
                const Layout layout{indent.has_value(), indent.value_or("")};
                Replace(c.whole().begin, c.whole().end,
                        Generate(*field, field->ns, field->local, e, {}, layout));
                changes.push_back({M(child).path, M(child).structure ? "(structure)" : ShowValue(c.text), "(list)"});
                continue;
            }
            Remove(child);
        }
        Additions(e, node);
    }

    // Fields the document lacks, and items beyond its own, at the places the schema gives them;
    // several new fields at one place in the schema's order.
    void Additions(std::size_t e, const PacketNode& node)
    {
        const XmlElement& x = X(e);
        const Layout layout = ChildLayout(e);
        // The schema is asked with the XML namespace, while fields are compared by the XMP one.
        // Without a schema or a rule for this element, new fields go after the last child.
        const DocumentElementRule* rule = map_.schema ? map_.schema->find(x.name.ns, x.name.local) : nullptr;
        struct Pending {
            std::size_t at;
            std::size_t particle;
            std::string text;
            AS11ItemChange change;
        };
        std::vector<Pending> pending;
        for (const PacketNode& field : node.fields) {
            std::vector<std::size_t> same;
            for (const std::size_t child : x.children) {
                const XmlElement& c = X(child);
                if (XmpNamespaceOf(c.name.ns) == field.ns && c.name.local == field.local) same.push_back(child);
            }
            const bool documentArray = !same.empty() && M(same.front()).arrayPath.has_value();
            PacketNode extra;
            const PacketNode* toWrite = nullptr;
            std::optional<std::size_t> after;
            if (same.empty()) {
                toWrite = &field;
                // The field is wholly new, so its place comes from the schema order of the
                // children that exist.
                after = Anchor(e, rule, field);
            } else if (field.kind == Kind::Array && documentArray && field.items.size() > same.size()) {
                // Only the surplus is written: with 2 elements in the document and 5 items in the
                // packet, items 3 to 5 follow the second element and the change is named with
                // "[3...]".
                extra.kind = Kind::Array;
                extra.items.assign(field.items.begin() + static_cast<std::ptrdiff_t>(same.size()), field.items.end());
                toWrite = &extra;
                after = same.back();
            } else if (field.kind != Kind::Array && documentArray) {
                // The old elements are being removed by Children; the new one goes in where the
                // last of them ended, which touches that removal but does not overlap it.
                toWrite = &field;
                after = same.back();
            }
            if (!toWrite) continue;
            const auto place = rule ? FindDocumentPlace(*rule, field.ns, field.local) : std::nullopt;
            std::string path = M(e).path + "/" + PrefixOf(field.ns) + ":" + field.local;
            if (toWrite == &extra) path += "[" + std::to_string(same.size() + 1) + "...]";
            // With no child to follow, the text goes right after the start tag. It brings its line
            // break and indent in front, so what came next keeps its own.
            pending.push_back({after ? X(*after).whole().end : x.startTag.end,
                               place ? place->particle : rule ? rule->content.size() : 0,
                               (layout.lines ? newline_ + layout.indent : "") +
                                   Generate(*toWrite, field.ns, field.local, e, {}, layout),
                               {path, "(absent)", Shown(*toWrite)}});
        }
        // The packet's order of fields need not be the schema's. Apply keeps insertions at one
        // place in the order they were queued, so sorting here decides how they stand; fields
        // without a place in the rule come last, and ties keep the packet's order.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Pending& a, const Pending& b) { return a.particle < b.particle; });
        for (Pending& p : pending) {
            Replace(p.at, p.at, std::move(p.text));
            changes.push_back(std::move(p.change));
        }
    }

    // Serves only the paths in the list of changes; "?" stands in for a namespace without a
    // registered prefix.
    static std::string PrefixOf(const std::string& ns)
    {
        std::string prefix;
        return SXMPMeta::GetNamespacePrefix(ns.c_str(), &prefix) ? prefix : std::string("?");
    }

    // The child a new field follows: the last one its schema puts before it; nothing for the
    // start. Without a schema place, the last child.
    std::optional<std::size_t> Anchor(std::size_t e, const DocumentElementRule* rule, const PacketNode& field) const
    {
        const XmlElement& x = X(e);
        if (x.children.empty()) return std::nullopt;
        const auto place = rule ? FindDocumentPlace(*rule, field.ns, field.local) : std::nullopt;
        if (!place) return x.children.back();
        std::optional<std::size_t> anchor;
        for (const std::size_t child : x.children) {
            const auto childPlace = FindDocumentPlace(*rule, X(child).name.ns, X(child).name.local);
            // Equal counts as before, so the new field comes after children of the same particle.
            // With children at 0, 1 and 3, a field at 2 follows the one at 1; a field before all
            // of them finds no anchor. Children the rule does not know are passed over.
            if (childPlace && childPlace->particle <= place->particle) anchor = child;
        }
        return anchor;
    }

    const XmlDocument& doc_;
    const DocumentMap& map_;
    // In the order of the walk, which matters only for insertions at the same offset; Apply sorts
    // the rest by position.
    std::vector<Edit> edits_;
    std::string newline_;
    std::string unit_;
};

} // namespace

// Returns nothing for text that does not parse, for a packet without the root property and when
// nothing differs. A rewrite is returned only after the size, the parse, the schema and the
// reading back have passed, in that order.
std::optional<DocumentRewrite> RewriteDocument(std::string_view bytes, const SXMPMeta& packet, std::size_t maxBytes)
{
    auto parsed = ParseXmlDocument(bytes);
    if (std::holds_alternative<XmlParseError>(parsed)) return std::nullopt;
    const XmlDocument& before = std::get<XmlDocument>(parsed);
    const DocumentMap map = MapDocument(before);
    const auto tree = ReadPacketTree(packet, map.ns, map.rootPath);
    if (!tree) {
        // A struct or array without values has no leaves: the packet holds it all the same.
        XMP_OptionBits options = 0;
        // Asks whether the property exists at all. If it does not, the document is left alone; if
        // it does, it is an empty structure and the document's children are to be removed.
        if (!packet.ReadText(map.ns.c_str(), map.rootPath.c_str(), nullptr, &options)) return std::nullopt;
    }
    PacketNode empty;
    empty.kind = Kind::Struct;
    // The document must read back as the packet gives it: a form it cannot hold (a qualifier of
    // a list, an unordered array) is refused rather than written differently or dropped.
    const auto readsBackAs = [&](const XmlDocument& document) {
        // The document is imported over a clone of the packet; if the clone still has the same
        // data model, the document says just what the packet does.
        SXMPMeta check = packet.Clone();
        ImportDocument(document, MapDocument(document), check);
        if (!check.SameDataModel(packet))
            RefuseValue(map.rootPath, "",
                        "the document cannot hold this form of the property (elements, lists of elements and "
                        "attributes only)");
    };
    Rewriter rewriter(before, map);
    rewriter.Sync(tree ? *tree : empty);
    if (rewriter.changes.empty()) {
        // The walk compares only what it can express, so finding no change is not yet proof that
        // the two agree.
        readsBackAs(before);
        return std::nullopt;
    }
    DocumentRewrite result;
    result.before.assign(bytes);
    result.after = rewriter.Apply();
    result.changes = std::move(rewriter.changes);

    // There is at least one change here, and refusals that concern the document as a whole are
    // reported under the first.
    const AS11ItemChange& first = result.changes.front();
    if (result.after.size() > maxBytes)
        RefuseValue(first.property, "",
                    "the document would be " + std::to_string(result.after.size()) +
                        " bytes; a text-based set holds at most " + std::to_string(maxBytes));
    auto reparsed = ParseXmlDocument(result.after);
    if (const auto* error = std::get_if<XmlParseError>(&reparsed))
        RefuseValue(first.property, "", "the rewritten document would not be well-formed: " + error->describe());
    const XmlDocument& after = std::get<XmlDocument>(reparsed);
    // Only findings the old document did not have count, so one that already broke a rule can
    // still be edited elsewhere.
    const auto broken = NewFindings(ValidateDocument(before), ValidateDocument(after));
    if (!broken.empty()) {
        const DocumentFinding& f = broken.front();
        const DocumentMap afterMap = MapDocument(after);
        // The finding's index belongs to the rewritten document, where additions and removals have
        // shifted the elements, so the path needs a new map.
        std::string property = f.element < afterMap.elements.size() ? afterMap.elements[f.element].path : afterMap.rootPath;
        // Only when a single name is possible can the missing element be named; with several to
        // choose from the finding's own message is used.
        if (f.missing && f.missing->count() == 1) {
            // Named as the element that is missing, as a removal of a required item is.
            property += "/" + RegisterXmlNamespace(f.missing->names[0].ns, "").prefix + ":" +
                        std::string(f.missing->names[0].name);
            RefuseValue(property, "", "a required element cannot be removed or left out");
        }
        RefuseValue(property, f.value.value_or(""), f.message);
    }
    readsBackAs(after);
    return result;
}

namespace {

// A document in a generic stream is kept as it is: a store that would change it is refused,
// whatever else it asks, before anything is written.
void RefuseStreamDocumentChange(const EmbeddedDocument& embedded, std::string_view bytes, const SXMPMeta& wanted)
{
    std::string change; // "property: value" as a refusal names it
    try {
        // Whatever its size: the change is refused for its place, not for what it would weigh.
        const auto rewrite = RewriteDocument(bytes, wanted, std::numeric_limits<std::size_t>::max());
        if (!rewrite) return;
        const AS11ItemChange& first = rewrite->changes.front();
        change = first.property + ": " + first.after; // the value as changes show it, quoted
    } catch (const XMP_Error& e) {
        // The change itself is refused too (against the schema, say): the document's place is
        // the first reason.
        const std::string message = e.GetErrMsg();
        // Cuts the message at the first colon followed by a blank, which leaves the property:
        // "dm:Title: x: why" gives "dm:Title", as the colon of the prefix has no blank after it.
        change = message.substr(0, message.find(": "));
    }
    throw XMP_Error(kXMPErr_BadValue, change + ": " + DocumentLabel(embedded) + " lies in generic stream " +
                                          std::to_string(embedded.streamID.value_or(0)) +
                                          ", which mxfxmp reads but does not rewrite (only header metadata is "
                                          "changed in place)");
}

} // namespace

void FollowPartsDuration(const XmlDocument& document, const DocumentMap& map, const RebuiltPartsDuration& parts,
                         SXMPMeta& packet)
{
    if (document.root().name.local != "Programmes_DM" || parts.rateNumerator <= 0 || parts.rateDenominator <= 0)
        return;
    // Rounds to the nearest whole rate: 30000/1001 gives 30500 / 1001 = 30, and 25/1 gives 25. The
    // next check drops a rate that rounds to 0 or does not fit the 16 bits of the timecode base.
    const std::int64_t rounded = (parts.rateNumerator + parts.rateDenominator / 2) / parts.rateDenominator;
    if (rounded <= 0 || rounded > 0xffff) return;
    for (const std::size_t domain : document.root().children) {
        if (document.elements[domain].name.local != "Programmes_DomainSpecific_DM") continue;
        for (const std::size_t child : document.elements[domain].children) {
            const XmlElement& e = document.elements[child];
            // An element with children is no plain timecode and is passed over. The first one that
            // fits is written and ends the search.
            if (e.name.local != "Total_Programme_Duration" || !e.children.empty()) continue;
            const TimecodeBase base{static_cast<std::uint16_t>(rounded), e.text.find(';') != std::string::npos};
            const char* ns = map.ns.c_str();
            // A packet without the document (an alias-only or parts-only store) is given the file's.
            if (!packet.DoesPropertyExist(ns, map.rootPath.c_str())) ImportDocument(document, map, packet);
            // For an old text of "1:00:00:00", a new "02:30:00:00" is shortened to "2:30:00:00",
            // while "10:00:00:00" keeps both digits.
            std::string text = FormatTimecode(parts.frames, base);
            // Hours written with one digit stay so (the D-10 writer's form) while they fit.
            if (e.text.size() > 1 && e.text[1] == ':' && text.size() > 2 && text[0] == '0' && text[2] == ':')
                text.erase(0, 1);
            packet.WriteText(ns, map.elements[child].path.c_str(), text);
            return;
        }
    }
}

// Each document is planned by itself, and nothing is written here: the edits carry the complete
// new bytes for the caller to put in place. A refusal in any document leaves by exception, so no
// partial list of edits is returned.
std::vector<AS11ItemEdit> PlanDocumentExport(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                                             const SXMPMeta& packet, std::vector<AS11ItemChange>& changes,
                                             const std::optional<RebuiltPartsDuration>& parts,
                                             const StreamTextReader& streams)
{
    std::vector<AS11ItemEdit> edits;
    for (const LoadedDocument& doc : LoadEmbeddedDocuments(metadata, streams)) {
        // Passes over documents that were loaded with a problem or that lack their bytes or their
        // text item; the std::get below relies on a document without a problem having been parsed.
        if (!doc.problem.empty() || !doc.embedded.bytes || !doc.embedded.text) continue;
        // The UK DPP names the document stands in for, changed, become its own properties.
        const XmlDocument& document = std::get<XmlDocument>(doc.parsed);
        // A fresh clone for each document keeps the aliases and the duration applied for one from
        // reaching the next, or the caller's packet.
        SXMPMeta wanted = packet.Clone();
        const DocumentMap map = MapDocument(document);
        ApplyDocumentAliases(document, map, FrameworksOf(metadata), wanted);
        // Comes after the aliases, so the duration of the rebuilt parts is the value that stands.
        if (parts) FollowPartsDuration(document, map, *parts, wanted);
        if (doc.embedded.carriage == EmbeddedDocument::Carriage::GenericStream) {
            RefuseStreamDocumentChange(doc.embedded, *doc.embedded.bytes, wanted);
            continue;
        }
        auto rewrite = RewriteDocument(*doc.embedded.bytes, wanted);
        if (!rewrite) continue;
        AS11ItemEdit edit;
        edit.set = doc.embedded.text;
        edit.label = MXF::SDK::Metadata::TextBasedMetadataKeys::utf8TextData;
        edit.value = Types::Value(Types::Opaque{std::vector<std::uint8_t>(rewrite->after.begin(), rewrite->after.end())});
        // The item itself is reported by its size before and after; the single properties go into
        // changes below.
        edit.change = {DocumentLabel(doc.embedded), std::to_string(rewrite->before.size()) + " bytes",
                       std::to_string(rewrite->after.size()) + " bytes"};
        edits.push_back(std::move(edit));
        changes.insert(changes.end(), rewrite->changes.begin(), rewrite->changes.end());
    }
    return edits;
}

} // namespace XMP_PLUGIN
