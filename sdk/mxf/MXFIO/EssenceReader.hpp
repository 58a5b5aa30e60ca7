#pragma once
// Timing of a material package: how long its essence plays. It reads header metadata only, no
// essence.

#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Templates/Rational.hpp"
#include "sdk/mxf/Templates/SharedPtr.hpp"

#include <cstdint>

namespace MXF::SDK::MXFIO {

// Constraints on the content storage an essence reader accepts; the empty profile accepts all.
class ContentStorageProfile {
public:
    virtual ~ContentStorageProfile() = default;
};
using ContentStorageProfileHandle = Templates::SharedPtr<ContentStorageProfile, Templates::LockedCounter>;

class EssenceReader {
public:
    // readEssence: whether essence will be read through this object (never needed for timing);
    // essenceTracksOnly: time the package by its picture and sound tracks when it has any.
    EssenceReader(Reader& reader, const Metadata::Structural::Preface& preface,
                  const Metadata::Structural::MaterialPackage& package, bool readEssence = false,
                  bool essenceTracksOnly = true, ContentStorageProfileHandle profile = ContentStorageProfileHandle());

    // Duration in seconds: the longest timeline track, each its duration in edit units divided by
    // its edit rate. Tracks without an edit rate or a duration are left out; no track gives 0/1.
    Templates::Rational<std::int64_t> duration() const;

private:
    Reader* reader_;
    Metadata::Structural::Preface preface_;
    Metadata::Structural::MaterialPackage package_;
    bool essenceTracksOnly_;
    ContentStorageProfileHandle profile_;
};

} // namespace MXF::SDK::MXFIO
