// RDF/XML output of a data model: a bare rdf:RDF, one rdf:Description per namespace, optionally
// inside the packet wrapper with padding. Output depends only on the model and the settings.

#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "sdk/xmp/core/XMPMetaObject.hpp"
#include "sdk/xmp/core/XMPNamespaces.hpp"
#include "sdk/xmp/core/XMPText.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace xmp_core {

namespace {

constexpr std::string_view kPacketHeader = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
// Used when the settings give a padding of 0 and no exact packet length is asked for.
constexpr XMP_StringLen kDefaultPadding = 2048;

// The first pass only counts, so the text is made once, in a buffer of its final size.
class CountingOut {
public:
    // Has the same += overloads, empty() and size() as PieceOut. Serializer uses nothing else of
    // its output, so both passes run the same code and the count is in bytes, like the text sent.
    CountingOut& operator+=(char) { ++size_; return *this; }
    CountingOut& operator+=(std::string_view text) { size_ += text.size(); return *this; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_ = 0;
};

// The second pass hands the text on in pieces, so no copy of the whole text is ever held here.
class PieceOut {
public:
    explicit PieceOut(const TextSink& sink) : sink_(sink) { piece_.reserve(kPieceSize); }
    PieceOut& operator+=(char c)
    {
        piece_ += c;
        if (piece_.size() >= kPieceSize) flush();
        return *this;
    }
    PieceOut& operator+=(std::string_view text)
    {
        // Text that does not fit first pushes out what is held, which keeps the order. With 60,000
        // bytes held, a text of 10,000 starts a new piece, while one of 70,000 goes straight to
        // the sink without being copied into piece_.
        if (piece_.size() + text.size() > kPieceSize) {
            flush();
            if (text.size() >= kPieceSize) {
                sink_.append(text);
                sent_ += text.size();
                return *this;
            }
        }
        piece_ += text;
        return *this;
    }
    // Must look at the bytes already sent too: just after a flush piece_ is empty although output
    // has begun, and line() would then leave out a newline.
    bool empty() const { return size() == 0; }
    std::size_t size() const { return sent_ + piece_.size(); }
    // Has to be called once more after the last write, or the tail still held in piece_ would not
    // reach the sink.
    void flush()
    {
        if (piece_.empty()) return;
        sink_.append(piece_);
        sent_ += piece_.size();
        piece_.clear();
    }

private:
    static constexpr std::size_t kPieceSize = 64 * 1024;
    const TextSink& sink_;
    std::string piece_;
    std::size_t sent_ = 0;
};

// Escapes more in an attribute than in element content. There a quote would end the value, and an
// XML parser turns a raw tab or newline into a space.
template <class Out>
void appendEscaped(Out& out, std::string_view text, bool attribute)
{
    // Runs that need no escape go on whole: a large value is not handed on byte by byte.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* escaped = nullptr;
        switch (c) {
        case '&': escaped = "&amp;"; break;
        case '<': escaped = "&lt;"; break;
        case '>': escaped = "&gt;"; break;
        // Escaped in content as well, because an XML parser reads a raw carriage return as a
        // newline.
        case '\r': escaped = "&#xD;"; break;
        case '"': escaped = attribute ? "&quot;" : nullptr; break;
        case '\t': escaped = attribute ? "&#x9;" : nullptr; break;
        case '\n': escaped = attribute ? "&#xA;" : nullptr; break;
        default: break;
        }
        if (!escaped) continue;
        // run marks the start of the text not yet written. For "a<b" the '<' at index 1 writes
        // "a", then the escape, and sets run to 2; the "b" goes out after the loop.
        out += text.substr(run, i - run);
        out += std::string_view(escaped);
        run = i + 1;
    }
    out += text.substr(run);
}

template <class Out>
class Serializer {
public:
    // Checks the settings and assigns the prefixes before anything is written. The object, the
    // settings and the output are held by reference and must outlive the serializer.
    Serializer(const XMPMetaObject& object, const SerializeSettings& settings, Out& out)
        : object_(object), settings_(settings), out_(out)
    {
        newline_ = settings.newline.empty() ? std::string_view("\n") : settings.newline;
        indent_ = settings.indent.empty() ? std::string_view("  ") : settings.indent;
        // Newline and indent text are put between elements, where other characters would turn into
        // stray text in the RDF.
        for (char c : newline_)
            if (c != '\n' && c != '\r')
                throw XMP_Error(kXMPErr_BadOptions, "SerializePacket: the newline text may hold only CR and LF");
        for (char c : indent_)
            if (c != ' ' && c != '\t')
                throw XMP_Error(kXMPErr_BadOptions, "SerializePacket: the indent text may hold only spaces and tabs");
        if (settings.baseIndent < 0 || settings.baseIndent > 100)
            throw XMP_Error(kXMPErr_BadOptions, "SerializePacket: base indent out of range");
        compact_ = (settings.options & kXMP_UseCompactFormat) != 0;
        assignPrefixes();
    }

