#pragma once
// What the dictionary says about items and sets, in the terms the decoder works with.

#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"
#include "sdk/mxf/Types/Value.hpp"

namespace MXF::SDK::Metadata::detail {

Types::ValueKind ToValueKind(MetaMetadata::TypeKind kind);
// Opaque when the dictionary is absent or does not know the item.
Types::ValueKind ValueKindOf(const MetaMetadata::Dictionary* dictionary, const Types::UniversalLabel& label);
// A strong reference, or a batch or array of them.
bool IsStrongReference(const MetaMetadata::Dictionary* dictionary, const Types::UniversalLabel& label);

} // namespace MXF::SDK::Metadata::detail
