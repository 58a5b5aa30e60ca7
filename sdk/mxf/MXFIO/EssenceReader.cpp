/*
 * Computes how long a material package plays from its timeline tracks. For each one duration()
 * takes the length in edit units from TrackDuration, turns it into seconds as a fraction, and
 * keeps two maxima, one over all usable tracks and one over picture and sound alone. The
 * constructor's flag decides which is preferred.
 */
#include "sdk/mxf/MXFIO/EssenceReader.hpp"

#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"

#include <optional>

namespace MXF::SDK::MXFIO {

using Metadata::Structural::GenericTrack;
using Rational64 = Templates::Rational<std::int64_t>;

EssenceReader::EssenceReader(Reader& reader, const Metadata::Structural::Preface& preface,
                             const Metadata::Structural::MaterialPackage& package, bool readEssence,
                             bool essenceTracksOnly, ContentStorageProfileHandle profile)
    : reader_(&reader), preface_(preface), package_(package), essenceTracksOnly_(essenceTracksOnly),
      profile_(std::move(profile))
{
    (void)readEssence;
}

namespace {

std::optional<std::int64_t> TrackDuration(const GenericTrack& track)
{
    const auto segment = track.segment();
    if (!segment)
        return std::nullopt;
    if (auto d = segment.duration())
        return d;
    // A sequence without its own duration lasts as long as its components together.
    const auto sequence = track.sequence();
    if (!sequence)
        return std::nullopt;
    // One component of unknown or negative length makes the whole sum unknown, as does a sum
    // beyond 64 bits, since a partial sum would pass for a real duration. A sequence with no
    // components yields 0.
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i) {
        const auto component = sequence.structuralComponent(i);
        const auto d = component ? component.duration() : std::nullopt;
        if (!d || *d < 0)
            return std::nullopt;
        if (__builtin_add_overflow(sum, *d, &sum))
            return std::nullopt;
    }
    return sum;
}

bool IsEssenceTrack(const GenericTrack& track)
{
    const auto segment = track.segment();
    const auto ddef = segment ? segment.dataDefinition() : std::nullopt;
    return ddef && (*ddef == Metadata::DataDefinitionULs::picture || *ddef == Metadata::DataDefinitionULs::sound);
}

} // namespace

Rational64 EssenceReader::duration() const
{
    std::optional<Rational64> longest;
    std::optional<Rational64> longestEssence;
    if (!package_)
        return Rational64();
    for (const GenericTrack& track : Metadata::Structural::getAllTimelineTracks(package_)) {
        const auto rate = track.editRate();
        const auto units = TrackDuration(track);
        // The rate's numerator becomes a denominator below, so zero must not get through, and the
        // comparison further down relies on positive denominators.
        if (!rate || !units || rate->numerator <= 0 || rate->denominator <= 0 || *units < 0)
            continue;
        // Units times the inverted rate: 300 units at 30000/1001 last 300 * 1001 / 30000 = 10.01
        // seconds.
        const Rational64 seconds = Rational64(*units, 1) * Rational64(rate->denominator, rate->numerator);
        auto longer = [&seconds](std::optional<Rational64>& best) {
            // Durations read from a file may come close to 2^63: compare the cross products in 128 bits.
            using Wide = __int128;
            // Cross-multiplying avoids rounding: 1001/100 beats 10/1 because 1001 * 1 exceeds 10 *
            // 100. On a tie the earlier track stays.
            if (!best || Wide{seconds.numerator()} * best->denominator() > Wide{best->numerator()} * seconds.denominator())
                best = seconds;
        };
        longer(longest);
        if (IsEssenceTrack(track))
            longer(longestEssence);
    }
    // Falls back to the longest of all usable tracks when no picture or sound track could be
    // timed.
    if (essenceTracksOnly_ && longestEssence)
        return *longestEssence;
    return longest.value_or(Rational64());
}

} // namespace MXF::SDK::MXFIO
