/*
 * Finds where header metadata stops by stepping from one KLV packet to the next, so a region's
 * real length is known before its sets are decoded. MeasureHeaderMetadata keeps two results in
 * step: the end of the last packet that is not fill, and the fill that starts exactly there. Any
 * later set or dark packet clears the fill result again. ForeignPacket names the packets that make
 * the walk give up, and At words the file offset in the error texts.
 */
#include "sdk/mxf/Metadata/HeaderMetadataExtent.hpp"

#include "sdk/mxf/Exceptions/DecodeException.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "sdk/mxf/Metadata/Primer.hpp"
#include "sdk/mxf/Packs/PartitionPack.hpp"
#include "sdk/mxf/Packs/RandomIndexPack.hpp"
#include "sdk/mxf/Utils/Fill.hpp"

#include <string>

namespace MXF::SDK::Metadata {

namespace {

using Exceptions::DecodeException;

const Types::UniversalLabel kIndexTableSegmentKey{"06.0e.2b.34.02.53.01.01.0d.01.02.01.01.10.01.00"};

// What a packet found among header metadata is, when it is something header metadata never holds.
const char* ForeignPacket(const Types::UniversalLabel& key)
{
    if (Packs::IsPartitionPackKey(key)) return "a partition pack";
    if (Packs::IsRandomIndexPackKey(key)) return "the random index pack";
    if (key == kIndexTableSegmentKey) return "an index table segment";
    // Items of the MXF generic container: essence elements and system items.
    if (key[8] == 0x0d && key[9] == 0x01 && key[10] == 0x03 && key[11] == 0x01) return "essence";
    return nullptr;
}

std::string At(std::uint64_t offset) { return " at offset " + std::to_string(offset); }

} // namespace

HeaderMetadataExtent MeasureHeaderMetadata(DataIO::DataSource& source, std::uint64_t offset, std::uint64_t length)
{
    HeaderMetadataExtent extent;
    // Compared by subtraction, because offset + length could wrap for a huge length; after this
    // check the sum below cannot.
    if (offset > source.size() || length > source.size() - offset)
        throw DecodeException("header metadata of " + std::to_string(length) + " bytes" + At(offset) +
                                  " runs past the end of the file",
                              offset);
    const std::uint64_t end = offset + length;
    KLV::Reader reader(source);
    std::uint64_t at = offset;
    // End of the last packet that is not fill. A length of 0 skips the loop and gives an all-zero
    // extent, with no primer pack asked for.
    std::uint64_t metadataEnd = offset;
    bool first = true;
    while (at < end) {
        // The smallest packet is a 16-byte key and one length byte, 17 in all.
        if (end - at < 17)
            throw DecodeException("header metadata ends" + At(at) + " with " + std::to_string(end - at) +
                                      " bytes that hold no KLV packet",
                                  at);
        // Seeking to each packet's start is what steps over the previous value without reading it.
        source.seek(at);
        std::uint64_t counter = 0;
        Templates::auto_ptr<KLV::Packet> packet;
        try {
            packet = reader.nextKLV(counter, 0);
        } catch (const Exceptions::BaseException& e) {
            // Thrown anew so that the error carries the file offset of this packet.
            throw DecodeException(e.message(), at);
        }
        if (!packet) break;
        const auto& key = packet->key();
        if (first && !IsPrimerPackKey(key))
            throw DecodeException("header metadata does not start with a primer pack" + At(at) + " (found " +
                                      key.toString() + ")",
                                  at);
        if (const char* foreign = ForeignPacket(key))
            throw DecodeException(std::string("the header metadata region holds ") + foreign + At(at), at);
        const bool fill = Utils::IsFillKey(key);
        if (fill) {
            // Only the first fill after the last set counts. With metadata ending at 1000 and
            // fills of 200 and 300 bytes behind it, the fill at 1000 is recorded as 200; the one
            // at 1200 fails both tests.
            if (extent.fillLength == 0 && metadataEnd == at) {
                extent.fillLength = packet->klvLength();
                extent.fillBerWidth = packet->berLength();
                extent.fillInsideRegion = packet->endOffset() <= end;
            }
        } else {
            // Fill may cross the region's end, but a set cut short could not be decoded.
            if (packet->endOffset() > end)
                throw DecodeException("KLV " + key.toString() + At(at) + " of " + std::to_string(packet->length()) +
                                          " bytes runs past the end of the header metadata",
                                      at);
            metadataEnd = packet->endOffset();
            // Fill before this packet was between sets, not after the last one.
            extent.fillLength = 0;
            extent.fillBerWidth = 0;
            extent.fillInsideRegion = false;
        }
        first = false;
        // Fill that crosses the end puts this past it, which ends the loop.
        at = packet->endOffset();
    }
    extent.metadataLength = metadataEnd - offset;
    return extent;
}

} // namespace MXF::SDK::Metadata
