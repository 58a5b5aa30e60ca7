// RDF/XML input: Expat tokenises into a small element tree (bounded depth, no DTD, no entities
// beyond the predefined ones), then the tree is read as XMP's subset of RDF.

#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "sdk/xmp/core/XMPMetaObject.hpp"
#include "sdk/xmp/core/XMPPacketText.hpp"

#include <expat.h>

#include <memory>
#include <optional>
#include <unordered_set>

namespace xmp_core {

namespace {

// Expat puts it between the parts of a name, and the reader puts it between namespace and name in
// its lookup keys, so the parts cannot run together.
constexpr char kNameSeparator = '\x01'; // cannot occur in XML text at all

// Namespace URIs are views into the builder's interned set: a packet names few namespaces but
// has many elements.
struct XmlAttr {
    std::string_view uri;
    std::string local, prefix, value;
};

struct XmlElem {
    std::string_view uri;
    std::string local, prefix;
    std::vector<XmlAttr> attrs;
    std::vector<XmlElem> children;
    std::string text;
    // Kept for error messages, which the reader raises after Expat has finished.
    unsigned long line = 0;

    std::string shownName() const { return prefix.empty() ? local : prefix + ":" + local; }
    bool isRDF(std::string_view name) const { return local == name && uri == xmp_ns::kRDF; }
};

class UriTable {
public:
    // Neighbouring names often share a namespace, so the last answer is tried first; a hit saves
    // building a std::string for the set lookup.
    std::string_view intern(std::string_view uri)
    {
        if (uri == last_)
            return last_;
        last_ = *uris_.emplace(uri).first;
        return last_;
    }

private:
    std::unordered_set<std::string> uris_; // node-based: views stay valid
    std::string_view last_;
};

// Takes apart the three shapes Expat delivers: local name alone when there is no namespace, URI
// and local name for a default namespace, and URI, local name and prefix otherwise. An output
// without a matching part is left untouched, so callers pass empty ones.
void splitName(const char* expatName, UriTable& uris, std::string_view& uri, std::string& local,
               std::string& prefix)
{
    std::string_view n(expatName);
    const auto first = n.find(kNameSeparator);
    if (first == std::string_view::npos) {
        local.assign(n);
        return;
    }
    uri = uris.intern(n.substr(0, first));
    const auto second = n.find(kNameSeparator, first + 1);
    if (second == std::string_view::npos) {
        local.assign(n.substr(first + 1));
    } else {
        local.assign(n.substr(first + 1, second - first - 1));
        prefix.assign(n.substr(second + 1));
    }
}

bool isXmlSpace(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Tokenising into XmlElem, refusing every DTD.
class TreeBuilder {
public:
    // The encoding given here overrides the one in the XML declaration, so a packet converted from
    // UTF-16 that still declares UTF-16 is read as the UTF-8 it now is.
    TreeBuilder() : parser_(XML_ParserCreateNS("UTF-8", kNameSeparator))
    {
        if (!parser_)
            throw XMP_Error(kXMPErr_InternalFailure, "XMP parse: out of memory creating the XML parser");
        XML_SetUserData(parser_.get(), this);
        // Makes Expat add the prefix as a third part of a prefixed name; shownName needs it for
        // messages.
        XML_SetReturnNSTriplet(parser_.get(), 1);
        XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetElementHandler(parser_.get(), &TreeBuilder::onStart, &TreeBuilder::onEnd);
        XML_SetCharacterDataHandler(parser_.get(), &TreeBuilder::onText);
        XML_SetStartDoctypeDeclHandler(parser_.get(), &TreeBuilder::onDoctype);
        XML_SetEntityDeclHandler(parser_.get(), &TreeBuilder::onEntity);
        XML_SetStartNamespaceDeclHandler(parser_.get(), &TreeBuilder::onNamespace);
    }

    // Runs the whole text through Expat and gives the tree away. The parser, root_ and failure_
    // are not reset, so one builder serves one run. The text and the prefix map are referred to,
    // not copied, and must last through the call.
    XmlElem run(std::string_view text, std::map<std::string, std::string, std::less<>>& prefixes)
    {
        prefixes_ = &prefixes;
        input_ = text;
        if (text.size() > static_cast<std::size_t>(INT32_MAX))
            throw XMP_Error(kXMPErr_BadXML, "XMP parse: packet larger than 2 GiB");
        // In pieces: given the whole text at once, Expat would first copy all of it.
        constexpr std::size_t kPiece = 64 * 1024;
        XML_Status status = XML_STATUS_OK;
        // 150000 bytes go in as 65536, 65536 and 18928, the last piece with the final flag set.
        // The loop ends by that flag and not by the position, so an empty text also makes one
        // final call.
        for (std::size_t at = 0; status == XML_STATUS_OK && !failure_;) {
            const std::size_t n = std::min(kPiece, text.size() - at);
            const bool last = at + n == text.size();
            status = XML_Parse(parser_.get(), text.data() + at, static_cast<int>(n), last ? 1 : 0);
            at += n;
            if (last) break;
        }
        // Comes before the status check: stopping the parser also makes XML_Parse report an error,
        // whose own message would only say that parsing was aborted.
        if (failure_)
            throw XMP_Error(failure_->first, failure_->second);
        if (status != XML_STATUS_OK) {
            const auto code = XML_GetErrorCode(parser_.get());
            throw XMP_Error(kXMPErr_BadXML,
                            "XMP parse: XML error at line " +
                                std::to_string(XML_GetCurrentLineNumber(parser_.get())) + ", column " +
                                std::to_string(XML_GetCurrentColumnNumber(parser_.get()) + 1) + ": " +
                                XML_ErrorString(code));
        }
        return std::move(root_);
    }

private:
    struct ParserFree {
        void operator()(XML_Parser p) const { XML_ParserFree(p); }
    };

    // Errors found inside a callback are stored here and thrown later by run, since an exception
    // must not travel through Expat's C code. The first one is kept.
    void stop(std::int32_t code, std::string message)
    {
        if (!failure_)
            failure_.emplace(code, std::move(message));
        XML_StopParser(parser_.get(), XML_FALSE);
    }

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attrs)
    {
        auto& b = *static_cast<TreeBuilder*>(self);
        // Expat may still deliver some callbacks after it has been stopped.
        if (b.failure_)
            return;
        // With 392 elements open (3 * 128 + 8) the next one is refused, which also bounds the
        // recursion of the reader.
        if (b.stack_.size() >= static_cast<std::size_t>(kMaxXmlDepth)) {
            b.stop(kXMPErr_BadXML, "XMP parse: elements nested deeper than " +
                                       std::to_string(kMaxXmlDepth) + " levels (line " +
                                       std::to_string(XML_GetCurrentLineNumber(b.parser_.get())) + ")");
            return;
        }
        XmlElem* elem;
        if (b.stack_.empty()) {
            elem = &b.root_;
        } else {
            XmlElem& parent = *b.stack_.back();
            // Beside elements only whether there is any text but white space counts (it is an
            // error): the layout between a huge array's items is not kept.
            if (parent.children.empty() && isXmlSpace(parent.text))
                std::string().swap(parent.text);
            // May move the parent's earlier children, but those are closed: stack_ points at open
            // elements only, and the parent, being on top, has no open child at this moment.
            parent.children.emplace_back();
            elem = &parent.children.back();
        }
        splitName(name, b.uris_, elem->uri, elem->local, elem->prefix);
        elem->line = XML_GetCurrentLineNumber(b.parser_.get());
        for (const XML_Char** a = attrs; *a; a += 2) {
            XmlAttr attr;
            splitName(a[0], b.uris_, attr.uri, attr.local, attr.prefix);
            attr.value = a[1];
            elem->attrs.push_back(std::move(attr));
        }
        b.stack_.push_back(elem);
    }

    static void XMLCALL onEnd(void* self, const XML_Char*)
    {
        auto& b = *static_cast<TreeBuilder*>(self);
        if (!b.stack_.empty())
            b.stack_.pop_back();
    }

    static void XMLCALL onText(void* self, const XML_Char* s, int len)
    {
        auto& b = *static_cast<TreeBuilder*>(self);
        if (b.stack_.empty() || len <= 0)
            return;
        XmlElem& e = *b.stack_.back();
        const std::string_view piece(s, static_cast<std::size_t>(len));
        // Text other than white space is still appended, so that the reader finds it and refuses
        // the mixture.
        if (!e.children.empty() && isXmlSpace(piece))
            return;
        if (e.text.empty() && e.children.empty()) {
            // A large value arrives in many pieces: room for the whole run of text up to the next
            // markup, once, instead of doubling (which would hold up to three times the value).
            const auto at = static_cast<std::size_t>(XML_GetCurrentByteIndex(b.parser_.get()));
            if (at < b.input_.size()) {
                // Character references shrink when decoded, so the raw distance to the next tag is
                // room enough.
                const std::size_t end = std::min(b.input_.find('<', at), b.input_.size());
                if (end - at > kReserveFrom)
                    e.text.reserve(end - at);
            }
        }
        e.text.append(piece);
    }

    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*>(self)->stop(kXMPErr_BadXML,
                                              "XMP parse: a DOCTYPE declaration is not allowed in XMP");
    }