    void run()
    {
        const bool wrapper = !(settings_.options & kXMP_OmitPacketWrapper);
        // Without the wrapper there is no trailer to carry the read-only mark and no padding to
        // stretch to a length.
        if (!wrapper && (settings_.options & (kXMP_ReadOnlyPacket | kXMP_ExactPacketLength)))
            throw XMP_Error(kXMPErr_BadOptions,
                            "SerializePacket: read-only and exact-length options need the packet wrapper");
        if (wrapper) {
            // The output is still empty here, so this writes the base indent and no newline.
            line(0);
            out_ += kPacketHeader;
        }
        writeRDF(0);
        out_ += newline_;
        if (!wrapper)
            return;
        const std::string trailer = (settings_.options & kXMP_ReadOnlyPacket) ? "<?xpacket end=\"r\"?>"
                                                                               : "<?xpacket end=\"w\"?>";
        std::size_t padding = settings_.padding ? settings_.padding : kDefaultPadding;
        // In this mode settings_.padding means the length of the whole packet. With 4096 asked
        // for, 3000 bytes written and a trailer of 19, fixed is 3019 and 1077 bytes of padding
        // remain. An exact fit leaves 0; a smaller length is refused.
        if (settings_.options & kXMP_ExactPacketLength) {
            const std::size_t fixed = out_.size() + trailer.size();
            if (settings_.padding < fixed)
                throw XMP_Error(kXMPErr_BadSerialize, "SerializePacket: the packet does not fit in " +
                                                          std::to_string(settings_.padding) + " bytes");
            padding = settings_.padding - fixed;
        }
        // Spaces with a newline about every 100 bytes; the exact length is kept.
        const std::size_t lineLength = 100;
        // A newline takes the place of a space and is one byte whatever newline_ holds, so the
        // count stays exact. The last byte stays a space: 250 bytes have newlines at the 100th and
        // 200th, 200 bytes have one at the 100th alone.
        for (std::size_t written = 0; written < padding; ++written)
            out_ += ((written + 1) % lineLength == 0 && written + 1 < padding) ? '\n' : ' ';
        out_ += std::string_view(trailer);
    }

private:
    // Starts a new line, except at the very start of the output. The base indent counts units of
    // indent_, not characters: base 1 and level 2 with the default indent give six spaces.
    void line(int level)
    {
        if (!out_.empty())
            out_ += newline_;
        for (int i = 0; i < settings_.baseIndent + level; ++i)
            out_ += indent_;
    }

    // Namespaces in the order they first appear; hashed, so packets with many namespaces
    // still serialise in linear time.
    class NamespaceList {
    public:
        // Keeps views, not copies, so the URIs must outlive the list; here they belong to the
        // nodes of the model.
        void add(std::string_view uri)
        {
            if (seen_.insert(uri).second)
                order_.push_back(uri);
        }
        const std::vector<std::string_view>& order() const { return order_; }

    private:
        std::unordered_set<std::string_view> seen_;
        std::vector<std::string_view> order_;
    };

