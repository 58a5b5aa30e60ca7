/*
 * Builds at compile time the 16-byte labels by which sets, their items and data definitions are
 * recognised. Three small helpers hold the bytes that a family shares, and the constants supply
 * only those that differ. Set keys are compared with the key of a whole set, item labels are used
 * to find a value inside one, and data definition labels are themselves values, found in a
 * component's data definition item. The constants are inline, so including the header in many
 * sources still yields one object for each.
 */
#pragma once
// Keys of the ST 377-1 structural and descriptor sets, the labels of their items used by name,
// and the data definition labels. Set keys carry byte 5 = 0x53, as in files.

#include "sdk/mxf/Types/UniversalLabel.hpp"

namespace MXF::SDK::Metadata {

namespace detail {
// Parameter names in this helper and the next are byte offsets counted from 0. Only offset 14
// varies here: 0x0f for a sequence gives a key ending 01 01 0f 00. Sets that differ in earlier
// bytes, like the text-based ones, need a helper of their own.
constexpr Types::UniversalLabel StructKey(std::uint8_t b14)
{
    return Types::UniversalLabel({0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, b14, 0x00});
}
// The first argument is the version byte at offset 7 and the rest fill the label from offset 8 on.
// The last two default to zero because the items in this header end at offset 13; longer labels
// pass them. Duration, for example, becomes 06 0e 2b 34 01 01 01 02 07 02 02 01 01 03 00 00.
constexpr Types::UniversalLabel Item(std::uint8_t v, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10,
                                     std::uint8_t b11, std::uint8_t b12, std::uint8_t b13, std::uint8_t b14 = 0,
                                     std::uint8_t b15 = 0)
{
    return Types::UniversalLabel({0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, v, b8, b9, b10, b11, b12, b13, b14, b15});
}
} // namespace detail

namespace StructuralMetadataKeys {
inline constexpr Types::UniversalLabel interchangeObject = detail::StructKey(0x01);
// Keys of general classes such as this one, genericPackage and genericTrack do not stand for their
// subclasses. The views test for the concrete key, so a set keyed genericTrack is neither a
// timeline, a static nor an event track to them.
inline constexpr Types::UniversalLabel structuralComponent = detail::StructKey(0x02);
inline constexpr Types::UniversalLabel fillerObject = detail::StructKey(0x09);
inline constexpr Types::UniversalLabel sequence = detail::StructKey(0x0f);
inline constexpr Types::UniversalLabel sourceClip = detail::StructKey(0x11);
inline constexpr Types::UniversalLabel timecodeComponent = detail::StructKey(0x14);
inline constexpr Types::UniversalLabel contentStorage = detail::StructKey(0x18);
inline constexpr Types::UniversalLabel essenceContainerData = detail::StructKey(0x23);
inline constexpr Types::UniversalLabel cdciEssenceDescriptor = detail::StructKey(0x28);
inline constexpr Types::UniversalLabel rgbaEssenceDescriptor = detail::StructKey(0x29);
inline constexpr Types::UniversalLabel preface = detail::StructKey(0x2f);
inline constexpr Types::UniversalLabel identification = detail::StructKey(0x30);
inline constexpr Types::UniversalLabel genericPackage = detail::StructKey(0x34);
inline constexpr Types::UniversalLabel materialPackage = detail::StructKey(0x36);
inline constexpr Types::UniversalLabel sourcePackage = detail::StructKey(0x37);
inline constexpr Types::UniversalLabel genericTrack = detail::StructKey(0x38);
// The three concrete track keys decide more than a name: getAllTimelineTracks takes event and
// timeline tracks but leaves out static ones, and GenericTrack::editRate chooses its item by the
// event key.
inline constexpr Types::UniversalLabel eventTrack = detail::StructKey(0x39);
inline constexpr Types::UniversalLabel staticTrack = detail::StructKey(0x3a);
inline constexpr Types::UniversalLabel timelineTrack = detail::StructKey(0x3b);
inline constexpr Types::UniversalLabel dmSegment = detail::StructKey(0x41);
inline constexpr Types::UniversalLabel genericSoundEssenceDescriptor = detail::StructKey(0x42);
inline constexpr Types::UniversalLabel multipleDescriptor = detail::StructKey(0x44);
inline constexpr Types::UniversalLabel dmSourceClip = detail::StructKey(0x45);
inline constexpr Types::UniversalLabel aes3AudioDescriptor = detail::StructKey(0x47);
inline constexpr Types::UniversalLabel waveAudioDescriptor = detail::StructKey(0x48);
inline constexpr Types::UniversalLabel mpeg2VideoDescriptor = detail::StructKey(0x51);
} // namespace StructuralMetadataKeys

namespace StructuralMetadataULs {
// Holds the identity by which other sets refer to this one. Reference items such as tracks or
// structuralComponents list these UIDs, so changing one breaks the links to its set.
inline constexpr Types::UniversalLabel instanceUID = detail::Item(0x01, 0x01, 0x01, 0x15, 0x02, 0x00, 0x00);
inline constexpr Types::UniversalLabel generationUID = detail::Item(0x02, 0x05, 0x20, 0x07, 0x01, 0x08, 0x00);
// Preface
inline constexpr Types::UniversalLabel lastModifiedDate = detail::Item(0x02, 0x07, 0x02, 0x01, 0x10, 0x02, 0x04);
// Shares its name with a set key but is not interchangeable with it: this is the Preface item that
// refers to the storage set, with 0x01 at offset 4 where the set key has 0x02. The same holds for
// essenceContainerData.
inline constexpr Types::UniversalLabel contentStorage = detail::Item(0x02, 0x06, 0x01, 0x01, 0x04, 0x02, 0x01);
inline constexpr Types::UniversalLabel version = detail::Item(0x02, 0x03, 0x01, 0x02, 0x01, 0x05, 0x00);
inline constexpr Types::UniversalLabel identifications = detail::Item(0x02, 0x06, 0x01, 0x01, 0x04, 0x06, 0x04);
inline constexpr Types::UniversalLabel primaryPackage = detail::Item(0x04, 0x06, 0x01, 0x01, 0x04, 0x01, 0x08);
inline constexpr Types::UniversalLabel operationalPattern = detail::Item(0x05, 0x01, 0x02, 0x02, 0x03, 0x00, 0x00);
inline constexpr Types::UniversalLabel essenceContainers = detail::Item(0x05, 0x01, 0x02, 0x02, 0x10, 0x02, 0x01);
// Differs from essenceContainers only at offset 13, 0x02 against 0x01. Preface::dmSchemes expects
// its value to be a batch of 16-byte labels.
inline constexpr Types::UniversalLabel dmSchemes = detail::Item(0x05, 0x01, 0x02, 0x02, 0x10, 0x02, 0x02);
// ContentStorage
inline constexpr Types::UniversalLabel packages = detail::Item(0x02, 0x06, 0x01, 0x01, 0x04, 0x05, 0x01);
inline constexpr Types::UniversalLabel essenceContainerData = detail::Item(0x02, 0x06, 0x01, 0x01, 0x04, 0x05, 0x02);
// Packages
inline constexpr Types::UniversalLabel packageUID = detail::Item(0x01, 0x01, 0x01, 0x15, 0x10, 0x00, 0x00);
inline constexpr Types::UniversalLabel packageName = detail::Item(0x01, 0x01, 0x03, 0x03, 0x02, 0x01, 0x00);
// Lists the package's tracks in order. Apart from offset 13, this label equals those of
// identifications and structuralComponents, so a wrong last argument would silently name another
// item.
inline constexpr Types::UniversalLabel tracks = detail::Item(0x02, 0x06, 0x01, 0x01, 0x04, 0x06, 0x05);
inline constexpr Types::UniversalLabel packageModifiedDate = detail::Item(0x02, 0x07, 0x02, 0x01, 0x10, 0x02, 0x05);
inline constexpr Types::UniversalLabel packageCreationDate = detail::Item(0x02, 0x07, 0x02, 0x01, 0x10, 0x01, 0x03);
inline constexpr Types::UniversalLabel descriptor = detail::Item(0x02, 0x06, 0x01, 0x01, 0x04, 0x02, 0x03);
// Tracks
inline constexpr Types::UniversalLabel trackID = detail::Item(0x02, 0x01, 0x07, 0x01, 0x01, 0x00, 0x00);
inline constexpr Types::UniversalLabel trackName = detail::Item(0x02, 0x01, 0x07, 0x01, 0x02, 0x01, 0x00);
inline constexpr Types::UniversalLabel trackSegment = detail::Item(0x02, 0x06, 0x01, 0x01, 0x04, 0x02, 0x04);
inline constexpr Types::UniversalLabel trackNumber = detail::Item(0x02, 0x01, 0x04, 0x01, 0x03, 0x00, 0x00);
inline constexpr Types::UniversalLabel editRate = detail::Item(0x02, 0x05, 0x30, 0x04, 0x05, 0x00, 0x00);
inline constexpr Types::UniversalLabel origin = detail::Item(0x02, 0x07, 0x02, 0x01, 0x03, 0x01, 0x03);
// Read in place of editRate when the track is an event track; the two labels differ at offset 11,
// 0x02 against 0x05.
inline constexpr Types::UniversalLabel eventEditRate = detail::Item(0x02, 0x05, 0x30, 0x04, 0x02, 0x00, 0x00);
// Components
inline constexpr Types::UniversalLabel dataDefinition = detail::Item(0x02, 0x04, 0x07, 0x01, 0x00, 0x00, 0x00);
// Decoded as a Length, while eventStartPosition is a position; the two types share a coding, so
// the label has to tell them apart.
inline constexpr Types::UniversalLabel duration = detail::Item(0x02, 0x07, 0x02, 0x02, 0x01, 0x01, 0x03);
inline constexpr Types::UniversalLabel structuralComponents = detail::Item(0x02, 0x06, 0x01, 0x01, 0x04, 0x06, 0x09);
inline constexpr Types::UniversalLabel eventStartPosition = detail::Item(0x02, 0x07, 0x02, 0x01, 0x03, 0x03, 0x03);
inline constexpr Types::UniversalLabel dmFramework = detail::Item(0x05, 0x06, 0x01, 0x01, 0x04, 0x02, 0x0c);
inline constexpr Types::UniversalLabel startTimecode = detail::Item(0x02, 0x07, 0x02, 0x01, 0x03, 0x01, 0x05);
inline constexpr Types::UniversalLabel roundedTimecodeBase = detail::Item(0x02, 0x04, 0x04, 0x01, 0x01, 0x02, 0x06);
// Descriptors
inline constexpr Types::UniversalLabel sampleRate = detail::Item(0x01, 0x04, 0x06, 0x01, 0x01, 0x00, 0x00);
inline constexpr Types::UniversalLabel containerDuration = detail::Item(0x01, 0x04, 0x06, 0x01, 0x02, 0x00, 0x00);
inline constexpr Types::UniversalLabel aspectRatio = detail::Item(0x01, 0x04, 0x01, 0x01, 0x01, 0x01, 0x00);
inline constexpr Types::UniversalLabel activeFormatDescriptor = detail::Item(0x05, 0x04, 0x01, 0x03, 0x02, 0x09, 0x00);
inline constexpr Types::UniversalLabel subDescriptorUIDs = detail::Item(0x04, 0x06, 0x01, 0x01, 0x04, 0x06, 0x0b);
} // namespace StructuralMetadataULs

namespace DataDefinitionULs {
namespace detail {
// This inner detail namespace hides the outer one, so StructKey and Item cannot be reached as
// detail:: from here. The arguments land at offsets 11 and 12, unlike in the helpers above, where
// a parameter's number is its offset.
constexpr Types::UniversalLabel DDef(std::uint8_t b13, std::uint8_t b14)
{
    return Types::UniversalLabel({0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x01, 0x03, 0x02, b13, b14, 0x00, 0x00, 0x00});
}
} // namespace detail
inline constexpr Types::UniversalLabel timecode = detail::DDef(0x01, 0x01);
// Shares offset 11 with timecode and differs at offset 12, 0x10 against 0x01, so both bytes must
// be compared to tell the definitions apart.
inline constexpr Types::UniversalLabel descriptiveMetadata = detail::DDef(0x01, 0x10);
inline constexpr Types::UniversalLabel picture = detail::DDef(0x02, 0x01);
inline constexpr Types::UniversalLabel sound = detail::DDef(0x02, 0x02);
inline constexpr Types::UniversalLabel data = detail::DDef(0x02, 0x03);
} // namespace DataDefinitionULs

} // namespace MXF::SDK::Metadata
