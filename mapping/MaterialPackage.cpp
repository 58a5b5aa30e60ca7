/*
 * Picks the material package that the other readers work on, starting from a preface or from the
 * header metadata that holds one.
 */
#include "mapping/MaterialPackage.hpp"

namespace XMP_PLUGIN {

namespace Structural = MXF::SDK::Metadata::Structural;

Structural::MaterialPackage FindMaterialPackage(const Structural::Preface& preface)
{
    if (!preface)
        return {};
    if (const auto primary = Structural::MaterialPackage::From(preface.primaryPackage()))
        return primary;
    const Structural::ContentStorage storage = preface.contentStorage();
    if (!storage)
        return {};
    const std::size_t count = storage.packagesCount();
    for (std::size_t i = 0; i < count; ++i) {
        // A package of another kind gives an empty view here, so the loop passes over it and stops
        // at the first match.
        if (const auto package = Structural::MaterialPackage::From(storage.package(i)))
            return package;
    }
    return {};
}

Structural::MaterialPackage FindMaterialPackage(const MXF::SDK::Metadata::PartitionMetadata& metadata)
{
    return FindMaterialPackage(Structural::findPreface(metadata));
}

} // namespace XMP_PLUGIN
