#include "mxf/MaterialIdentifier.hpp"

#include "mxf/MaterialIdentifierText.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "io/ReadFailure.hpp"
#include "mxfaccess/MXFFileSession.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

namespace XMP_PLUGIN {

namespace Structural = MXF::SDK::Metadata::Structural;

std::optional<MXF::SDK::Types::UMID32> GetMaterialPackageUID(MXF::SDK::Metadata::PartitionMetadataHandle metadata)
{
    if (!metadata)
        return std::nullopt;
    const Structural::MaterialPackage package = FindMaterialPackage(Structural::findPreface(*metadata));
    if (!package)
        return std::nullopt;
    return package.packageUID();
}

std::string GetMaterialIdentifier(MXFFileSession& session)
{
    if (!SharedDictionary()) return {};
    const auto metadata = session.IdentifierMetadata();
    try {
        const auto uid = GetMaterialPackageUID(metadata);
        if (!uid) return {};
        return MaterialIdentifierFromUMIDText(uid->toString(0));
    } catch (const MXF::SDK::Exceptions::BaseException&) {
        // Decoded sets whose package references or UID cannot be followed: no identifier, as for
        // a file without a material package.
        return {};
    }
}

std::string GetMaterialIdentifier(std::string_view mediaPath)
{
    try {
        MXFFileSession session{std::string(mediaPath), false};
        return GetMaterialIdentifier(session);
    } catch (...) {
        // Kept for this path-taking form: a path without a file that can be opened gives no
        // identifier. A file that was opened and could not be read raises.
        Host_IO::RethrowReadFailure();
        return {};
    }
}

} // namespace XMP_PLUGIN
