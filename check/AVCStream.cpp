/*
 * Splits one access unit at its start codes into NAL units, then walks them in order and records
 * which kinds occur and where. Parameter sets and slice headers are decoded through a bit reader
 * that strips emulation prevention bytes and remembers when it ran out of data. Since the syntax
 * has no field offsets, the sequence parser must read each field up to the last one it wants, even
 * those it discards. A sequence parameter set that ends early yields no facts at all, not partial
 * ones.
 */
#include "check/AVCStream.hpp"

#include <algorithm>

namespace mxfxmp::check {

namespace {

enum NalType : std::uint8_t {
    kSlice = 1,
    kIDR = 5,
    kSEI = 6,
    kSPS = 7,
    kPPS = 8,
    kDelimiter = 9,
    kFiller = 12,
};

// The payload of a NAL unit as bits, emulation prevention bytes (00 00 03) removed. Reading past
// the end gives zeros and marks the reader as exhausted: a truncated unit decodes to nothing
// rather than to stray memory.
class BitReader {
public:
    // Copies at most 512 payload bytes, as only headers are decoded and a slice may be very large.
    // The zero count restarts after a removed byte: 00 00 03 01 becomes 00 00 01.
    explicit BitReader(std::span<const std::uint8_t> nal)
    {
        bytes_.reserve(std::min<std::size_t>(nal.size(), 512));
        int zeros = 0;
        for (std::size_t i = 0; i < nal.size() && bytes_.size() < 512; ++i) {
            if (zeros >= 2 && nal[i] == 0x03) {
                zeros = 0;
                continue;
            }
            zeros = nal[i] == 0 ? zeros + 1 : 0;
            bytes_.push_back(nal[i]);
        }
    }

