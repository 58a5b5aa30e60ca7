#pragma once
// The identifier of an MXF file's material: the Package UID of its material package as read
// from the header partition, in the text form of MaterialIdentifierText.hpp.

#include "mapping/MaterialPackage.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Types/UMID32.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

class MXFFileSession;

// 64 upper-case hexadecimal digits, or empty when the shared dictionary is not loaded, the path
// names no file that can be opened, its bytes are not MXF or it has no material package. A file
// that cannot be read raises Host_IO::ReadFailure rather than giving no identifier.
std::string GetMaterialIdentifier(std::string_view mediaPath);

// The same from a session's load, without decoding the file a second time.
std::string GetMaterialIdentifier(MXFFileSession& session);

// The Package UID of the material package; none for a file without one (no UID is made up).
std::optional<MXF::SDK::Types::UMID32> GetMaterialPackageUID(MXF::SDK::Metadata::PartitionMetadataHandle metadata);

} // namespace XMP_PLUGIN
