#pragma once
// Which shim profiles a file claims: UK DPP files by the ShimName and ShimVersion of their AS-11
// core framework, X shims by the specification identifier labels of their Preface (matched by
// label bytes, never by names). A file may claim none, one or several; the readers, the store and
// the checker all take the answer from here.

#include "mapping/ShimProfile.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Types/VersionType.hpp"

#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// What the header metadata says about its shim.
struct ShimClaims {
    // AS-11 descriptive metadata of any kind: a core, UK DPP or segmentation framework set, or
    // AS-11 specification labels in the Preface.
    bool as11 = false;
    bool coreFramework = false;
    bool ukdppFramework = false;
    bool segmentationFramework = false;
    std::optional<std::string> shimName; // the first core framework's ShimName, UTF-8
    std::optional<MXF::SDK::Types::VersionType> shimVersion;
    std::vector<UniversalLabel> specificationLabels; // the Preface's SpecificationIdentifiers
};

// Reads the claims of decoded header metadata; items that cannot be decoded claim nothing.
ShimClaims ReadShimClaims(const MXF::SDK::Metadata::PartitionMetadata& metadata);

// One profile a file claims, and by what.
struct ShimMatch {
    const ShimProfile* profile = nullptr;
    bool byShimName = false;   // the ShimName is the profile's (or its placeholder form)
    bool byLabels = false;     // every label of the profile is in the Preface
    bool placeholder = false;  // the ShimName is the placeholder form
    bool versionMatches = false; // the ShimVersion is the profile's (ShimName profiles)
};

struct ShimIdentification {
    std::vector<ShimMatch> matches; // in table order; empty when no published shim matches
    bool as11 = false;              // the file carries AS-11 metadata

    // More than one profile: two claimed, or labels and ShimName that name different shims.
    bool Disagrees() const { return matches.size() > 1; }
    // The profiles the file is judged and read against: every match; "AS-11, shim not known"
    // for an AS-11 file that matches none; nothing for a file without AS-11 metadata.
    std::vector<const ShimProfile*> Profiles() const;
    // The only profile, or null when there are several or none.
    const ShimProfile* Single() const;
    // The match of a profile, or null.
    const ShimMatch* MatchOf(ShimProfileId id) const;
};

ShimIdentification IdentifyShimProfiles(const ShimClaims& claims);
ShimIdentification IdentifyShimProfiles(const MXF::SDK::Metadata::PartitionMetadata& metadata);

// A ShimName's profile: "UK DPP HD" and "UK DPP HD VLTO_PLACEHOLDER" name the UK DPP HD profile
// (the second as a placeholder). Whole, case-sensitive comparison.
struct NamedShim {
    const ShimProfile* profile = nullptr;
    bool placeholder = false;
};
std::optional<NamedShim> ProfileOfShimName(std::string_view shimName);

} // namespace XMP_PLUGIN
