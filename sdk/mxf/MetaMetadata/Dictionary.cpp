/*
 * Keeps type, set and item definitions in three vectors whose indexes serve as ids, plus hash maps
 * from names, labels and static tags to those ids. Building runs in dependency order: a type
 * before the items that use it, a parent before its children, a set before its items. Each add
 * function makes its checks before it stores anything, so a refused definition leaves the tables
 * as they were. Lookups go through a map to an id and return a pointer into a vector, which a
 * later add or clear can invalidate.
 */
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <algorithm>
#include <cstdio>

namespace MXF::SDK::MetaMetadata {

namespace {

// Labels that differ only in byte 7 give the same key, so they collide when added and match when
// looked up. The length is passed explicitly because label bytes may be zero, which would
// otherwise end the string early.
std::string mapKey(const UL& label) {
    const UL v = versionless(label);
    return std::string(reinterpret_cast<const char*>(v.data()), v.size());
}

// Accepts both letter cases; -1 marks a character that is no hex digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void fail(const std::string& what) { throw Exceptions::BaseException("dictionary: " + what); }

bool isReferenceKind(TypeKind k) { return k == TypeKind::StrongRef || k == TypeKind::WeakRef; }

} // namespace

// Each byte takes three characters, two digits and a dot, except the last, which has no dot: 15 *
// 3 + 2 = 47.
std::optional<UL> parseUL(std::string_view dotted) {
    // 16 two-digit bytes separated by single dots: 47 characters exactly.
    if (dotted.size() != 47) return std::nullopt;
    UL out{};
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t at = i * 3;
        const int hi = hexDigit(dotted[at]);
        const int lo = hexDigit(dotted[at + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The last byte starts at 45, so its dot would be at 47, one past the end; the i < 15 test
        // keeps that read from happening.
        if (i < 15 && dotted[at + 2] != '.') return std::nullopt;
        // For "2b" hi is 2 and lo is 11, giving 2 * 16 + 11 = 43.
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

// Writes lower-case digits in the form parseUL accepts, so the two round-trip, version byte
// included.
std::string formatUL(const UL& label) {
    std::string out;
    out.reserve(47);
    for (std::size_t i = 0; i < label.size(); ++i) {
        // Room for two digits, a dot and the terminating zero.
        char buf[4];
        std::snprintf(buf, sizeof buf, i + 1 < label.size() ? "%02x." : "%02x", label[i]);
        out += buf;
    }
    return out;
}

// A value outside the enumeration falls through the switch and yields an empty view.
std::string_view typeKindName(TypeKind kind) noexcept {
    switch (kind) {
    case TypeKind::UInt8: return "UInt8";
    case TypeKind::UInt16: return "UInt16";
    case TypeKind::UInt32: return "UInt32";
    case TypeKind::UInt64: return "UInt64";
    case TypeKind::Int8: return "Int8";
    case TypeKind::Int16: return "Int16";
    case TypeKind::Int32: return "Int32";
    case TypeKind::Int64: return "Int64";
    case TypeKind::Boolean: return "Boolean";
    case TypeKind::UniversalLabel: return "UL";
    case TypeKind::AUID: return "AUID";
    case TypeKind::UUID: return "UUID";
    case TypeKind::UMID32: return "UMID32";
    case TypeKind::Rational: return "Rational";
    case TypeKind::VersionType: return "VersionType";
    case TypeKind::Timestamp: return "Timestamp";
    case TypeKind::UTF16String: return "UTF16String";
    case TypeKind::Length: return "Length";
    case TypeKind::Position: return "Position";
    case TypeKind::StrongRef: return "StrongRef";
    case TypeKind::WeakRef: return "WeakRef";
    case TypeKind::Batch: return "Batch";
    case TypeKind::Array: return "Array";
    case TypeKind::Opaque: return "Opaque";
    }
    return {};
}

// Zero means the kind alone does not tell the size; addType relies on that to refuse such kinds as
// elements.
std::size_t fixedSizeOf(TypeKind kind) noexcept {
    switch (kind) {
    case TypeKind::UInt8:
    case TypeKind::Int8:
    case TypeKind::Boolean: return 1;
    case TypeKind::UInt16:
    case TypeKind::Int16:
    case TypeKind::VersionType: return 2;
    case TypeKind::UInt32:
    case TypeKind::Int32: return 4;
    case TypeKind::UInt64:
    case TypeKind::Int64:
    case TypeKind::Rational:
    case TypeKind::Timestamp:
    case TypeKind::Length:
    case TypeKind::Position: return 8;
    case TypeKind::UniversalLabel:
    case TypeKind::AUID:
    case TypeKind::UUID:
    case TypeKind::StrongRef:
    case TypeKind::WeakRef: return 16;
    case TypeKind::UMID32: return 32;
    case TypeKind::UTF16String:
    case TypeKind::Batch:
    case TypeKind::Array:
    case TypeKind::Opaque: return 0;
    }
    return 0;
}

TypeId Dictionary::addType(TypeDefinition type) {
    if (type.name.empty()) fail("a type without a name");
    if (typesByName_.count(type.name)) fail("type '" + type.name + "' defined twice");
    // Kinds start at 1, so this also catches a zero or out-of-range number cast to TypeKind.
    if (type.kind < TypeKind::UInt8 || type.kind > kLastTypeKind) fail("type '" + type.name + "' has no valid kind");
    if (type.kind == TypeKind::Batch || type.kind == TypeKind::Array) {
        // A batch of batches or of strings is refused here, since fixedSizeOf gives 0 for those
        // elements.
        if (type.elementKind < TypeKind::UInt8 || type.elementKind > kLastTypeKind || fixedSizeOf(type.elementKind) == 0)
            fail("type '" + type.name + "' needs a fixed-size element kind");
    } else {
        // Whatever the caller put there is overwritten with the type's own kind, so a single
        // reference and a batch of references can both be recognised by elementKind alone.
        type.elementKind = type.kind;
    }
    const auto id = static_cast<TypeId>(types_.size());
    // The name has to be copied into the map before the move below empties the definition.
    typesByName_.emplace(type.name, id);
    types_.push_back(std::move(type));
    return id;
}

SetId Dictionary::addSet(SetDefinition set) {
    if (set.name.empty()) fail("a set without a name");
    if (setsByName_.count(set.name)) fail("set '" + set.name + "' defined twice");
    if (setsByKey_.count(mapKey(set.key))) fail("set key " + formatUL(set.key) + " defined twice");
    // The new set will get id sets_.size(), so a parent must have a smaller id and a set cannot
    // name itself. The parent walks further down end because of this.
    if (set.parent && *set.parent >= sets_.size()) fail("set '" + set.name + "' names an undefined parent");
    // Only addProperty fills this list, which keeps it in step with each item's owner.
    set.ownProperties.clear();
    const auto id = static_cast<SetId>(sets_.size());
    setsByName_.emplace(set.name, id);
    setsByKey_.emplace(mapKey(set.key), id);
    sets_.push_back(std::move(set));
    return id;
}

PropertyId Dictionary::addProperty(SetId owner, PropertyDefinition property) {
    // Has to come first, because the next message reads sets_[owner].
    if (owner >= sets_.size()) fail("item '" + property.name + "' belongs to an undefined set");
    if (property.name.empty()) fail("an item without a name in set '" + sets_[owner].name + "'");
    if (property.type >= types_.size()) fail("item '" + property.name + "' has an undefined type");
    if (propertiesByLabel_.count(mapKey(property.label)))
        fail("item label " + formatUL(property.label) + " defined twice");
    // Tag 0 is never entered in the tag map, so any number of items may carry it.
    if (property.localTag != 0) {
        // Static tags end at 0x7fff; those from 0x8000 up are handed out per file by the primer.
        if (property.localTag >= 0x8000) fail("item '" + property.name + "' has a dynamic-range static tag");
        if (propertiesByTag_.count(property.localTag))
            fail("static tag of item '" + property.name + "' already used");
    }
    const TypeDefinition& t = types_[property.type];
    // Testing elementKind covers single references as well as batches and arrays of them.
    if (property.referenceTarget && !isReferenceKind(t.elementKind))
        fail("item '" + property.name + "' names a reference target but is no reference");
    property.owner = owner;
    const auto id = static_cast<PropertyId>(properties_.size());
    propertiesByLabel_.emplace(mapKey(property.label), id);
    if (property.localTag != 0) propertiesByTag_.emplace(property.localTag, id);
    properties_.push_back(std::move(property));
    sets_[owner].ownProperties.push_back(id);
    return id;
}

// The maps hold indexes into the vectors, so they must be emptied together. Ids start again from
// 0, and ids or pointers obtained earlier no longer hold.
void Dictionary::clear() {
    types_.clear();
    sets_.clear();
    properties_.clear();
    typesByName_.clear();
    setsByName_.clear();
    setsByKey_.clear();
    propertiesByLabel_.clear();
    propertiesByTag_.clear();
}

// Lookup by id throws on an unknown id, where the find functions report a miss by an empty result.
const TypeDefinition& Dictionary::type(TypeId id) const {
    if (id >= types_.size()) fail("no type " + std::to_string(id));
    return types_[id];
}

const SetDefinition& Dictionary::set(SetId id) const {
    if (id >= sets_.size()) fail("no set " + std::to_string(id));
    return sets_[id];
}

const PropertyDefinition& Dictionary::property(PropertyId id) const {
    if (id >= properties_.size()) fail("no item " + std::to_string(id));
    return properties_[id];
}

const SetDefinition* Dictionary::findSet(const UL& key) const {
    const auto it = setsByKey_.find(mapKey(key));
    return it == setsByKey_.end() ? nullptr : &sets_[it->second];
}

const PropertyDefinition* Dictionary::findProperty(const UL& label) const {
    const auto it = propertiesByLabel_.find(mapKey(label));
    return it == propertiesByLabel_.end() ? nullptr : &properties_[it->second];
}

// Asking for tag 0 finds nothing, since items without a static tag are not in this map.
const PropertyDefinition* Dictionary::findPropertyByTag(std::uint16_t staticTag) const {
    const auto it = propertiesByTag_.find(staticTag);
    return it == propertiesByTag_.end() ? nullptr : &properties_[it->second];
}

const TypeDefinition* Dictionary::findType(std::string_view name) const {
    const auto it = typesByName_.find(std::string(name));
    return it == typesByName_.end() ? nullptr : &types_[it->second];
}

const SetDefinition* Dictionary::findSetByName(std::string_view name) const {
    const auto it = setsByName_.find(std::string(name));
    return it == setsByName_.end() ? nullptr : &sets_[it->second];
}

// An id stays good while more definitions are added, unlike the pointer findType returns.
std::optional<TypeId> Dictionary::findTypeId(std::string_view name) const {
    const auto it = typesByName_.find(std::string(name));
    return it == typesByName_.end() ? std::nullopt : std::optional<TypeId>(it->second);
}

std::optional<SetId> Dictionary::findSetId(std::string_view name) const {
    const auto it = setsByName_.find(std::string(name));
    return it == setsByName_.end() ? std::nullopt : std::optional<SetId>(it->second);
}

// Collects the chain from the set up to its root, then walks it in reverse. With C derived from B
// and B from A, the chain is C, B, A and the items come out as A's, B's, C's.
std::vector<const PropertyDefinition*> Dictionary::properties(const SetDefinition& set) const {
    std::vector<const SetDefinition*> chain;
    for (const SetDefinition* s = &set; s; s = s->parent ? &sets_[*s->parent] : nullptr) chain.push_back(s);
    std::vector<const PropertyDefinition*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (PropertyId id : (*it)->ownProperties) out.push_back(&properties_[id]);
    return out;
}

// Finds the item by label first, then checks that its owner lies on the set's parent chain. Owners
// are compared by address, so the set must be a reference into this dictionary; a copy would not
// match its own items.
const PropertyDefinition* Dictionary::findProperty(const SetDefinition& set, const UL& label) const {
    const PropertyDefinition* p = findProperty(label);
    if (!p) return nullptr;
    for (const SetDefinition* s = &set; s; s = s->parent ? &sets_[*s->parent] : nullptr)
        if (&sets_[p->owner] == s) return p;
    return nullptr;
}

// Compares keys, not addresses, starting with the set itself, so a set counts as its own kind. The
// ancestor key need not belong to a defined set.
bool Dictionary::isKindOf(const SetDefinition& set, const UL& ancestorKey) const {
    for (const SetDefinition* s = &set; s; s = s->parent ? &sets_[*s->parent] : nullptr)
        if (sameLabel(s->key, ancestorKey)) return true;
    return false;
}

} // namespace MXF::SDK::MetaMetadata