    static void XMLCALL onEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*>(self)->stop(kXMPErr_BadXML,
                                              "XMP parse: entity declarations are not allowed in XMP");
    }

    static void XMLCALL onNamespace(void* self, const XML_Char* prefix, const XML_Char* uri)
    {
        auto& b = *static_cast<TreeBuilder*>(self);
        // A default namespace comes with a null prefix and leaves nothing to remember; a
        // declaration that cancels one comes without a URI.
        if (prefix && uri && *uri)
            b.prefixes_->emplace(uri, prefix); // the first prefix seen for a URI wins
    }

    // Runs of text shorter than this just grow.
    static constexpr std::size_t kReserveFrom = 4096;

    std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
    std::string_view input_;
    UriTable uris_;
    XmlElem root_;
    // The path of open elements from the root to the innermost one, which receives text.
    std::vector<XmlElem*> stack_;
    std::optional<std::pair<std::int32_t, std::string>> failure_;
    std::map<std::string, std::string, std::less<>>* prefixes_ = nullptr;
};

// Reading the element tree as XMP.
class RdfReader {
public:
    // The model is filled as the reading goes on, so a throw leaves it incomplete; parse therefore
    // hands in a fresh one.
    explicit RdfReader(XMPDataModel& model) : model_(model) {}

    // Accepts rdf:RDF as the root or inside one xmpmeta or xapmeta wrapper, which is recognised by
    // its local name in whatever namespace but RDF's own. The descriptions all add to the same
    // model; an rdf:RDF without descriptions leaves it empty.
    void readDocument(XmlElem& root)
    {
        XmlElem* rdf = &root;
        if (!root.isRDF("RDF") && root.uri != xmp_ns::kRDF &&
            (root.local == "xmpmeta" || root.local == "xapmeta")) {
            if (!isXmlSpace(root.text))
                fail(kXMPErr_BadRDF, root, "holds text beside rdf:RDF");
            if (root.children.size() != 1 || !root.children[0].isRDF("RDF"))
                fail(kXMPErr_BadRDF, root, "must hold exactly one rdf:RDF element");
            rdf = &root.children[0];
        }
        if (!rdf->isRDF("RDF"))
            fail(kXMPErr_BadRDF, *rdf, "is not rdf:RDF (the root of an XMP packet)");
        for (const auto& a : rdf->attrs)
            if (a.uri != xmp_ns::kXML)
                failAttr(*rdf, a, "is not allowed on rdf:RDF");
        if (!isXmlSpace(rdf->text))
            fail(kXMPErr_BadRDF, *rdf, "holds text between descriptions");
        for (auto& child : rdf->children) {
            if (!child.isRDF("Description"))
                fail(kXMPErr_BadRDF, child, "is not rdf:Description (typed nodes are not supported at the top level)");
            readTopDescription(child);
            release(child);
        }
    }

private:
    enum class Role { Lang, ParseType, Resource, About, AboutEach, Ignored, Property };