    // Visits a node, then its qualifiers, then its children. This order decides the order of the
    // xmlns attributes and which URI gets first choice of a prefix.
    static void collectNamespaces(const XMPNode& node, NamespaceList& uris)
    {
        // xml is built in and rdf is declared on rdf:RDF (rdf:type is a property like any other).
        if (!node.ns.empty() && node.ns != xmp_ns::kXML && node.ns != xmp_ns::kRDF)
            uris.add(node.ns);
        for (const auto& q : node.qualifiers)
            collectNamespaces(q, uris);
        for (const auto& c : node.children)
            collectNamespaces(c, uris);
    }

    // The URI must have been collected by assignPrefixes, since the result of find is used without
    // a test.
    const std::string& prefixFor(std::string_view uri) const { return prefixes_.find(uri)->second; }

    // Registered prefixes first, then the packet's own, then generated ones; never two URIs
    // under one prefix.
    void assignPrefixes()
    {
        NamespaceList uris;
        for (const auto& p : object_.model().properties)
            collectNamespaces(p, uris);
        std::set<std::string, std::less<>> taken{"rdf", "xml", "xmlns"};
        std::vector<std::string_view> pending;
        // Registered prefixes are settled for the whole list before the pending URIs are looked
        // at, so a prefix declared by the packet cannot take one that a later URI has registered.
        for (const auto uri : uris.order()) {
            auto prefix = NamespaceRegistry::instance().prefixOf(uri);
            if (prefix && !taken.count(*prefix)) {
                taken.insert(*prefix);
                prefixes_.emplace(uri, *prefix);
            } else {
                pending.push_back(uri);
            }
        }
        for (const auto& uri : pending) {
            std::string base = "ns";
            if (auto it = object_.packetPrefixes().find(uri); it != object_.packetPrefixes().end())
                base = it->second;
            else if (auto reg = NamespaceRegistry::instance().prefixOf(uri))
                base = *reg;
            // Names starting with "xml" are reserved in XML, whatever the packet declared.
            if (base.size() >= 3 && (base[0] | 0x20) == 'x' && (base[1] | 0x20) == 'm' && (base[2] | 0x20) == 'l')
                base = "ns";
            // The first free name wins: three URIs with no known prefix become "ns", "ns1" and
            // "ns2". A registered prefix that was already taken gets a number in the same way.
            std::string prefix = base;
            for (int n = 1; taken.count(prefix); ++n)
                prefix = base + std::to_string(n);
            taken.insert(prefix);
            prefixes_.emplace(uri, prefix);
        }
    }

    // xml and rdf are answered first because collectNamespaces leaves them out, so they have no
    // entry in prefixes_.
    std::string qname(const XMPNode& node) const
    {
        if (node.ns == xmp_ns::kXML)
            return "xml:" + node.name;
        if (node.ns == xmp_ns::kRDF)
            return "rdf:" + node.name;
        return prefixFor(node.ns) + ":" + node.name;
    }

    void attribute(std::string_view name, std::string_view value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        appendEscaped(out_, value, true);
        out_ += '"';
    }

    void writeRDF(int level)
    {
        line(level);
        out_ += "<rdf:RDF xmlns:rdf=\"";
        out_ += xmp_ns::kRDF;
        out_ += "\">";
        // One description per namespace, in the order the namespaces first appear.
        std::vector<std::pair<std::string_view, std::vector<const XMPNode*>>> schemas;
        std::unordered_map<std::string_view, std::size_t> schemaIndex;
        for (const auto& p : object_.model().properties) {
            // For a new namespace the emplace stores the index its entry is about to get; for a
            // known one it keeps the old index. Properties in namespaces A, B, A give A index 0
            // and B index 1, and the third joins the first group.
            const auto [it, added] = schemaIndex.emplace(p.ns, schemas.size());
            if (added)
                schemas.emplace_back(p.ns, std::vector<const XMPNode*>{});
            schemas[it->second].second.push_back(&p);
        }
        for (const auto& [schema, properties] : schemas)
            writeDescription(schema, properties, level + 1);
        if (schemas.empty() && !object_.model().about.empty()) {
            // The subject is part of the model even when nothing is said about it.
            line(level + 1);
            out_ += "<rdf:Description";
            attribute("rdf:about", object_.model().about);
            out_ += "/>";
        }
        line(level);
        out_ += "</rdf:RDF>";
    }

