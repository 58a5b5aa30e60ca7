/*
 * Checks a parsed XML document against the schema its root element belongs to and returns the
 * faults as a list. ValidateDocument first looks at the encoding and byte order mark, then hands a
 * document with a known root to Validator. There Element and Children call each other down the
 * tree: Element judges one element's attributes and text, Children matches its child elements to
 * the parent's sequence of particles. Both report through Add. NewFindings then compares two such
 * lists, so that a change answers only for the faults it brought.
 */
#include "mapping/DocumentValidation.hpp"

#include "mapping/AS11PacketValue.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace {

// XML Schema lets attributes of this namespace, such as xsi:schemaLocation, stand on an element
// without being declared, so Element passes over them.
constexpr std::string_view kSchemaInstanceNS = "http://www.w3.org/2001/XMLSchema-instance";

// Folds ASCII letters only, which is enough for encoding names and does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Keeps references to the document and the schema, so both must outlive it. Run moves the findings
// out, so one Validator serves one run.
class Validator {
public:
    Validator(const XmlDocument& document, const DocumentSchema& schema) : doc_(document), schema_(schema) {}

    std::vector<DocumentFinding> Run()
    {
        const DocumentElementRule* root = schema_.find(doc_.root().name.ns, doc_.root().name.local);
        if (root) Element(0, *root);
        return std::move(findings_);
    }

private:
    // The reference returned lets the caller fill in value or missing at once. It must not be
    // kept, since the next Add may reallocate the vector.
    DocumentFinding& Add(DocumentRule rule, std::size_t element, std::string message)
    {
        DocumentFinding f;
        f.rule = rule;
        f.path = doc_.path(element);
        f.message = std::move(message);
        f.line = doc_.elements[element].line;
        f.element = element;
        findings_.push_back(std::move(f));
        return findings_.back();
    }

    // The rule must be the one found for this very element, because its type alone decides whether
    // text, children or neither may stand here.
    void Element(std::size_t index, const DocumentElementRule& rule)
    {
        const XmlElement& e = doc_.elements[index];
        for (const XmlAttribute& a : e.attributes)
            if (a.name.ns != kSchemaInstanceNS)
                Add(DocumentRule::Attribute, index, "the attribute " + a.name.qualified() + " is not part of the schema");
        switch (rule.type) {
        case DocumentValueType::Complex:
            if (e.hasText) Add(DocumentRule::Text, index, "holds text where only elements may stand");
            Children(index, rule);
            return;
        case DocumentValueType::Empty:
            if (e.hasText) Add(DocumentRule::Text, index, "holds text; it must be empty");
            for (const std::size_t child : e.children)
                Add(DocumentRule::UnknownElement, child, ElementName(child) + " has no place in " + e.name.local +
                                                              ", which must be empty");
            return;
        default:
            for (const std::size_t child : e.children)
                Add(DocumentRule::UnknownElement, child,
                    ElementName(child) + " has no place in " + e.name.local + ", which holds text");
            // Text is judged only when there are no child elements; otherwise the children are the
            // fault already reported and a second finding on the text would add nothing.
            if (e.children.empty()) {
                if (const auto broken = BrokenDocumentValue(rule, e.text))
                    Add(DocumentRule::Value, index, *broken).value = e.text;
            }
            return;
        }
    }

    // A foreign namespace is spelled out, since an element with a familiar local name but the
    // wrong namespace would otherwise be reported as having no place where that name plainly
    // belongs.
    std::string ElementName(std::size_t index) const
    {
        const XmlName& name = doc_.elements[index].name;
        const bool ours = std::any_of(DocumentSchemaNamespaces().begin(), DocumentSchemaNamespaces().end(),
                                      [&](const DocumentNamespace& n) { return name.ns == n.uri; });
        if (ours || name.ns.empty()) return name.local;
        return name.local + " (namespace " + name.ns + ")";
    }

    bool AnyChildHolds(const XmlElement& e, const DocumentParticle& particle) const
    {
        return std::any_of(e.children.begin(), e.children.end(), [&](std::size_t c) {
            return particle.holds(doc_.elements[c].name.ns, doc_.elements[c].name.local);
        });
    }

    // Reported on the parent, as there is no element to point at. For a choice, any one of its
    // alternatives among the children counts as present. The finding keeps a pointer to the
    // schema's own particle, not a copy.
    void Missing(std::size_t parent, const DocumentParticle& particle)
    {
        // An element that is there but out of its place is an order fault, said where it stands.
        if (AnyChildHolds(doc_.elements[parent], particle)) return;
        Add(DocumentRule::Required, parent, particle.describe() + " is missing").missing = &particle;
    }