    [[noreturn]] static void fail(std::int32_t code, const XmlElem& e, const std::string& why)
    {
        throw XMP_Error(code, "XMP parse: <" + e.shownName() + "> (line " + std::to_string(e.line) +
                                  ") " + why);
    }
    [[noreturn]] static void failAttr(const XmlElem& e, const XmlAttr& a, const std::string& why)
    {
        const std::string name = a.prefix.empty() ? a.local : a.prefix + ":" + a.local;
        fail(kXMPErr_BadRDF, e, "attribute " + name + " " + why);
    }

    // Sorts attributes by what the reader does with them. Ignored ones, such as xml:space, rdf:ID
    // and rdf:datatype, are dropped without an error. An attribute without a namespace is an
    // error, and so is an RDF name not listed here.
    static Role classify(const XmlElem& e, const XmlAttr& a)
    {
        if (a.uri.empty())
            failAttr(e, a, "has no namespace");
        if (a.uri == xmp_ns::kXML)
            return a.local == "lang" ? Role::Lang : Role::Ignored;
        if (a.uri != xmp_ns::kRDF)
            return Role::Property;
        const std::string& n = a.local;
        if (n == "about")
            return Role::About;
        if (n == "ID" || n == "nodeID" || n == "datatype")
            return Role::Ignored;
        if (n == "parseType")
            return Role::ParseType;
        if (n == "resource")
            return Role::Resource;
        if (n == "value" || n == "type")
            return Role::Property;
        if (n == "aboutEach" || n == "aboutEachPrefix")
            return Role::AboutEach;
        failAttr(e, a, "is not allowed here");
    }

