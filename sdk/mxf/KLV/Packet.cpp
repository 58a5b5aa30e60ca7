/*
 * Loads a packet's value on first use and keeps it, so later calls return the same vector without
 * touching the source. The size checks come before the allocation, which keeps a false length from
 * reserving memory.
 */
#include "sdk/mxf/KLV/Packet.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <string>

namespace MXF::SDK::KLV {

// Values beyond this are never held in memory: header metadata is far smaller, and essence is
// never read through a packet.
static constexpr std::uint64_t kMaxValueInMemory = std::uint64_t{1} << 30;

const std::vector<std::uint8_t>& Packet::value() const
{
    if (loaded_)
        return value_;
    if (!source_)
        throw Exceptions::BaseException("KLV value has no source");
    if (length_ > kMaxValueInMemory)
        throw Exceptions::BaseException("KLV value of " + std::to_string(length_) + " bytes at offset " +
                                        std::to_string(offset_) + " is too large to load");
    // Checks the start first and then compares by subtraction, so a huge length cannot wrap a sum.
    if (valueOffset() > source_->size() || length_ > source_->size() - valueOffset())
        throw Exceptions::BaseException("KLV value at offset " + std::to_string(offset_) +
                                        " runs past the end of the data");
    const std::uint64_t keep = source_->absoluteOffset();
    // Filled locally first: if the read throws, the packet stays unloaded and a later call tries
    // again.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length_));
    source_->seek(valueOffset());
    source_->readExact(bytes);
    source_->seek(keep);
    value_ = std::move(bytes);
    loaded_ = true;
    return value_;
}

} // namespace MXF::SDK::KLV