    // Children against the parent's sequence: each one at the first place at or after the
    // current one that takes it, so a misplaced element is one fault and not a cascade.
    void Children(std::size_t parent, const DocumentElementRule& rule)
    {
        const XmlElement& e = doc_.elements[parent];
        const auto& particles = rule.content;
        // The current particle and how many children it has taken so far. The position never moves
        // back. With A, B, C all required and children B, A, C: B moves to place 1 and finds A
        // missing, but Missing stays silent because A is there; A then gives one order fault, and
        // C moves on to place 2.
        std::size_t at = 0;
        std::uint32_t count = 0;
        std::optional<std::size_t> previous;
        for (const std::size_t child : e.children) {
            const XmlName& name = doc_.elements[child].name;
            std::optional<std::size_t> place;
            for (std::size_t k = at; k < particles.size(); ++k) {
                if (particles[k].holds(name.ns, name.local)) {
                    place = k;
                    break;
                }
            }
            // The current particle is full. With maxOccurs 1, a second child finds count at 1 and
            // is reported; count and position stay, so a third is reported too and later children
            // are still matched from here.
            if (place && *place == at && count >= particles[at].maxOccurs) {
                Add(DocumentRule::Occurs, child,
                    particles[at].maxOccurs == 1
                        ? particles[at].describe() + " may stand only once in " + e.name.local
                        : particles[at].describe() + " may stand at most " + std::to_string(particles[at].maxOccurs) +
                              " times in " + e.name.local);
            } else if (place) {
                // Moving on closes the particle being left, judged by its count, and those jumped
                // over, which have taken nothing. Going from place 0 to 3 checks 0 by count, then
                // 1 and 2 if they are required.
                if (*place != at) {
                    if (count < particles[at].minOccurs) Missing(parent, particles[at]);
                    for (std::size_t k = at + 1; k < *place; ++k)
                        if (particles[k].minOccurs > 0) Missing(parent, particles[k]);
                    at = *place;
                    count = 0;
                }
                ++count;
            } else {
                // Nothing from the current place onward takes the child, so the earlier places
                // decide: a match there means wrong order, none means the parent has no place for
                // it at all.
                const auto earlier = std::find_if(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(at),
                                                  [&](const DocumentParticle& p) { return p.holds(name.ns, name.local); });
                if (earlier == particles.begin() + static_cast<std::ptrdiff_t>(at)) {
                    Add(DocumentRule::UnknownElement, child, ElementName(child) + " has no place in " + e.name.local);
                    // An unknown element is not descended into, as its content has no rule to be
                    // judged by in this place.
                    previous = child;
                    continue;
                }
                Add(DocumentRule::Order, child,
                    name.local + " stands after " + (previous ? doc_.elements[*previous].name.local : std::string("?")) +
                        "; the schema puts it before");
            }
            previous = child;
            // Children out of order or too many are still checked inside, so faults within them
            // are not hidden by the one on the element itself.
            if (const DocumentElementRule* childRule = schema_.find(name.ns, name.local)) Element(child, *childRule);
        }
        // The end of the children closes the sequence as a move forward would. The size test
        // covers a rule without particles, where place 0 does not exist.
        if (at < particles.size() && count < particles[at].minOccurs) Missing(parent, particles[at]);
        for (std::size_t k = at + 1; k < particles.size(); ++k)
            if (particles[k].minOccurs > 0) Missing(parent, particles[k]);
    }

    const XmlDocument& doc_;
    const DocumentSchema& schema_;
    std::vector<DocumentFinding> findings_;
};

} // namespace

std::string_view DocumentRuleName(DocumentRule rule)
{
    // Without a default label a compiler can warn when a new rule gets no name here; the return
    // below catches values outside the enumeration.
    switch (rule) {
    case DocumentRule::WellFormed: return "well-formed";
    case DocumentRule::Encoding: return "encoding";
    case DocumentRule::ByteOrderMark: return "byte-order-mark";
    case DocumentRule::UnknownElement: return "unknown-element";
    case DocumentRule::Order: return "order";
    case DocumentRule::Occurs: return "occurs";
    case DocumentRule::Required: return "required";
    case DocumentRule::Text: return "text";
    case DocumentRule::Attribute: return "attribute";
    case DocumentRule::Value: return "value";
    }
    return "?";
}

std::string DocumentFinding::describe() const
{
    return value ? ShowValue(*value) + ": " + message : message;
}

std::vector<DocumentFinding> ValidateDocument(const XmlDocument& document)
{
    std::vector<DocumentFinding> findings;
    if (document.elements.empty()) return findings;
    if (!document.declaredEncoding.empty() && !EqualsIgnoringCase(document.declaredEncoding, "UTF-8"))
        findings.push_back({DocumentRule::Encoding, "/", "declared as " + document.declaredEncoding + "; it must be UTF-8", {},
                            nullptr, 1, 0});
    if (document.byteOrderMark)
        findings.push_back({DocumentRule::ByteOrderMark, "/", "starts with a byte order mark", {}, nullptr, 1, 0});
    if (const DocumentSchema* schema = FindDocumentSchema(document.root().name.ns, document.root().name.local)) {
        auto more = Validator(document, *schema).Run();
        findings.insert(findings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return findings;
}

std::vector<DocumentFinding> NewFindings(const std::vector<DocumentFinding>& before,
                                         const std::vector<DocumentFinding>& after)
{
    std::vector<DocumentFinding> fresh;
    for (const DocumentFinding& f : after) {
        // Line and element index are left out of the comparison, so an old fault that merely moved
        // down by a few lines is not new. The value is included: one bad text replaced by another
        // bad text counts as new even when the message is the same.
        const bool known = std::any_of(before.begin(), before.end(), [&](const DocumentFinding& b) {
            return b.rule == f.rule && b.path == f.path && b.message == f.message && b.value == f.value;
        });
        if (!known) fresh.push_back(f);
    }
    return fresh;
}

} // namespace XMP_PLUGIN
