/*
 * Gathers the text of one generic stream by walking the KLV items of each partition that carries
 * the stream ID, in file order, and joining the values of its data elements. The session form
 * hands its partitions and source to the general form, which sorts them, works out where each
 * one's content ends and has a helper read that range. One string grows across the partitions and
 * becomes the result only after the last one succeeds, so a problem comes back without partial
 * text.
 */
#include "mxfaccess/GenericStreamText.hpp"

#include "mxfaccess/MXFFileSession.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/Packs/PartitionPack.hpp"
#include "sdk/mxf/Utils/Fill.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace XMP_PLUGIN {

namespace {

namespace SDK = MXF::SDK;

// 06.0e.2b.34.01.01.01.vv.0d.01.05.09.01.ww.xx.yy: a generic stream data element, whatever its
// register version and the wrapping and byte-order flags of its last bytes.
bool IsStreamDataElement(const std::array<std::uint8_t, 16>& key)
{
    static constexpr std::uint8_t kHead[7] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01};
    static constexpr std::uint8_t kMiddle[5] = {0x0d, 0x01, 0x05, 0x09, 0x01};
    return std::equal(std::begin(kHead), std::end(kHead), key.begin()) &&
           std::equal(std::begin(kMiddle), std::end(kMiddle), key.begin() + 8);
}

// 06.0e.2b.34.02.05.01.vv.0d.01.02.01.01.*: a partition pack or the random index pack, where a
// partition's content ends.
bool EndsPartition(const std::array<std::uint8_t, 16>& key)
{
    static constexpr std::uint8_t kHead[7] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01};
    static constexpr std::uint8_t kMiddle[5] = {0x0d, 0x01, 0x02, 0x01, 0x01};
    // Comparing from byte 8 leaves byte 7, the version, free; bytes 13 to 15 are not compared
    // either.
    return std::equal(std::begin(kHead), std::end(kHead), key.begin()) &&
           std::equal(std::begin(kMiddle), std::end(kMiddle), key.begin() + 8);
}

std::string At(std::uint64_t offset)
{
    return " at offset " + std::to_string(offset);
}

// Appends the data elements of one partition's content [begin, end) to `text`; a problem
// otherwise.
std::string ReadPartitionContent(SDK::DataIO::DataSource& source, std::uint64_t begin, std::uint64_t end,
                                 std::size_t limit, std::string& text)
{
    std::uint64_t at = begin;
    while (at < end) {
        // The smallest item is a 16-byte key and one length byte, so with 16 bytes left there is
        // no room for a length.
        if (end - at < 17) return "the generic stream ends inside a KLV" + At(at);
        std::array<std::uint8_t, 16> key{};
        source.seek(at);
        source.readExact(key);
        // Tested before the length is read, so a random index pack after the last partition ends
        // the walk and is not reported as a foreign item.
        if (EndsPartition(key)) break;
        SDK::KLV::BerLength length;
        try {
            // Only the SDK's exception becomes a problem text; a failed read of the file is
            // another type and passes through to the caller.
            length = SDK::KLV::ReadBerLength(source);
        } catch (const SDK::Exceptions::BaseException&) {
            return "a KLV of the generic stream has no usable length" + At(at);
        }
        const std::uint64_t value = at + 16 + length.width;
        // Subtracting after the first test avoids both wrap-around and overflow from a huge
        // length. With end 1000 and value 990, a length of 10 passes and 11 is refused.
        if (value > end || length.value > end - value)
            return "a KLV of the generic stream runs past its partition" + At(at);
        if (IsStreamDataElement(key)) {
            // The text never exceeds the limit, so the subtraction cannot wrap. Earlier partitions
            // count too, and the test precedes the resize so that a bad length allocates nothing.
            if (length.value > limit - text.size())
                return "the text is larger than " + std::to_string(limit) + " bytes, which is not read";
            const std::size_t old = text.size();
            text.resize(old + static_cast<std::size_t>(length.value));
            source.readExact(std::span(reinterpret_cast<std::uint8_t*>(text.data()) + old,
                                       static_cast<std::size_t>(length.value)));
        } else if (!SDK::Utils::IsFillKey(SDK::Types::UniversalLabel(key))) {
            // Something other than text in the stream: what it holds is not known to be the text.
            return "the generic stream holds a KLV that is not a data element" + At(at);
        }
        // Fill is stepped over without reading its value; the seek at the top of the loop moves
        // the source there.
        at = value + length.value;
    }
    return {};
}

} // namespace

StreamText ReadGenericStreamText(SDK::DataIO::DataSource& source, std::span<SDK::MXFIO::Partition* const> partitions,
                                 std::uint32_t streamID, std::size_t limit)
{
    std::vector<const SDK::MXFIO::Partition*> sorted(partitions.begin(), partitions.end());
    // Nulls must go before the sort, whose comparison dereferences its arguments.
    std::erase(sorted, nullptr);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        return a->partitionAbsoluteOffset() < b->partitionAbsoluteOffset();
    });
    StreamText result;
    std::string text;
    bool found = false;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const SDK::MXFIO::Partition& partition = *sorted[i];
        const SDK::Packs::PartitionPack& pack = partition.partitionPack();
        if (!pack.isGenericStream() || pack.bodySID() != streamID) continue;
        found = true;
        // The next partition of any kind bounds this one, which is why the list is filtered inside
        // the loop and not before it.
        const std::uint64_t end = i + 1 < sorted.size() ? sorted[i + 1]->partitionAbsoluteOffset() : source.size();
        const std::uint64_t begin = partition.packEndOffset();
        // Without this test the walk would not run at all, and the partition would pass as an
        // empty one.
        if (begin > end) {
            result.problem = "the generic stream partition" + At(partition.partitionAbsoluteOffset()) + " overlaps the next one";
            return result;
        }
        result.problem = ReadPartitionContent(source, begin, end, limit, text);
        if (!result.problem.empty()) return result;
    }
    // A stream whose partitions hold no data elements is a success with empty text; only a missing
    // one is a problem.
    if (!found) {
        result.problem = "the file has no generic stream partition of stream " + std::to_string(streamID);
        return result;
    }
    result.bytes = std::move(text);
    return result;
}

StreamText ReadGenericStreamText(MXFFileSession& session, std::uint32_t streamID, std::size_t limit)
{
    std::vector<SDK::MXFIO::Partition*> partitions;
    for (const auto& [offset, partition] : session.Partitions()) partitions.push_back(partition);
    return ReadGenericStreamText(session.Source(), partitions, streamID, limit);
}

StreamTextReader GenericStreamsOf(MXFFileSession& session)
{
    // The session is captured by reference, so it must outlive the returned reader.
    return [&session](std::uint32_t streamID) { return ReadGenericStreamText(session, streamID); };
}

} // namespace XMP_PLUGIN
