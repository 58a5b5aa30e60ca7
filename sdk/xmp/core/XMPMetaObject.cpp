/*
 * Follows property paths through the tree of nodes to read, write, append or remove what they lead
 * to. A path is parsed into a chain of steps: the first names a top-level property, and
 * selectChild takes the others one at a time. Lookups give up at the first missing step, while
 * writeAlong creates it and notes the first node it added so that writeText can undo a failed
 * write. Nodes live in vectors, so a pointer from a lookup holds only until the model next
 * changes.
 */
#include "sdk/xmp/core/XMPMetaObject.hpp"

#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "sdk/xmp/core/XMPNamespaces.hpp"
#include "sdk/xmp/core/XMPText.hpp"

namespace xmp_core {

namespace {

using Kind = PathStep::Kind;

// Takes one step down from node, or returns nullptr if that cannot be done, whether the target is
// missing or the node has the wrong kind. It does not throw, so the caller decides what a miss
// means. As a template it serves const and mutable walks alike.
template <class Node>
Node* selectChild(Node& node, const PathStep& step)
{
    switch (step.kind) {
    case Kind::Field:
        return node.kind == NodeKind::Struct ? node.findChild(step.ns, step.name) : nullptr;
    case Kind::Qualifier:
        return node.findQualifier(step.ns, step.name);
    case Kind::Index:
        // Indexes count from 1 and must be at least 1 on arrival. With 3 items, 3 gives
        // children[2] and 4 gives nullptr.
        if (node.kind != NodeKind::Array || static_cast<std::size_t>(step.index) > node.children.size())
            return nullptr;
        return &node.children[static_cast<std::size_t>(step.index) - 1];
    case Kind::Last:
        if (node.kind != NodeKind::Array || node.children.empty())
            return nullptr;
        return &node.children.back();
    case Kind::QualifierSelector:
    case Kind::FieldSelector:
        if (node.kind != NodeKind::Array)
            return nullptr;
        // The first match wins. A qualifier selector looks at items of every kind, a field
        // selector only at structs; items without the probed node, or where it is not simple, are
        // passed over.
        for (auto& item : node.children) {
            const auto* probe = step.kind == Kind::QualifierSelector
                                    ? item.findQualifier(step.ns, step.name)
                                    : (item.kind == NodeKind::Struct ? item.findChild(step.ns, step.name)
                                                                     : nullptr);
            if (!probe || probe->kind != NodeKind::Simple)
                continue;
            // Language tags are compared by sameLanguage, other values character for character.
            const bool isLang = step.ns == xmp_ns::kXML && step.name == "lang";
            if (isLang ? sameLanguage(probe->value, step.value) : probe->value == step.value)
                return &item;
        }
        return nullptr;
    }
    return nullptr;
}

// The path is cut to 200 characters to keep the message short. Being noreturn, it can end a switch
// case without a break.
[[noreturn]] void wrongKind(std::string_view path, const char* why)
{
    throw XMP_Error(kXMPErr_BadXPath, "Property path \"" + std::string(path.substr(0, 200)) + "\": " + why);
}

// One bit outside allowed is enough to refuse the call.
void requireOptions(XMP_OptionBits options, XMP_OptionBits allowed, const char* operation)
{
    if (options & ~allowed)
        throw XMP_Error(kXMPErr_BadOptions, std::string(operation) + ": unsupported option bits");
}

// Returns false and leaves the node alone if no array bit is set. Alternate is tested before
// ordered, so alternate and ordered together give Alt; array bits with neither give Bag.
bool setArrayForm(XMPNode& node, XMP_OptionBits options)
{
    if (!(options & kXMP_PropArrayFormMask))
        return false;
    node.kind = NodeKind::Array;
    node.form = (options & (kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText)) ? ArrayForm::Alt
                : (options & kXMP_PropArrayIsOrdered)                              ? ArrayForm::Seq
                                                                                   : ArrayForm::Bag;
    return true;
}

} // namespace

// The registry comes first, so a packet cannot rebind a prefix registered globally. The packet's
// map is keyed by URI, hence the scan for a prefix.
std::optional<std::string> XMPMetaObject::resolvePrefix(std::string_view prefix) const
{
    if (auto uri = NamespaceRegistry::instance().uriOf(prefix))
        return uri;
    for (const auto& [uri, p] : packetPrefixes_)
        if (p == prefix)
            return uri;
    return std::nullopt;
}

std::vector<PathStep> XMPMetaObject::steps(std::string_view ns, std::string_view path) const
{
    return parsePath(ns, path, [this](std::string_view prefix) { return resolvePrefix(prefix); });
}

// Callers get nullptr when a step leads nowhere. The chain must hold at least one step, as
// chain[0] is read unchecked.
const XMPNode* XMPMetaObject::find(std::string_view ns, std::string_view path) const
{
    const auto chain = steps(ns, path);
    const XMPNode* node = model_.findProperty(chain[0].ns, chain[0].name);
    for (std::size_t i = 1; node && i < chain.size(); ++i)
        node = selectChild(*node, chain[i]);
    return node;
}

XMPNode* XMPMetaObject::findMutable(std::string_view ns, std::string_view path)
{
    const auto chain = steps(ns, path);
    XMPNode* node = model_.findProperty(chain[0].ns, chain[0].name);
    for (std::size_t i = 1; node && i < chain.size(); ++i)
        node = selectChild(*node, chain[i]);
    return node;
}

// Lets callers treat an absent array as one without items, with found telling the two apart.
// Another kind of node throws.
const XMPNode& XMPMetaObject::findArray(std::string_view ns, std::string_view arrayPath, bool* found) const
{
    // One shared constant, built on first use, so the returned reference stays valid after the
    // call.
    static const XMPNode empty = [] {
        XMPNode n;
        n.kind = NodeKind::Array;
        return n;
    }();
    const XMPNode* node = find(ns, arrayPath);
    *found = node != nullptr;
    if (!node)
        return empty;
    if (node->kind != NodeKind::Array)
        wrongKind(arrayPath, "the property is not an array");
    return *node;
}

// Options, value and path are all checked before the model is touched, so these errors need no
// undoing.
void XMPMetaObject::writeText(std::string_view ns, std::string_view path, std::string_view value,
                              XMP_OptionBits options)
{
    requireOptions(options, kXMP_PropValueIsURI | kXMP_DeleteExisting | kXMP_PropCompositeMask,
                   "WriteText");
    const bool composite = (options & kXMP_PropCompositeMask) != 0;
    // Composite bits create or confirm a struct or array, which has no text of its own, so a value
    // or the URI flag contradicts them.
    if (composite && (!value.empty() || (options & kXMP_PropValueIsURI)))
        throw XMP_Error(kXMPErr_BadOptions, "WriteText: a struct or array takes no text value");
    if ((options & kXMP_PropValueIsStruct) && (options & kXMP_PropArrayFormMask))
        throw XMP_Error(kXMPErr_BadOptions, "WriteText: a node cannot be both struct and array");
    requireXmlText(value, "Property value");
    const auto chain = steps(ns, path);

    // A write that fails half-way leaves the property as it was: what it added is taken out
    // again (no copy of the property, which would make building a large one quadratic).
    const bool existed = model_.findProperty(chain[0].ns, chain[0].name) != nullptr;
    AddedNode added;
    try {
        writeAlong(chain, path, value, options, added);
    } catch (...) {
        // A new property is appended last, so removing it takes away everything created beneath
        // it. The name is compared because the failure may have come before the property was
        // added, and then the last entry is a different one.
        if (!existed) {
            if (!model_.properties.empty() && model_.properties.back().ns == chain[0].ns &&
                model_.properties.back().name == chain[0].name)
                model_.properties.pop_back();
        } else if (added.siblings && added.index < added.siblings->size()) {
            // Erasing the first added node removes the later ones too, as they lie beneath it. The
            // pointer to its siblings still holds because nothing was added to that vector or
            // above it afterwards.
            added.siblings->erase(added.siblings->begin() + static_cast<std::ptrdiff_t>(added.index));
        }
        throw;
    }
}

void XMPMetaObject::writeAlong(const std::vector<PathStep>& chain, std::string_view path,
                               std::string_view value, XMP_OptionBits options, AddedNode& added)
{
    // Only the first addition is kept, because later ones hang below it.
    const auto note = [&added](std::vector<XMPNode>& siblings, std::size_t index) {
        if (!added.siblings) added = {&siblings, index};
    };
    const bool composite = (options & kXMP_PropCompositeMask) != 0;
    // Walk, creating what is missing: a missing field makes its parent a struct.
    XMPNode* node = model_.findProperty(chain[0].ns, chain[0].name);
    // Tells whether the current node was made by this call; only such a node may still be given a
    // form.
    bool created = false;
    if (!node) {
        model_.properties.push_back(XMPNode{});
        node = &model_.properties.back();
        node->ns = chain[0].ns;
        node->name = chain[0].name;
        created = true;
    }
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const PathStep& step = chain[i];
        // For a missing property with a field step after it, the new property becomes a struct
        // here and the field is then added below. An existing simple node is not converted and
        // ends in the error under Kind::Field.
        if (created && step.kind == Kind::Field)
            node->kind = NodeKind::Struct;
        XMPNode* next = selectChild(*node, step);
        if (next) {
            node = next;
            created = false;
            continue;
        }
        XMPNode fresh;
        switch (step.kind) {
        case Kind::Field:
            if (node->kind != NodeKind::Struct)
                wrongKind(path, "a field step on a node that is not a struct");
            fresh.ns = step.ns;
            fresh.name = step.name;
            // Noted before the push: if push_back throws, the index equals the size and the undo
            // erases nothing.
            note(node->children, node->children.size());
            node->children.push_back(std::move(fresh));
            node = &node->children.back();
            break;
        case Kind::Qualifier: {
            fresh.ns = step.ns;
            fresh.name = step.name;
            XMPNode& qualifier = node->addQualifier(std::move(fresh));
            // addQualifier chooses the position, so the index is worked out from the address of
            // what it returned.
            note(node->qualifiers, static_cast<std::size_t>(&qualifier - node->qualifiers.data()));
            node = &qualifier;
            break;
        }
        case Kind::Index:
        case Kind::Last:
            if (node->kind != NodeKind::Array)
                wrongKind(path, "an index step on a node that is not an array (use AppendItem to create one)");
            // Only the slot right after the end can be created: with 2 items, [3] appends and [4]
            // is an error. A last-item step arrives here only for an empty array, where there is
            // nothing to select.
            if (step.kind == Kind::Last || static_cast<std::size_t>(step.index) != node->children.size() + 1)
                throw XMP_Error(kXMPErr_BadIndex, "Property path \"" + std::string(path.substr(0, 200)) +
                                                      "\": array index out of range");
            note(node->children, node->children.size());
            node->children.push_back(std::move(fresh));
            node = &node->children.back();
            break;
        case Kind::QualifierSelector:
            // A missing language item is created with its xml:lang qualifier already set, so the
            // same path finds it next time. Selectors on other namespaces can only pick existing
            // items.
            if (node->kind != NodeKind::Array || step.ns != xmp_ns::kXML)
                wrongKind(path, "no item matches the selector");
            {
                XMPNode lang;
                lang.ns = xmp_ns::kXML;
                lang.name = "lang";
                lang.value = step.value;
                fresh.addQualifier(std::move(lang));
            }
            // The default language goes to the front: de, fr becomes x-default, de, fr. Other
            // languages are appended.
            if (step.value == "x-default") {
                note(node->children, 0);
                node = &*node->children.insert(node->children.begin(), std::move(fresh));
            } else {
                note(node->children, node->children.size());
                node->children.push_back(std::move(fresh));
                node = &node->children.back();
            }
            break;
        case Kind::FieldSelector:
            wrongKind(path, "no item matches the selector");
        }
        created = true;
    }

