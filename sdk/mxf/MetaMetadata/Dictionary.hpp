#pragma once
// The metadata dictionary: which header metadata sets exist, which items each set
// holds (its own and those inherited from its parent classes), and how each item's
// value is typed. The header metadata decoder resolves a set key or an item label
// (from the primer) here; anything not found stays an opaque, preserved item.
//
// Labels compare without their version byte (byte 7): writers disagree on it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace MXF::SDK::MetaMetadata {

using UL = std::array<std::uint8_t, 16>;

// The UL with its version byte cleared: the form every lookup uses.
constexpr UL versionless(UL label) noexcept {
    label[7] = 0;
    return label;
}
constexpr bool sameLabel(const UL& a, const UL& b) noexcept { return versionless(a) == versionless(b); }
// Parses "06.0e.2b.34...." (16 dotted hex bytes); nullopt when malformed.
std::optional<UL> parseUL(std::string_view dotted);
std::string formatUL(const UL& label);

// How an item value is coded. Every multi-byte value is big-endian.
enum class TypeKind : std::uint8_t {
    UInt8 = 1, UInt16, UInt32, UInt64, Int8, Int16, Int32, Int64,
    Boolean,        // 1 byte, non-zero is true
    UniversalLabel, // 16 bytes, a SMPTE label (UL)
    AUID,           // 16 bytes, a UL or a half-swapped UUID
    UUID,           // 16 bytes
    UMID32,         // basic UMID, 32 bytes
    Rational,       // Int32 numerator, Int32 denominator
    VersionType,    // major byte, minor byte
    Timestamp,      // Int16 year, month, day, hour, minute, second, 1/250 s
    UTF16String,    // UTF-16BE, optionally ending in 0x0000
    Length,         // Int64
    Position,       // Int64
    StrongRef,      // 16-byte InstanceUID of the owned set
    WeakRef,        // 16-byte InstanceUID of a set owned elsewhere
    Batch,          // UInt32 count, UInt32 element size, elements; unordered
    Array,          // as Batch; ordered
    Opaque,         // bytes this dictionary does not interpret
};
inline constexpr TypeKind kLastTypeKind = TypeKind::Opaque;

std::string_view typeKindName(TypeKind kind) noexcept;
// Bytes of one value of a fixed-size kind; 0 for UTF16String, Batch, Array, Opaque.
std::size_t fixedSizeOf(TypeKind kind) noexcept;

using TypeId = std::uint32_t;
using SetId = std::uint32_t;
using PropertyId = std::uint32_t;

// A named type. Renames keep their own name ("ISO639Code" is a UTF16String,
// "TrackIDBatch" a Batch of UInt32) so a reader can tell what the value means.
struct TypeDefinition {
    std::string name;
    TypeKind kind = TypeKind::Opaque;
    TypeKind elementKind = TypeKind::Opaque; // Batch and Array only; a fixed-size kind
};

struct PropertyDefinition {
    UL label{};
    std::uint16_t localTag = 0; // static tag; 0 = dynamic, assigned through the primer
    std::string name;
    TypeId type = 0;
    bool required = false;
    // Strong and weak references (single, batch or array): the set class the
    // reference points at; nullopt when the item is no reference or any set will do.
    std::optional<UL> referenceTarget;
    SetId owner = 0;
};

struct SetDefinition {
    UL key{};                        // byte 5 = 0x53, as the set appears in files
    std::string name;
    std::optional<SetId> parent;     // the class it inherits items from
    bool concrete = true;            // false: abstract class, never in a file
    std::vector<PropertyId> ownProperties;
};

class Dictionary {
public:
    Dictionary() = default;

    // Building. Each throws Exceptions::BaseException on a duplicate name, label,
    // key or static tag, or on a reference to something not yet defined: parents
    // come before their children, so inheritance can have no cycle.
    TypeId addType(TypeDefinition type);
    SetId addSet(SetDefinition set);
    PropertyId addProperty(SetId owner, PropertyDefinition property);
    void clear();

    bool empty() const noexcept { return sets_.empty() && types_.empty(); }
    std::size_t typeCount() const noexcept { return types_.size(); }
    std::size_t setCount() const noexcept { return sets_.size(); }
    std::size_t propertyCount() const noexcept { return properties_.size(); }

    const TypeDefinition& type(TypeId id) const;
    const SetDefinition& set(SetId id) const;
    const PropertyDefinition& property(PropertyId id) const;
    const TypeDefinition& typeOf(const PropertyDefinition& property) const { return type(property.type); }

    // Lookups, version byte ignored; nullptr when not defined.
    const SetDefinition* findSet(const UL& key) const;
    const PropertyDefinition* findProperty(const UL& label) const;
    const PropertyDefinition* findPropertyByTag(std::uint16_t staticTag) const;
    const TypeDefinition* findType(std::string_view name) const;
    const SetDefinition* findSetByName(std::string_view name) const;
    std::optional<TypeId> findTypeId(std::string_view name) const;
    std::optional<SetId> findSetId(std::string_view name) const;

    // Every item of the set: inherited ones first (root class first), then its own.
    std::vector<const PropertyDefinition*> properties(const SetDefinition& set) const;
    // The item of that label when the set holds it (own or inherited).
    const PropertyDefinition* findProperty(const SetDefinition& set, const UL& label) const;
    // True when the set is `ancestor` or derives from it.
    bool isKindOf(const SetDefinition& set, const UL& ancestorKey) const;

private:
    std::vector<TypeDefinition> types_;
    std::vector<SetDefinition> sets_;
    std::vector<PropertyDefinition> properties_;
    std::unordered_map<std::string, TypeId> typesByName_;
    std::unordered_map<std::string, SetId> setsByName_;
    std::unordered_map<std::string, SetId> setsByKey_;          // versionless key bytes
    std::unordered_map<std::string, PropertyId> propertiesByLabel_;
    std::unordered_map<std::uint16_t, PropertyId> propertiesByTag_;
};

} // namespace MXF::SDK::MetaMetadata
