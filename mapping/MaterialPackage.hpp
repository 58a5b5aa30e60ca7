#pragma once
// The material package of a file's header metadata. Every reader asks this one rule: the material
// identifier, the segmentation, the update's programme length, the checker.

#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"

namespace XMP_PLUGIN {

// The preface's primary package when it is a material package, else the first material package
// of the content storage, wherever it is listed; an empty view when there is none.
MXF::SDK::Metadata::Structural::MaterialPackage FindMaterialPackage(
    const MXF::SDK::Metadata::Structural::Preface& preface);

// The same for the preface of the header metadata.
MXF::SDK::Metadata::Structural::MaterialPackage FindMaterialPackage(const MXF::SDK::Metadata::PartitionMetadata& metadata);

} // namespace XMP_PLUGIN
