#pragma once
// Reads KLV packets one after another from a source: key and length at once, value on demand.

#include "sdk/mxf/DataIO/DataSource.hpp"
#include "sdk/mxf/KLV/Packet.hpp"
#include "sdk/mxf/Templates/auto_ptr.hpp"

#include <cstdint>

namespace MXF::SDK::KLV {

class Reader {
public:
    explicit Reader(DataIO::DataSource& source) : source_(source) {}

    // The packet at the source's current offset, or null at the end of the data. The source is
    // left at the first value byte. counter is increased by one per packet; values of at most
    // prefetchLimit bytes are read at once, larger ones only when asked for. A key that is not an
    // SMPTE label, a malformed length, or a value running past the end throws BaseException.
    Templates::auto_ptr<Packet> nextKLV(std::uint64_t& counter, std::uint64_t prefetchLimit = 16384);
    Templates::auto_ptr<Packet> nextKLV()
    {
        std::uint64_t counter = 0;
        return nextKLV(counter);
    }

    // Moves the source just past the packet's value.
    void skipValue(const Packet& packet) { source_.seek(packet.endOffset()); }

    DataIO::DataSource& source() { return source_; }

private:
    DataIO::DataSource& source_;
};

} // namespace MXF::SDK::KLV