    // Takes bits from the highest of each byte down. Callers need not test every read: they can
    // check Exhausted() once at the end, before using the values.
    std::uint32_t Bits(unsigned n)
    {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i) {
            const std::size_t byte = position_ / 8;
            if (byte >= bytes_.size()) {
                exhausted_ = true;
                v <<= 1;
                continue;
            }
            v = (v << 1) | ((bytes_[byte] >> (7 - position_ % 8)) & 1u);
            ++position_;
        }
        return v;
    }
    bool Flag() { return Bits(1) != 0; }
    // Exp-Golomb codes of at most 32 bits of value.
    std::uint32_t UE()
    {
        // With n leading zeros the value is 2^n - 1 plus the next n bits; the loop has already
        // consumed the 1 between them. Bits 00101 give n = 2, so 3 + 1 = 4.
        unsigned zeros = 0;
        while (!exhausted_ && Bits(1) == 0 && zeros < 32)
            ++zeros;
        if (zeros >= 32)
            exhausted_ = true;
        return zeros == 0 ? 0 : ((1u << zeros) - 1 + Bits(zeros));
    }
    std::int32_t SE()
    {
        const std::uint32_t k = UE();
        // Odd codes are positive and even ones negative: 3 gives 2 and 4 gives -2.
        return (k & 1) ? static_cast<std::int32_t>((k + 1) / 2) : -static_cast<std::int32_t>(k / 2);
    }
    bool Exhausted() const { return exhausted_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool exhausted_ = false;
};

// Reads a scaling list only to move past it. Once `next` is 0 the stream holds no more deltas for
// this list, so reading on would eat the following fields: a first delta of -8 gives (8 - 8 + 256)
// % 256 = 0 and ends it after one code.
void SkipScalingList(BitReader& r, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size && !r.Exhausted(); ++j) {
        if (next != 0)
            next = (last + r.SE() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

std::optional<AVCSequenceFacts> ParseSequence(std::span<const std::uint8_t> nal)
{
    BitReader r(nal.subspan(1)); // past the NAL header
    AVCSequenceFacts s;
    s.profile = static_cast<std::uint8_t>(r.Bits(8));
    (void)r.Bits(8); // constraint flags
    s.level = static_cast<std::uint8_t>(r.Bits(8));
    (void)r.UE(); // seq_parameter_set_id
    static constexpr std::uint8_t kHighProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    // Only these profiles carry the chroma format, bit depth and scaling matrix fields. Reading
    // them for another profile, or leaving them out for one of these, would shift every later
    // field.
    if (std::find(std::begin(kHighProfiles), std::end(kHighProfiles), s.profile) != std::end(kHighProfiles)) {
        const std::uint32_t chroma = r.UE();
        if (chroma == 3)
            (void)r.Flag();
        (void)r.UE();
        (void)r.UE();
        (void)r.Flag();
        if (r.Flag()) // seq_scaling_matrix_present_flag
            for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i)
                if (r.Flag())
                    SkipScalingList(r, i < 6 ? 16 : 64);
    }
    (void)r.UE(); // log2_max_frame_num_minus4
    const std::uint32_t pocType = r.UE();
    if (pocType == 0) {
        (void)r.UE();
    } else if (pocType == 1) {
        (void)r.Flag();
        (void)r.SE();
        (void)r.SE();
        // The count comes from the stream, so the loop is also bounded by 256 and by the reader
        // running dry.
        const std::uint32_t cycle = r.UE();
        for (std::uint32_t i = 0; i < cycle && i < 256 && !r.Exhausted(); ++i)
            (void)r.SE();
    }
    (void)r.UE(); // max_num_ref_frames
    (void)r.Flag();
    (void)r.UE();
    (void)r.UE();
    if (!r.Flag()) // frame_mbs_only_flag
        (void)r.Flag();
    (void)r.Flag();
    if (r.Flag()) // frame_cropping_flag
        for (int i = 0; i < 4; ++i)
            (void)r.UE();
    s.vui = r.Flag();
    if (s.vui) {
        // The short circuit matters: the 8-bit ratio code is present only if the flag is set, and
        // the two 16-bit values follow only for code 255.
        if (r.Flag() && r.Bits(8) == 255) { // aspect ratio, extended SAR
            (void)r.Bits(16);
            (void)r.Bits(16);
        }
        if (r.Flag())
            (void)r.Flag();
        s.videoSignalType = r.Flag();
        if (s.videoSignalType) {
            (void)r.Bits(3);
            s.fullRange = r.Flag();
            s.colourDescription = r.Flag();
            if (s.colourDescription)
                (void)r.Bits(24);
        }
        if (r.Flag()) {
            (void)r.UE();
            (void)r.UE();
        }
        s.timingInfo = r.Flag();
        if (s.timingInfo) {
            (void)r.Bits(32);
            (void)r.Bits(32);
            s.fixedFrameRate = r.Flag();
        }
    }
    // Fields read after the data ran out are zeros that look like real values, so the whole result
    // is dropped.
    if (r.Exhausted())
        return std::nullopt;
    return s;
}

// slice_type of a slice NAL: I for 2 and 7 (and SI, 4 and 9).
bool IntraSlice(std::span<const std::uint8_t> nal)
{
    BitReader r(nal.subspan(1));
    (void)r.UE(); // first_mb_in_slice
    const std::uint32_t type = r.UE();
    return !r.Exhausted() && (type % 5 == 2 || type % 5 == 4);
}

} // namespace

AVCAccessUnitFacts ParseAccessUnit(std::span<const std::uint8_t> bytes, bool parseSequence)
{
    constexpr std::size_t kNoUnit = static_cast<std::size_t>(-1);
    AVCAccessUnitFacts au;
    // Start codes: 00 00 01 (a leading 00 belongs to the four-byte form).
    std::vector<std::pair<std::size_t, std::size_t>> units; // begin, end of each NAL unit
    // A unit ends where the next start code begins, so it is stored only when that one is found;
    // the last unit runs to the end of the bytes. For 00 00 00 01 67 the match is at index 1 and
    // the unit begins at 4.
    std::size_t begin = kNoUnit;
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1)
            continue;
        if (begin != kNoUnit) {
            std::size_t end = i;
            while (end > begin && bytes[end - 1] == 0) // trailing zeros and the four-byte form's first
                --end;
            units.emplace_back(begin, end);
        }
        begin = i + 3;
        i += 2;
    }
    if (begin != kNoUnit && begin < bytes.size())
        units.emplace_back(begin, bytes.size());
    bool sliceSeen = false, firstSlice = true;
    for (std::size_t n = 0; n < units.size(); ++n) {
        const auto [b, e] = units[n];
        // Two adjacent start codes leave an empty unit. Skipping it guarantees the header byte
        // that nal[0] and the parsers' subspan(1) rely on.
        if (b >= e)
            continue;
        const std::span<const std::uint8_t> nal = bytes.subspan(b, e - b);
        // The low five bits of the header hold the type: 0x67 gives 7, a sequence parameter set.
        const std::uint8_t type = nal[0] & 0x1f;
        au.nalTypes.push_back(type);
        switch (type) {
        case kDelimiter:
            au.delimiterFirst = au.nalTypes.size() == 1;
            break;
        case kSPS:
            au.sequenceParameters = true;
            if (parseSequence && !au.sequence)
                au.sequence = ParseSequence(nal);
            break;
        case kPPS: au.pictureParameters = true; break;
        case kFiller: au.padding = true; break;
        case kIDR:
        case kSlice:
            // Judged at the first slice only, so parameter sets that come after it do not count.
            if (!sliceSeen)
                au.parametersAfterDelimiter = au.delimiterFirst && au.sequenceParameters && au.pictureParameters;
            sliceSeen = true;
            au.slices = true;
            if (type == kIDR)
                au.idr = true;
            if (firstSlice)
                au.intra = type == kIDR || IntraSlice(nal);
            firstSlice = false;
            break;
        default: break;
        }
    }
    return au;
}

} // namespace mxfxmp::check