    // A long value is written as an element even in the compact form: an XML parser holds a whole
    // start tag, attributes and all, at once, but passes the content of an element on in pieces.
    static constexpr std::size_t kLongestAttributeValue = 4096;

    // Short plain text can become an attribute; a URI needs rdf:resource and qualifiers need an
    // element of their own. writeDescription asks twice for each property and relies on the same
    // answer, or a property would be written twice or not at all.
    bool asAttribute(const XMPNode& p) const
    {
        return compact_ && p.kind == NodeKind::Simple && !p.isURI && p.qualifiers.empty() &&
               p.value.size() <= kLongestAttributeValue && p.value.find_first_of("\t\n\r") == std::string::npos;
    }

    void writeDescription(std::string_view schema, const std::vector<const XMPNode*>& properties, int level)
    {
        NamespaceList uris;
        uris.add(schema);
        for (const XMPNode* p : properties)
            collectNamespaces(*p, uris);
        line(level);
        out_ += "<rdf:Description";
        attribute("rdf:about", object_.model().about);
        // The schema itself is added without the filter in collectNamespaces, so rdf can be in the
        // list when the group holds rdf properties. It is declared on rdf:RDF and has no assigned
        // prefix to look up.
        for (const auto uri : uris.order())
            if (uri != xmp_ns::kRDF)
                attribute("xmlns:" + prefixFor(uri), uri);
        bool anyElement = false;
        // Attributes have to be out before the start tag closes, hence one loop for them and a
        // second for the elements.
        for (const XMPNode* p : properties) {
            if (asAttribute(*p))
                attribute(qname(*p), p->value);
            else
                anyElement = true;
        }
        if (!anyElement) {
            out_ += "/>";
            return;
        }
        out_ += '>';
        for (const XMPNode* p : properties)
            if (!asAttribute(*p))
                writeProperty(*p, qname(*p), level + 1);
        line(level);
        out_ += "</rdf:Description>";
    }

    void writeProperty(const XMPNode& node, const std::string& element, int level)
    {
        // The destructor lowers the count on each way out, exceptions included, so siblings start
        // from the same depth. Fields, array items and qualifiers come through here too and count
        // as levels.
        struct Depth {
            int& d;
            ~Depth() { --d; }
        } depth{++modelDepth_};
        if (modelDepth_ > kMaxTreeDepth)
            throw XMP_Error(kXMPErr_BadSerialize, "SerializePacket: the data model is nested deeper than " +
                                                      std::to_string(kMaxTreeDepth) + " levels");
        const std::string* lang = node.lang();
        const bool general = node.qualifiers.size() > (lang ? 1u : 0u);
        if (!general) {
            writeValue(node, element, lang, level);
            return;
        }
        // Qualifiers other than xml:lang: the rdf:value form, the language on rdf:value.
        line(level);
        out_ += '<';
        out_ += element;
        out_ += " rdf:parseType=\"Resource\">";
        // The node's own value becomes a child named rdf:value, and its qualifiers follow as
        // siblings of that child.
        writeValue(node, "rdf:value", lang, level + 1);
        // With a language present the front qualifier is skipped, as writeValue has already
        // written it as xml:lang. This relies on xml:lang standing first among the qualifiers.
        for (const auto& q : node.qualifiers)
            if (&q != &node.qualifiers.front() || !lang)
                writeProperty(q, qname(q), level + 1);
        line(level);
        out_ += "</";
        out_ += element;
        out_ += '>';
    }

