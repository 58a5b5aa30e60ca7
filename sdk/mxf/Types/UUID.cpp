/*
 * Makes random version 4 UUIDs from one engine that all callers in the process share.
 */
#include "sdk/mxf/Types/UUID.hpp"

#include <mutex>
#include <random>

namespace MXF::SDK::Types {

UUID UUID::Generate()
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::array<std::uint8_t, kSize> b{};
    {
        // The engine's state changes with each draw, so both draws happen under the lock.
        std::lock_guard<std::mutex> lock(mutex);
        const std::uint64_t a = engine();
        const std::uint64_t c = engine();
        for (int i = 0; i < 8; ++i) {
            b[i] = static_cast<std::uint8_t>(a >> (8 * i));
            b[8 + i] = static_cast<std::uint8_t>(c >> (8 * i));
        }
    }
    // The top four bits become 4: 0xab turns into 0x4b.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80); // RFC 4122 variant
    return UUID(b);
}

} // namespace MXF::SDK::Types