    struct Attributes {
        std::optional<std::string> lang, parseType, resource, about;
        bool aboutEach = false;
        // Points into the attrs of the scanned element, so that values can be moved out; not to be
        // used once release has emptied that element.
        std::vector<XmlAttr*> properties;
    };

    static Attributes scan(XmlElem& e)
    {
        Attributes r;
        for (auto& a : e.attrs) {
            switch (classify(e, a)) {
            case Role::Lang: r.lang = a.value; break;
            case Role::ParseType: r.parseType = a.value; break;
            case Role::Resource: r.resource = a.value; break;
            case Role::About: r.about = a.value; break;
            case Role::AboutEach: r.aboutEach = true; break;
            case Role::Ignored: break;
            case Role::Property: r.properties.push_back(&a); break;
            }
        }
        return r;
    }

    static XMPNode langQualifier(const std::string& lang)
    {
        XMPNode q;
        q.ns = xmp_ns::kXML;
        q.name = "lang";
        q.value = lang;
        return q;
    }

    // A language can reach one value from two places, the property element and the node inside it.
    // Equal ones merge, different ones are refused, and a missing one changes nothing.
    static void applyLang(const XmlElem& e, XMPNode& node, const std::optional<std::string>& lang)
    {
        if (!lang)
            return;
        if (const std::string* have = node.lang()) {
            if (*have != *lang)
                fail(kXMPErr_BadXMP, e, "has two different xml:lang values for one value");
            return;
        }
        node.addQualifier(langQualifier(*lang));
    }

    // Names already used in one struct, qualifier list or language alternative; hashed, so a
    // huge struct costs linear time.
    class NameSet {
    public:
        // Returns false for a repeat. The separator keeps pairs apart: without it, ab with c and a
        // with bc would share one key.
        bool insert(std::string_view ns, std::string_view name)
        {
            std::string key(ns);
            key += kNameSeparator;
            key += name;
            return names_.insert(std::move(key)).second;
        }

    private:
        std::unordered_set<std::string> names_;
    };

    static void addUnique(std::vector<XMPNode>& list, NameSet& names, XMPNode node, const XmlElem& where,
                          const char* what)
    {
        // Checked before the move below, while the node still has its name.
        if (!names.insert(node.ns, node.name))
            fail(kXMPErr_BadXMP, where, std::string("repeats ") + what + " " + node.name);
        list.push_back(std::move(node));
    }

    static XMPNode simpleFromAttr(XmlAttr& a)
    {
        XMPNode n;
        n.ns = a.uri;
        n.name = a.local;
        n.value = std::move(a.value);
        return n;
    }

    // An element read into the model is not needed again: its memory goes at once, so that the
    // element tree and the model of a large packet are not both held whole.
    static void release(XmlElem& e)
    {
        // Swapping with an empty container gives up the capacity, which clear() would keep. Name,
        // URI and line stay, so the element can still be named in an error.
        std::string().swap(e.text);
        std::vector<XmlAttr>().swap(e.attrs);
        std::vector<XmlElem>().swap(e.children);
    }

