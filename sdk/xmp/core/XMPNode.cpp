/*
 * Searches, edits and compares the tree of XMP nodes. Lookups by namespace and name are linear
 * scans that return the first match as a pointer into the vector, which is good only until that
 * vector changes. addQualifier and lang work as a pair: the first puts xml:lang at the front, the
 * second looks nowhere else. Comparison recurses between sameValue and sameNamedSet, down through
 * children and qualifiers.
 */
#include "sdk/xmp/core/XMPNode.hpp"

#include "sdk/xmp/XMP_Namespaces.hpp"

#include <algorithm>

namespace xmp_core {

namespace {

// The return type follows the constness of the vector, so one body serves both the const and the
// mutable lookups.
template <class Vec>
auto findNamed(Vec& nodes, std::string_view ns, std::string_view name) -> decltype(nodes.data())
{
    for (auto& n : nodes)
        if (n.name == name && n.ns == ns)
            return &n;
    return nullptr;
}

} // namespace

XMPNode* XMPNode::findChild(std::string_view childNS, std::string_view childName)
{
    return findNamed(children, childNS, childName);
}
const XMPNode* XMPNode::findChild(std::string_view childNS, std::string_view childName) const
{
    return findNamed(children, childNS, childName);
}
XMPNode* XMPNode::findQualifier(std::string_view qualNS, std::string_view qualName)
{
    return findNamed(qualifiers, qualNS, qualName);
}
const XMPNode* XMPNode::findQualifier(std::string_view qualNS, std::string_view qualName) const
{
    return findNamed(qualifiers, qualNS, qualName);
}

const std::string* XMPNode::lang() const
{
    if (!qualifiers.empty() && qualifiers.front().name == "lang" &&
        qualifiers.front().ns == xmp_ns::kXML)
        return &qualifiers.front().value;
    return nullptr;
}

// Does not look for a qualifier of the same name; the caller has to. The returned reference is
// good until the next qualifier is added.
XMPNode& XMPNode::addQualifier(XMPNode qualifier)
{
    if (qualifier.name == "lang" && qualifier.ns == xmp_ns::kXML)
        return *qualifiers.insert(qualifiers.begin(), std::move(qualifier));
    qualifiers.push_back(std::move(qualifier));
    return qualifiers.back();
}

XMP_OptionBits XMPNode::options() const
{
    XMP_OptionBits bits = 0;
    if (!qualifiers.empty())
        bits |= kXMP_PropHasQualifiers;
    if (lang())
        bits |= kXMP_PropHasLang;
    switch (kind) {
    case NodeKind::Simple:
        if (isURI)
            bits |= kXMP_PropValueIsURI;
        break;
    case NodeKind::Struct:
        bits |= kXMP_PropValueIsStruct;
        break;
    case NodeKind::Array:
        bits |= kXMP_PropValueIsArray;
        if (form == ArrayForm::Seq)
            bits |= kXMP_PropArrayIsOrdered;
        if (form == ArrayForm::Alt) {
            bits |= kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate;
            // One item that is a struct, an array or a URI, or that lacks xml:lang, clears the
            // flag for the whole array; an empty alternative does not get it either.
            bool allText = !children.empty();
            for (const auto& item : children)
                allText = allText && item.kind == NodeKind::Simple && !item.isURI && item.lang();
            if (allText)
                bits |= kXMP_PropArrayIsAltText;
        }
        break;
    }
    return bits;
}

// The node keeps its namespace and name. The text is taken by value, so it may come from a child
// that is cleared below.
void XMPNode::resetToSimple(std::string text, bool uri)
{
    kind = NodeKind::Simple;
    form = ArrayForm::Bag;
    isURI = uri;
    value = std::move(text);
    children.clear();
    qualifiers.clear();
}

XMPNode* XMPDataModel::findProperty(std::string_view propNS, std::string_view propName)
{
    return findNamed(properties, propNS, propName);
}
const XMPNode* XMPDataModel::findProperty(std::string_view propNS, std::string_view propName) const
{
    return findNamed(properties, propNS, propName);
}

bool sameLanguage(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths: en does not match en-US, while EN-us does.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

} // namespace xmp_core

namespace xmp_core {

namespace {

// Named nodes (fields, qualifiers, top-level properties) form sets; names are unique in each.
bool sameNamedSet(const std::vector<XMPNode>& a, const std::vector<XMPNode>& b)
{
    if (a.size() != b.size())
        return false;
    // Equal sizes and unique names make one direction enough; with a repeated name, the list x, x
    // would pass as equal to x, y.
    for (const auto& n : a) {
        const XMPNode* m = nullptr;
        for (const auto& candidate : b)
            if (candidate.name == n.name && candidate.ns == n.ns) {
                m = &candidate;
                break;
            }
        if (!m || !sameValue(n, *m))
            return false;
    }
    return true;
}

} // namespace

bool sameValue(const XMPNode& a, const XMPNode& b)
{
    // The node's own namespace and name are left out: sameNamedSet has matched them already, and
    // array items carry none.
    if (a.kind != b.kind || a.value != b.value || a.isURI != b.isURI)
        return false;
    if (a.kind == NodeKind::Array && a.form != b.form)
        return false;
    if (!sameNamedSet(a.qualifiers, b.qualifiers))
        return false;
    if (a.kind == NodeKind::Array) {
        if (a.children.size() != b.children.size())
            return false;
        // Position counts for a Bag too, although it is reported as unordered.
        for (std::size_t i = 0; i < a.children.size(); ++i)
            if (!sameValue(a.children[i], b.children[i]))
                return false;
        return true;
    }
    return sameNamedSet(a.children, b.children);
}

bool sameModel(const XMPDataModel& a, const XMPDataModel& b)
{
    return a.about == b.about && sameNamedSet(a.properties, b.properties);
}

} // namespace xmp_core
