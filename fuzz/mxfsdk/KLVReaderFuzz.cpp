// KLV reader over arbitrary bytes: every packet is either read within the data or refused.

#include "sdk/mxf/DataIO/Memory/MemoryDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/Reader.hpp"

#include <cstdint>
#include <cstdlib>

// Walks the input packet by packet until nextKLV yields nothing or throws; a BaseException is an
// accepted end of the walk, while offsets or lengths that disagree abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace MXF::SDK;
    DataIO::Memory::MemoryDataSource source(std::span<const std::uint8_t>(data, size));
    KLV::Reader reader(source);
    std::uint64_t counter = 0;
    try {
        while (auto packet = reader.nextKLV(counter, 64)) {
            // An end equal to size passes: in 20 bytes, a value at 17 of length 3 ends at 20.
            if (packet->endOffset() > size || packet->valueOffset() + packet->length() != packet->endOffset())
                std::abort();
            if (packet->value().size() != packet->length())
                std::abort();
            reader.skipValue(*packet);
        }
    } catch (const Exceptions::BaseException&) {
    }
    return 0;
}