    void readTopDescription(XmlElem& d)
    {
        const Attributes at = scan(d);
        if (at.aboutEach)
            return; // descriptions of other resources: not ours to interpret
        if (at.parseType || at.resource)
            fail(kXMPErr_BadRDF, d, "may not carry rdf:parseType or rdf:resource");
        if (at.about) {
            // A description without rdf:about is accepted anywhere. Once one has been seen, even
            // an empty one, later ones must repeat it exactly: an empty one followed by "a" fails.
            // The flag is needed because the model's about starts out empty as well.
            if (aboutSeen_ && *at.about != model_.about)
                fail(kXMPErr_BadXMP, d, "has rdf:about=\"" + *at.about + "\" but an earlier description has \"" +
                                            model_.about + "\"");
            model_.about = *at.about;
            aboutSeen_ = true;
        }
        if (!isXmlSpace(d.text))
            fail(kXMPErr_BadRDF, d, "holds text beside its properties");
        for (XmlAttr* a : at.properties) {
            // Of RDF's own names only rdf:type can stand as a property here; rdf:value passes
            // classify but has no node to be the value of.
            if (a->uri == xmp_ns::kRDF && a->local != "type")
                failAttr(d, *a, "is not a property of the top level");
            XMPNode n = simpleFromAttr(*a);
            // An attribute cannot carry an xml:lang itself, so the one on the description applies
            // to it.
            applyLang(d, n, at.lang);
            addTop(std::move(n), d);
        }
        for (auto& child : d.children) {
            if (child.uri == xmp_ns::kRDF && child.local != "type")
                fail(kXMPErr_BadRDF, child, "is not allowed as a top-level property");
            XMPNode n = readPropertyElement(child);
            // readPropertyElement returns a nameless node, because it serves array items as well;
            // the caller names it.
            n.ns = child.uri;
            n.name = child.local;
            addTop(std::move(n), child);
            release(child);
        }
    }

    // topNames_ lives as long as the reader, so a property repeated in another description is
    // refused too. The hashed set spares a scan of the earlier properties for each new one.
    void addTop(XMPNode node, const XmlElem& where)
    {
        std::string key = node.ns;
        key += kNameSeparator;
        key += node.name;
        if (!topNames_.insert(std::move(key)).second)
            fail(kXMPErr_BadXMP, where, "repeats the top-level property " + node.name);
        model_.properties.push_back(std::move(node));
    }

    // Counts data-model levels while a property element is read.
    class DepthGuard {
    public:
        // A top-level property counts as level 1 and an array item in it as level 2; level 129 is
        // refused. A throw here skips the destructor, which has no effect because it ends the
        // whole read.
        DepthGuard(int& depth, int step, const XmlElem& e) : depth_(depth), step_(step)
        {
            depth_ += step_;
            if (depth_ > kMaxTreeDepth)
                fail(kXMPErr_BadXMP, e, "nests the data model deeper than " + std::to_string(kMaxTreeDepth) + " levels");
        }
        ~DepthGuard() { depth_ -= step_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        int& depth_;
        int step_;
    };

