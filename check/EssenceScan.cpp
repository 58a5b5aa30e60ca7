/*
 * Reads the body of an MXF file once and gathers the facts that the essence rules judge by,
 * without giving verdicts itself. ScanEssence steps through the partitions packet by packet and
 * sorts each by its key: index segments and ANC elements go to the parsers here, pictures to
 * ParseAccessUnit, and sound is counted and, on request, tested for zeros. The results build up in
 * one EssenceScanFacts. An SDK error during the walk ends it early, and the facts gathered so far
 * are returned with the error text.
 */
#include "check/EssenceScan.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/Reader.hpp"

#include <algorithm>

namespace mxfxmp::check {

namespace {

namespace SDK = MXF::SDK;

// An element larger than this is no frame of a delivery: it is counted, not read.
constexpr std::uint64_t kMaxElementBytes = std::uint64_t{64} << 20;

bool IsIndexSegment(const UniversalLabel& key)
{
    static constexpr UniversalLabel kIndex(
        {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00});
    return key == kIndex;
}

// A generic container essence element: 06.0e.2b.34.01.02.01.01.0d.01.03.01 + item type (0x15
// picture, 0x16 sound), count, element type, number; the last four bytes are the file package
// track number.
bool IsEssenceElement(const UniversalLabel& key)
{
    // Bytes 6 and 7 are not compared. Bytes 12 to 15 are left open too, since ScanEssence tells
    // picture, sound and ANC apart by them.
    return key.isSMPTE() && key[4] == 0x01 && key[5] == 0x02 && key[8] == 0x0d && key[9] == 0x01 && key[10] == 0x03 &&
           key[11] == 0x01;
}

std::uint32_t TrackNumberOf(const UniversalLabel& key)
{
    // Each byte is widened before its shift, so a high first byte cannot run into a sign bit.
    // Bytes 16, 01, 03, 02 in hexadecimal give 0x16010302.
    return std::uint32_t{key[12]} << 24 | std::uint32_t{key[13]} << 16 | std::uint32_t{key[14]} << 8 | key[15];
}

std::uint64_t BigEndian(std::span<const std::uint8_t> bytes)
{
    // The first byte ends up highest: 00 00 01 F4 gives 500. No bytes give 0, and more than eight
    // would push the first ones out.
    std::uint64_t v = 0;
    for (const std::uint8_t b : bytes)
        v = v << 8 | b;
    return v;
}

// Reads a local set, in which each item is a two-byte tag, a two-byte length and its value. An
// item of an unexpected length leaves its field at the default.
IndexSegmentFacts ParseIndexSegment(const std::vector<std::uint8_t>& value)
{
    IndexSegmentFacts s;
    for (std::size_t at = 0; at + 4 <= value.size();) {
        const std::uint16_t tag = static_cast<std::uint16_t>(value[at] << 8 | value[at + 1]);
        const std::size_t length = static_cast<std::size_t>(value[at + 2] << 8 | value[at + 3]);
        at += 4;
        // An item that claims more bytes than remain ends the parse, and the fields read before it
        // are kept. The subtraction cannot wrap, because the loop condition left room for the four
        // header bytes.
        if (length > value.size() - at)
            break;
        const std::span<const std::uint8_t> item(value.data() + at, length);
        switch (tag) {
        case 0x3f0c: if (length == 8) s.start = static_cast<std::int64_t>(BigEndian(item)); break;
        case 0x3f0d: if (length == 8) s.duration = static_cast<std::int64_t>(BigEndian(item)); break;
        case 0x3f05: if (length == 4) s.editUnitByteCount = static_cast<std::uint32_t>(BigEndian(item)); break;
        case 0x3f06: if (length == 4) s.indexSID = static_cast<std::uint32_t>(BigEndian(item)); break;
        case 0x3f07: if (length == 4) s.bodySID = static_cast<std::uint32_t>(BigEndian(item)); break;
        default: break;
        }
        // Unknown tags are stepped over by their length too, which keeps the next read on an item
        // boundary.
        at += length;
    }
    return s;
}

// An ST 436 ANC element (item type 17h, element type 02h): its packets' DID and SDID. 8-bit
// samples give them as the first two bytes; 10-bit ones pack three samples a big-endian word,
// the first in bits 29..20, the low 8 bits being the value.
bool IsAncElement(const UniversalLabel& key) { return key[12] == 0x17 && key[14] == 0x02; }

void CountAncPackets(const std::vector<std::uint8_t>& value, EssenceScanFacts& scan)
{
    if (value.size() < 2)
        return;
    // The element opens with a two-byte packet count. It is only an upper limit, as the loop also
    // stops when no full 14-byte packet header is left.
    std::size_t packets = static_cast<std::size_t>(BigEndian({value.data(), 2}));
    std::size_t at = 2;
    while (packets-- > 0 && value.size() - at >= 14) {
        const std::uint8_t coding = value[at + 3];
        const std::uint64_t count = BigEndian({value.data() + at + 6, 4});
        const std::uint64_t size = BigEndian({value.data() + at + 10, 4});
        at += 14;
        // Dividing the remaining bytes avoids an overflow in count times size: with 100 bytes left
        // and size 4, at most 25 items fit. Size 0 is ruled out before the division.
        if (size == 0 || count > (value.size() - at) / size)
            return;
        const std::span<const std::uint8_t> payload(value.data() + at, static_cast<std::size_t>(count * size));
        at += payload.size();
        if (coding >= 4 && coding <= 6 && payload.size() >= 2) {
            ++scan.ancPackets[{payload[0], payload[1]}];
        } else if (coding >= 7 && coding <= 9 && payload.size() >= 4) {
            const std::uint64_t word = BigEndian(payload.first(4));
            // The casts keep the low 8 bits of each 10-bit sample and drop the two above. The word
            // 0x16140400 holds 0x161 and 0x101 and is counted as 0x61 and 0x01.
            ++scan.ancPackets[{static_cast<std::uint8_t>(word >> 20), static_cast<std::uint8_t>(word >> 10)}];
        }
    }
}

} // namespace

// The caller chooses the costly work: avc has each picture parsed as an access unit, and silence
// lists the track numbers whose sound is read and tested. Errors from the partition walk or the
// size query are not caught here, since both run before the try block.
EssenceScanFacts ScanEssence(XMP_PLUGIN::MXFFileSession& session, bool avc, const std::set<std::uint32_t>& silence)
{
    EssenceScanFacts scan;
    const XMP_PLUGIN::PartitionWalk& walk = session.WalkPartitions();
    SDK::DataIO::DataSource& source = session.Source();
    SDK::KLV::Reader klv(source);
    const std::uint64_t fileEnd = source.size();
    try {
        for (std::size_t i = 0; i < walk.partitions.size(); ++i) {
            const SDK::MXFIO::Partition& p = *walk.partitions[i];
            const auto& pack = p.partitionPack();
            // A partition ends where the next one starts, and the last one at the end of the file.
            const std::uint64_t end = i + 1 < walk.partitions.size() ? walk.partitions[i + 1]->partitionAbsoluteOffset() : fileEnd;
            // Index table segments, then essence, after the header metadata.
            std::uint64_t at = p.metadataAbsoluteOffset() + pack.headerByteCount();
            // Index segments are accepted only within the index bytes the partition pack declares,
            // cut off at the partition's end.
            const std::uint64_t indexEnd = std::min(end, at + pack.indexByteCount());
            while (at < end) {
                // Positioning for each packet keeps the walk independent of where reading the
                // previous value left the source.
                source.seek(at);
                std::uint64_t counter = 0;
                const auto packet = klv.nextKLV(counter, 0);
                // A packet that runs past its partition ends this partition only, and the walk
                // goes on with the next.
                if (!packet || packet->endOffset() > end)
                    break;
                const UniversalLabel& key = packet->key();
                if (at < indexEnd && IsIndexSegment(key)) {
                    scan.index.push_back(ParseIndexSegment(packet->value()));
                } else if (pack.bodySID() != 0 && IsEssenceElement(key) && packet->length() <= kMaxElementBytes) {
                    if (key[12] == 0x15) {
                        PictureFrameFacts frame;
                        frame.bytes = packet->length();
                        if (avc) {
                            // The second argument is true only until a sequence parameter set has
                            // been kept. The first one found stands for the whole file.
                            const AVCAccessUnitFacts au = ParseAccessUnit(packet->value(), !scan.sequence);
                            frame.avc = au.slices;
                            frame.parametersAfterDelimiter = au.parametersAfterDelimiter;
                            frame.parameterSets = au.sequenceParameters && au.pictureParameters;
                            frame.gopStart = au.idr || au.intra;
                            frame.padding = au.padding;
                            if (au.sequence && !scan.sequence)
                                scan.sequence = au.sequence;
                        }
                        // A picture is recorded even when it is not parsed, so the frame count and
                        // sizes hold for other codecs as well.
                        scan.pictures.push_back(frame);
                    } else if (IsAncElement(key)) {
                        ++scan.ancElements;
                        CountAncPackets(packet->value(), scan);
                    } else if (key[12] == 0x16) {
                        const std::uint32_t track = TrackNumberOf(key);
                        ++scan.soundElements[track];
                        if (!silence.count(track)) {
                            // The position must move on before continue, or the loop would read
                            // this same packet forever.
                            at = packet->endOffset();
                            continue;
                        }
                        const auto& value = packet->value();
                        const bool silent = std::all_of(value.begin(), value.end(), [](std::uint8_t b) { return b == 0; });
                        // The first element of a track sets its flag, and later ones can only
                        // clear it, so a single non-zero byte anywhere makes the track not silent.
                        auto [it, fresh] = scan.soundSilent.emplace(track, silent);
                        if (!fresh)
                            it->second = it->second && silent;
                    }
                }
                at = packet->endOffset();
            }
        }
    } catch (const SDK::Exceptions::BaseException& e) {
        scan.error = e.what();
    }
    return scan;
}

} // namespace mxfxmp::check
