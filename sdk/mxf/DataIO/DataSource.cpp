/*
 * Builds checked skipping and all-or-nothing reading on the virtual calls of a source, turning a
 * shortfall into a BaseException.
 */
#include "sdk/mxf/DataIO/DataSource.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <string>

namespace MXF::SDK::DataIO {

void DataSource::skip(std::uint64_t count)
{
    // Comparing with what remains avoids adding first, where a huge count could wrap around.
    if (count > remaining())
        throw Exceptions::BaseException("skip of " + std::to_string(count) + " bytes at offset " +
                                        std::to_string(absoluteOffset()) + " runs past the end of the data (" +
                                        std::to_string(size()) + " bytes)");
    seek(absoluteOffset() + count);
}

void DataSource::readExact(std::span<std::uint8_t> buffer)
{
    // Taken before the read, which advances the offset even when it comes up short.
    const std::uint64_t at = absoluteOffset();
    if (read(buffer.data(), buffer.size()) != buffer.size())
        throw Exceptions::BaseException("unexpected end of data: " + std::to_string(buffer.size()) +
                                        " bytes wanted at offset " + std::to_string(at) + " of " +
                                        std::to_string(size()));
}

} // namespace MXF::SDK::DataIO