    // Writes the element without regard to qualifiers other than the language. Children go back
    // through writeProperty, which handles their qualifiers and checks the depth.
    void writeValue(const XMPNode& node, const std::string& element, const std::string* lang, int level)
    {
        line(level);
        out_ += '<';
        out_ += element;
        if (lang)
            attribute("xml:lang", *lang);
        switch (node.kind) {
        case NodeKind::Simple:
            if (node.isURI) {
                attribute("rdf:resource", node.value);
                out_ += "/>";
            } else if (node.value.empty()) {
                out_ += "/>";
            } else {
                // Value and end tag stay on the same line, since a line break or indent here would
                // become part of the value.
                out_ += '>';
                appendEscaped(out_, node.value, false);
                out_ += "</";
                out_ += element;
                out_ += '>';
            }
            return;
        case NodeKind::Struct:
            out_ += " rdf:parseType=\"Resource\"";
            // An empty struct keeps its parseType attribute, which tells it apart from an empty
            // simple value.
            if (node.children.empty()) {
                out_ += "/>";
                return;
            }
            out_ += '>';
            for (const auto& field : node.children)
                writeProperty(field, qname(field), level + 1);
            break;
        case NodeKind::Array: {
            // A form other than Seq or Alt is written as a Bag.
            const char* container = node.form == ArrayForm::Seq   ? "rdf:Seq"
                                    : node.form == ArrayForm::Alt ? "rdf:Alt"
                                                                  : "rdf:Bag";
            out_ += '>';
            line(level + 1);
            out_ += '<';
            out_ += container;
            // An empty array still writes its container, so its kind and form remain in the
            // output.
            if (node.children.empty()) {
                out_ += "/>";
            } else {
                out_ += '>';
                // Items are named rdf:li whatever their own name is, and sit two levels in because
                // the container takes the level between.
                for (const auto& item : node.children)
                    writeProperty(item, "rdf:li", level + 2);
                line(level + 1);
                out_ += "</";
                out_ += container;
                out_ += '>';
            }
            break;
        }
        }
        // Reached by arrays and by structs with fields; the other cases have closed their element
        // and returned.
        line(level);
        out_ += "</";
        out_ += element;
        out_ += '>';
    }

    const XMPMetaObject& object_;
    const SerializeSettings& settings_;
    std::string_view newline_;
    std::string_view indent_;
    bool compact_ = false;
    int modelDepth_ = 0;
    // The transparent comparison lets prefixFor search with a string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> prefixes_;
    Out& out_;
};

} // namespace

// Runs the same serializer twice, first to count and then to write. The model, the settings and
// the registered prefixes must stay the same between the passes, or the size announced to the sink
// would not match the bytes it gets.
void XMPMetaObject::serialize(const SerializeSettings& settings, const TextSink& sink) const
{
    constexpr XMP_OptionBits known =
        kXMP_OmitPacketWrapper | kXMP_ReadOnlyPacket | kXMP_UseCompactFormat | kXMP_ExactPacketLength;
    // An unknown bit is refused rather than ignored, so a new option has to be added to this mask
    // as well.
    if (settings.options & ~known)
        throw XMP_Error(kXMPErr_BadOptions, "SerializePacket: unsupported option bits");
    // Every refusal (options, depth, length) comes from the counting pass, before the sink hears
    // anything; the writing pass then cannot fail but for memory.
    CountingOut counted;
    Serializer<CountingOut>(*this, settings, counted).run();
    // The sink learns the total size once, before the first piece, so it can reserve its space.
    sink.begin(counted.size());
    PieceOut pieces(sink);
    Serializer<PieceOut>(*this, settings, pieces).run();
    pieces.flush();
}

std::string XMPMetaObject::serialize(const SerializeSettings& settings) const
{
    std::string text;
    // Both callbacks hold text by reference, which is sound because the sink lives no longer than
    // this call. Reserving the total first spares the string from growing piece by piece.
    serialize(settings, TextSink{[&text](std::size_t total) { text.reserve(total); },
                                 [&text](std::string_view piece) { text += piece; }});
    return text;
}

} // namespace xmp_core
