/*
 * Reads and writes the pack that lists partition offsets. Parse takes only the value, so the
 * caller tests the key first with IsRandomIndexPackKey; it then checks the trailing length before
 * it collects entries in stored order. That length counts key, length field and value, which is
 * why the width of the length field matters in both directions.
 */
#include "sdk/mxf/Packs/RandomIndexPack.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/Utils/ByteOrder.hpp"

#include <string>

namespace MXF::SDK::Packs {

using Exceptions::BaseException;

Types::UniversalLabel RandomIndexPackKey()
{
    return Types::UniversalLabel(
        {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x00});
}

bool IsRandomIndexPackKey(const Types::UniversalLabel& key)
{
    // Early drafts wrote byte 14 as 0x00; such packs are still read.
    auto legacy = Types::UniversalLabel(
        {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x11, 0x00, 0x00});
    // A pack read with the older key is written back with the current one, since the object does
    // not keep its key.
    return key == RandomIndexPackKey() || key == legacy;
}

RandomIndexPack RandomIndexPack::Parse(std::span<const std::uint8_t> v, std::uint8_t berLength)
{
    // The test for 4 comes first so that the unsigned subtraction cannot wrap. A value of 4 bytes
    // is a valid pack without entries.
    if (v.size() < 4 || (v.size() - 4) % 12 != 0)
        throw BaseException("random index pack of " + std::to_string(v.size()) + " bytes is not n x 12 + 4");
    // With two entries the value has 28 bytes; behind a 4-byte length field the stored length must
    // be 16 + 4 + 28 = 48.
    const std::uint64_t whole = 16 + berLength + v.size();
    if (Utils::LoadBE32(v.data() + v.size() - 4) != whole)
        throw BaseException("random index pack length field " +
                            std::to_string(Utils::LoadBE32(v.data() + v.size() - 4)) +
                            " does not match its size " + std::to_string(whole));
    RandomIndexPack rip;
    rip.berLength_ = berLength;
    // The bound leaves out the trailing length: for 28 bytes the loop runs at 0 and 12 and stops
    // at 24.
    for (std::size_t at = 0; at + 4 < v.size(); at += 12)
        rip.add(Utils::LoadBE32(v.data() + at), Utils::LoadBE64(v.data() + at + 4));
    return rip;
}

std::vector<std::uint8_t> RandomIndexPack::serialize() const
{
    const std::uint64_t valueSize = 12 * entries_.size() + 4;
    const std::uint8_t width = KLV::FitsBerWidth(valueSize, berLength_) ? berLength_ : 4;
    const std::uint64_t whole = 16 + width + valueSize;
    // The trailing length is a 32-bit field, so this check keeps the cast below from truncating.
    if (whole > UINT32_MAX)
        throw BaseException("random index pack too large");
    const Types::UniversalLabel key = RandomIndexPackKey();
    std::vector<std::uint8_t> out(key.bytes().begin(), key.bytes().end());
    KLV::AppendBerLength(out, valueSize, width);
    for (const Entry& e : entries_) {
        Utils::AppendBE32(out, e.bodySID);
        Utils::AppendBE64(out, e.byteOffset);
    }
    Utils::AppendBE32(out, static_cast<std::uint32_t>(whole));
    return out;
}

std::uint64_t RandomIndexPack::serializedSize() const
{
    // Repeats the arithmetic of serialize without building the pack, so both must change together.
    const std::uint64_t valueSize = 12 * entries_.size() + 4;
    const std::uint8_t width = KLV::FitsBerWidth(valueSize, berLength_) ? berLength_ : 4;
    return 16 + width + valueSize;
}

void RandomIndexPack::serialize(DataIO::DataSink& sink) const { sink.write(serialize()); }

} // namespace MXF::SDK::Packs
