/*
 * Builds fill items and works out the padding that an aligned size needs. The bytes are complete
 * before writeFillKLV touches the sink.
 */
#include "sdk/mxf/Utils/Fill.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"

#include <string>

namespace MXF::SDK::Utils {

Types::UniversalLabel FillKey()
{
    return Types::UniversalLabel(
        {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02, 0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00});
}

bool IsFillKey(const Types::UniversalLabel& key) { return key == FillKey(); }

std::vector<std::uint8_t> FillKLVBytes(std::uint64_t wholeLength, std::uint8_t berWidth)
{
    if (wholeLength == 0)
        return {};
    if (wholeLength < 17)
        throw Exceptions::BaseException("no fill item can take " + std::to_string(wholeLength) +
                                        " bytes: the smallest is 17");
    std::uint8_t width = berWidth < 1 ? 1 : (berWidth > 9 ? 9 : berWidth);
    // Keeps the subtraction below from wrapping: 18 bytes with a 4-byte field asked for leave 2
    // for the field and none for the value.
    if (wholeLength < 16u + width)
        width = static_cast<std::uint8_t>(wholeLength - 16);
    // A whole length of 145 at width 1 leaves a value of 128, one more than a single BER byte can
    // state; at width 2 the value is 127 and fits.
    while (!KLV::FitsBerWidth(wholeLength - 16 - width, width))
        ++width; // a wider field shortens the value, so this ends by width 9
    if (wholeLength > (std::uint64_t{1} << 31))
        throw Exceptions::BaseException("fill item of " + std::to_string(wholeLength) + " bytes is too large");
    const Types::UniversalLabel key = FillKey();
    std::vector<std::uint8_t> out(key.bytes().begin(), key.bytes().end());
    KLV::AppendBerLength(out, wholeLength - 16 - width, width);
    out.resize(static_cast<std::size_t>(wholeLength), 0);
    return out;
}

void writeFillKLV(DataIO::DataSink& sink, std::uint64_t wholeLength, std::uint8_t berWidth)
{
    sink.write(FillKLVBytes(wholeLength, berWidth));
}

std::uint64_t alignBytes(std::uint32_t kagSize, std::uint64_t size, std::uint64_t overhead)
{
    if (kagSize <= 1)
        return 0;
    // The outer remainder turns a full KAG into 0 when size is already aligned. With a KAG of 512,
    // size 1020 and overhead 20, the gap of 4 is too small and grows to 516, ending at 1536.
    std::uint64_t growth = (kagSize - size % kagSize) % kagSize;
    while (growth != 0 && growth < overhead)
        growth += kagSize;
    return growth;
}

} // namespace MXF::SDK::Utils