    // Runs before the form checks below, so they judge the node after the reset and not its old
    // form.
    if (options & kXMP_DeleteExisting)
        node->resetToSimple({}, false);
    if (composite) {
        // A new or reset node takes the form asked for, a struct if no array bit is given.
        if (created || (options & kXMP_DeleteExisting)) {
            if (!setArrayForm(*node, options))
                node->kind = NodeKind::Struct;
            return;
        }
        // An existing node must already have the form, and its contents are then left untouched.
        // The alt-text bit is taken out on both sides, so that bit alone never makes the forms
        // differ.
        const XMP_OptionBits have = node->options() & kXMP_PropCompositeMask;
        const XMP_OptionBits want = options & kXMP_PropCompositeMask & ~kXMP_PropArrayIsAltText;
        if ((have & ~kXMP_PropArrayIsAltText) != want)
            wrongKind(path, "the existing property has another form");
        return;
    }
    if (node->kind != NodeKind::Simple)
        wrongKind(path, "the property is a struct or an array; it has no text value");
    // Only the text and the URI flag change, so qualifiers of an existing node survive. Writing
    // without the URI bit clears an earlier flag.
    node->value.assign(value);
    node->isURI = (options & kXMP_PropValueIsURI) != 0;
}

void XMPMetaObject::appendItem(std::string_view ns, std::string_view arrayPath,
                               XMP_OptionBits arrayOptions, std::string_view itemValue,
                               XMP_OptionBits itemOptions)
{
    requireOptions(arrayOptions, kXMP_PropArrayFormMask, "AppendItem (array form)");
    requireOptions(itemOptions, kXMP_PropValueIsURI, "AppendItem (item)");
    requireXmlText(itemValue, "Array item value");
    const XMPNode* existing = find(ns, arrayPath);
    if (!existing) {
        // A missing array can be created only if the caller says which form it should have.
        if (!(arrayOptions & kXMP_PropArrayFormMask))
            throw XMP_Error(kXMPErr_BadOptions, "AppendItem: the array does not exist and no array form is given");
        writeText(ns, arrayPath, {}, arrayOptions | kXMP_PropValueIsArray);
    } else if (existing->kind != NodeKind::Array) {
        wrongKind(arrayPath, "the property is not an array");
    } else if (arrayOptions) {
        // The bits are turned into a form by the same function that creates arrays, so alternate
        // and alt-text both match an existing Alt. With no array options, an array of whatever
        // form is accepted.
        XMPNode probe;
        setArrayForm(probe, arrayOptions);
        if (probe.form != existing->form)
            throw XMP_Error(kXMPErr_BadOptions, "AppendItem: the array exists with another form");
    }
    // Looked up again because writeText may have just created the array, in which case existing is
    // null. By now the path leads to an array, so the result is used unchecked.
    XMPNode* array = findMutable(ns, arrayPath);
    XMPNode item;
    item.value.assign(itemValue);
    item.isURI = (itemOptions & kXMP_PropValueIsURI) != 0;
    array->children.push_back(std::move(item));
}

