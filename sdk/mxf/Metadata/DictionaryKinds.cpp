/*
 * Translates the dictionary's type kinds into the decoder's value kinds and tells which items own
 * the sets they refer to. Both label queries take the same path: label bytes to item definition,
 * then to its type. A null dictionary or an unknown label is an ordinary case that gives an opaque
 * kind or a negative answer, not an error.
 */
#include "sdk/mxf/Metadata/DictionaryKinds.hpp"

#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"

namespace MXF::SDK::Metadata::detail {

using MetaMetadata::TypeKind;
using Types::ValueKind;

// Several kinds merge: AUID becomes a universal label, and strong and weak references both become
// plain UUIDs. Ownership can't be told from the result, so IsStrongReference looks at the TypeKind
// instead.
ValueKind ToValueKind(TypeKind kind)
{
    switch (kind) {
    case TypeKind::UInt8: return ValueKind::kUInt8;
    case TypeKind::UInt16: return ValueKind::kUInt16;
    case TypeKind::UInt32: return ValueKind::kUInt32;
    case TypeKind::UInt64: return ValueKind::kUInt64;
    case TypeKind::Int8: return ValueKind::kInt8;
    case TypeKind::Int16: return ValueKind::kInt16;
    case TypeKind::Int32: return ValueKind::kInt32;
    case TypeKind::Int64: return ValueKind::kInt64;
    case TypeKind::Boolean: return ValueKind::kBoolean;
    case TypeKind::UniversalLabel: return ValueKind::kUniversalLabel;
    case TypeKind::AUID: return ValueKind::kUniversalLabel;
    case TypeKind::UUID: return ValueKind::kUUID;
    case TypeKind::UMID32: return ValueKind::kUMID32;
    case TypeKind::Rational: return ValueKind::kRational;
    case TypeKind::VersionType: return ValueKind::kVersionType;
    case TypeKind::Timestamp: return ValueKind::kTimestamp;
    case TypeKind::UTF16String: return ValueKind::kUTF16String;
    case TypeKind::Length: return ValueKind::kLength;
    case TypeKind::Position: return ValueKind::kPosition;
    case TypeKind::StrongRef: return ValueKind::kUUID;
    case TypeKind::WeakRef: return ValueKind::kUUID;
    case TypeKind::Batch: return ValueKind::kBatch;
    case TypeKind::Array: return ValueKind::kArray;
    case TypeKind::Opaque: return ValueKind::kOpaque;
    }
    // Reached only by a value outside the enumeration.
    return ValueKind::kOpaque;
}

// A batch or array item reports just kBatch or kArray; its element kind has to be read from the
// type definition.
ValueKind ValueKindOf(const MetaMetadata::Dictionary* dictionary, const Types::UniversalLabel& label)
{
    if (!dictionary)
        return ValueKind::kOpaque;
    const MetaMetadata::PropertyDefinition* property = dictionary->findProperty(label.bytes());
    if (!property)
        return ValueKind::kOpaque;
    return ToValueKind(dictionary->typeOf(*property).kind);
}

bool IsStrongReference(const MetaMetadata::Dictionary* dictionary, const Types::UniversalLabel& label)
{
    // The ownership links of the structural model are known without a dictionary, so a damaged
    // file cannot make a walk of them loop whatever dictionary a reader was given.
    namespace ULs = StructuralMetadataULs;
    // Checked before the dictionary, so a label listed here counts as a strong reference even if
    // the dictionary types it differently.
    static constexpr Types::UniversalLabel kStructural[] = {
        ULs::contentStorage, ULs::identifications, ULs::packages, ULs::essenceContainerData, ULs::tracks,
        ULs::descriptor, ULs::trackSegment, ULs::structuralComponents, ULs::dmFramework, ULs::subDescriptorUIDs,
    };
    for (const auto& known : kStructural)
        if (label == known)
            return true;
    if (!dictionary)
        return false;
    const MetaMetadata::PropertyDefinition* property = dictionary->findProperty(label.bytes());
    if (!property)
        return false;
    const MetaMetadata::TypeDefinition& type = dictionary->typeOf(*property);
    if (type.kind == TypeKind::StrongRef)
        return true;
    // A batch with StrongRef elements passes, while one of WeakRef or UUID elements does not,
    // though all three hold 16-byte values.
    return (type.kind == TypeKind::Batch || type.kind == TypeKind::Array) && type.elementKind == TypeKind::StrongRef;
}

} // namespace MXF::SDK::Metadata::detail