    // rdf:value holds the value of the node being read, not a node one level down.
    XMPNode readPropertyElement(XmlElem& e, bool isValueOfParent = false)
    {
        // With step 0, nested rdf:value elements use up no levels here; they are bounded by the
        // element depth that TreeBuilder enforces.
        const DepthGuard guard(modelDepth_, isValueOfParent ? 0 : 1, e);
        if (e.uri.empty())
            fail(kXMPErr_BadRDF, e, "has no namespace");
        const Attributes at = scan(e);
        if (at.about)
            fail(kXMPErr_BadRDF, e, "may not carry rdf:about");
        if (at.aboutEach)
            fail(kXMPErr_BadRDF, e, "may not carry rdf:aboutEach");
        XMPNode node;
        // The form of the value is decided in a fixed order: rdf:parseType, rdf:resource, child
        // elements, property attributes, plain text. Content that the chosen form does not take is
        // refused, not skipped.
        if (at.parseType) {
            if (*at.parseType != "Resource")
                fail(kXMPErr_BadRDF, e, "has rdf:parseType=\"" + *at.parseType + "\"; only \"Resource\" is supported");
            if (at.resource)
                fail(kXMPErr_BadRDF, e, "has both rdf:parseType and rdf:resource");
            if (!isXmlSpace(e.text))
                fail(kXMPErr_BadRDF, e, "holds text in a resource");
            node = readResourceContent(e, &e.children, at.properties);
        } else if (at.resource) {
            // Unlike the neighbouring branches, this one refuses even white space: the element has
            // to be empty.
            if (!e.children.empty() || !e.text.empty())
                fail(kXMPErr_BadRDF, e, "has rdf:resource and content");
            if (!at.properties.empty())
                fail(kXMPErr_BadRDF, e, "has rdf:resource and property attributes");
            node.isURI = true;
            node.value = *at.resource;
        } else if (!e.children.empty()) {
            if (!isXmlSpace(e.text))
                fail(kXMPErr_BadRDF, e, "mixes text and elements");
            if (!at.properties.empty())
                fail(kXMPErr_BadRDF, e, "has property attributes and a child element");
            if (e.children.size() != 1)
                fail(kXMPErr_BadRDF, e, "holds more than one node element");
            XmlElem& c = e.children[0];
            if (c.isRDF("Bag") || c.isRDF("Seq") || c.isRDF("Alt"))
                node = readArray(c);
            else if (c.isRDF("Description"))
                node = readNestedDescription(c);
            else
                fail(kXMPErr_BadRDF, c, "is a typed node, which XMP does not support");
        } else if (!at.properties.empty()) {
            if (!isXmlSpace(e.text))
                fail(kXMPErr_BadRDF, e, "has property attributes and text");
            // An element p with no children and the attribute a:x="1" becomes a struct with one
            // field x; if the attribute is rdf:value, it becomes the simple value 1.
            node = readResourceContent(e, nullptr, at.properties);
        } else {
            // White space is kept as part of the value, and an empty element gives an empty simple
            // value.
            node.value = std::move(e.text);
        }
        // Comes last because the branches above assign the node as a whole, and a qualifier added
        // earlier would be lost.
        applyLang(e, node, at.lang);
        return node;
    }

    // Reads the description inside a property element as that property's value. An rdf:about is
    // accepted here and has no effect.
    XMPNode readNestedDescription(XmlElem& d)
    {
        const Attributes at = scan(d);
        if (at.parseType || at.resource || at.aboutEach)
            fail(kXMPErr_BadRDF, d, "may not carry rdf:parseType, rdf:resource or rdf:aboutEach here");
        if (!isXmlSpace(d.text))
            fail(kXMPErr_BadRDF, d, "holds text beside its properties");
        XMPNode node = readResourceContent(d, &d.children, at.properties);
        applyLang(d, node, at.lang);
        return node;
    }

    // The content of a resource: a struct, or with rdf:value a value with qualifiers.
    XMPNode readResourceContent(const XmlElem& owner, std::vector<XmlElem>* children,
                                const std::vector<XmlAttr*>& attrs)
    {
        // Fields and qualifiers look the same in XML, and rdf:value may come last, so the nodes
        // are collected first and given their role at the end. With rdf:value 12 and unit cm the
        // result is a simple node 12 with the qualifier unit; with unit alone it is a struct with
        // the field unit.
        std::optional<XMPNode> value;
        std::vector<XMPNode> named;
        // Shared by attributes and elements, so one name written both ways is caught.
        NameSet names;
        auto setValue = [&](XMPNode v, const XmlElem& where) {
            if (value)
                fail(kXMPErr_BadXMP, where, "repeats rdf:value");
            value = std::move(v);
        };
        for (XmlAttr* a : attrs) {
            if (a->uri == xmp_ns::kRDF && a->local == "value") {
                XMPNode v;
                v.value = std::move(a->value);
                setValue(std::move(v), owner);
            } else {
                addUnique(named, names, simpleFromAttr(*a), owner, "the field or qualifier");
            }
        }
        // Both sides are lvalues of the same type, so the loop works on the vector itself and can
        // move out of it; noElements_ stays empty.
        for (auto& c : children ? *children : noElements_) {
            if (c.isRDF("value")) {
                setValue(readPropertyElement(c, true), c);
                release(c);
                continue;
            }
            if (c.uri == xmp_ns::kRDF && c.local != "type")
                fail(kXMPErr_BadRDF, c, "is not allowed as a field or qualifier");
            XMPNode n = readPropertyElement(c);
            n.ns = c.uri;
            n.name = c.local;
            addUnique(named, names, std::move(n), c, "the field or qualifier");
            release(c);
        }
        if (!value) {
            XMPNode s;
            s.kind = NodeKind::Struct;
            s.children = std::move(named);
            return s;
        }
        for (auto& q : named) {
            // The name set covers this level only; the value can already have qualifiers of its
            // own, such as an xml:lang on the rdf:value element.
            if (value->findQualifier(q.ns, q.name)) // the value's own qualifiers are few
                fail(kXMPErr_BadXMP, owner, "repeats the qualifier " + q.name);
            value->addQualifier(std::move(q));
        }
        return std::move(*value);
    }