// Removes the node at the path with everything below it; a path that leads nowhere changes
// nothing.
void XMPMetaObject::removeProperty(std::string_view ns, std::string_view path)
{
    const auto chain = steps(ns, path);
    if (chain.size() == 1) {
        auto& props = model_.properties;
        for (auto it = props.begin(); it != props.end(); ++it)
            if (it->ns == chain[0].ns && it->name == chain[0].name) {
                props.erase(it);
                return;
            }
        return;
    }
    XMPNode* parent = model_.findProperty(chain[0].ns, chain[0].name);
    // Stops one step early to keep the parent: with 3 steps it follows chain[1], and chain[2] then
    // selects the target.
    for (std::size_t i = 1; parent && i + 1 < chain.size(); ++i)
        parent = selectChild(*parent, chain[i]);
    if (!parent)
        return;
    XMPNode* target = selectChild(*parent, chain.back());
    if (!target)
        return;
    // Finds the target by its address, which works for every kind of step and cannot hit an equal
    // item elsewhere. It returns straight after the erase, since iterator and target are no longer
    // valid.
    auto eraseFrom = [target](std::vector<XMPNode>& nodes) {
        for (auto it = nodes.begin(); it != nodes.end(); ++it)
            if (&*it == target) {
                nodes.erase(it);
                return true;
            }
        return false;
    };
    // The target sits in one of the two vectors, so the qualifiers are searched only if the
    // children did not hold it.
    if (!eraseFrom(parent->children))
        eraseFrom(parent->qualifiers);
}

} // namespace xmp_core
