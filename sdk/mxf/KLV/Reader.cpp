/*
 * Parses a packet's key and length, checks them against the data left, and returns a packet that
 * can fetch its value later. The packet keeps a pointer to the source, which must outlive any
 * later load.
 */
#include "sdk/mxf/KLV/Reader.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"

#include <string>

namespace MXF::SDK::KLV {

Templates::auto_ptr<Packet> Reader::nextKLV(std::uint64_t& counter, std::uint64_t prefetchLimit)
{
    if (source_.endOfStream())
        return nullptr;
    const std::uint64_t at = source_.absoluteOffset();
    std::uint8_t key[16];
    if (source_.read(key, 16) != 16)
        throw Exceptions::BaseException("KLV truncated in its key at offset " + std::to_string(at));
    const Types::UniversalLabel ul(key);
    if (!ul.isSMPTE())
        throw Exceptions::BaseException("no SMPTE key at offset " + std::to_string(at) + " (found " +
                                        ul.toString() + ")");
    const BerLength ber = ReadBerLength(source_);
    // Checked before the packet exists, so its endOffset does not lie past the data and skipValue
    // has a valid target.
    if (ber.value > source_.remaining())
        throw Exceptions::BaseException("KLV " + ul.toString() + " at offset " + std::to_string(at) +
                                        " claims " + std::to_string(ber.value) + " bytes but only " +
                                        std::to_string(source_.remaining()) + " remain");
    auto packet = std::make_unique<Packet>(&source_, ul, at, ber.width, ber.value);
    // Loading restores the source's position, so it ends at the first value byte either way. A
    // limit of 0 still loads empty values.
    if (ber.value <= prefetchLimit)
        packet->loadValue();
    ++counter;
    return packet;
}

} // namespace MXF::SDK::KLV