    XMPNode readArray(XmlElem& c)
    {
        // Even xml:lang is refused on the container; for an array it is taken from the property
        // element, and for an item from its rdf:li.
        for (const auto& a : c.attrs) {
            const Role r = classify(c, a);
            if (r != Role::Ignored)
                failAttr(c, a, "is not allowed on an array container");
        }
        if (!isXmlSpace(c.text))
            fail(kXMPErr_BadRDF, c, "holds text between its items");
        XMPNode array;
        array.kind = NodeKind::Array;
        array.form = c.local == "Seq" ? ArrayForm::Seq : c.local == "Alt" ? ArrayForm::Alt : ArrayForm::Bag;
        array.children.reserve(c.children.size());
        NameSet languages;
        for (auto& li : c.children) {
            if (!li.isRDF("li"))
                fail(kXMPErr_BadRDF, li, li.uri == xmp_ns::kRDF && li.local.size() > 1 && li.local[0] == '_'
                                             ? "is a numbered container member; XMP arrays use rdf:li"
                                             : "is not rdf:li");
            // An item is read like a property, so it may be a simple value, a struct or another
            // array; its namespace and name stay empty.
            XMPNode item = readPropertyElement(li);
            // Distinct languages are required in alternatives only. x-default and X-Default count
            // as the same, while the item keeps its own spelling; items without a language are not
            // compared.
            if (const std::string* lang = item.lang(); lang && array.form == ArrayForm::Alt) {
                std::string folded = *lang;
                for (char& ch : folded)
                    if (ch >= 'A' && ch <= 'Z')
                        ch = static_cast<char>(ch - 'A' + 'a');
                if (!languages.insert({}, folded))
                    fail(kXMPErr_BadXMP, li, "repeats the language \"" + *lang + "\" in an alternative array");
            }
            array.children.push_back(std::move(item));
            release(li);
        }
        return array;
    }

    XMPDataModel& model_;
    std::vector<XmlElem> noElements_;
    int modelDepth_ = 0;
    bool aboutSeen_ = false;
    std::unordered_set<std::string> topNames_;
};

} // namespace

// Everything is built in locals, and the members change only in the closing assignments, after the
// steps that can throw. That is what leaves the object as it was when a packet is refused.
void XMPMetaObject::parse(std::string_view packet)
{
    std::string converted;
    std::string_view text = packetToUtf8(packet, converted);
    // Only the packet counts: bytes a file holds after the trailer are not part of it.
    if (const auto trailer = text.rfind("<?xpacket end="); trailer != std::string_view::npos)
        if (const auto close = text.find("?>", trailer); close != std::string_view::npos)
            text = text.substr(0, close + 2);
    XMPDataModel fresh;
    std::map<std::string, std::string, std::less<>> prefixes;
    // A blank packet is no error: it gives an empty model and no prefixes.
    if (!isXmlSpace(text)) {
        TreeBuilder builder; // owns the URIs the element tree points into
        XmlElem root = builder.run(text, prefixes);
        // The tree holds its own copies, so the converted text is freed before the model grows.
        // From here on the text view may dangle and must not be read.
        std::string().swap(converted);
        // The reader takes the texts over and lets go of each element once read.
        RdfReader(fresh).readDocument(root);
    }
    model_ = std::move(fresh);
    packetPrefixes_ = std::move(prefixes);
    // Counts the bytes as given, including a BOM, zero padding and whatever followed the trailer.
    parsedLength_ = packet.size();
}

} // namespace xmp_core
