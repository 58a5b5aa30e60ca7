#pragma once
// Atomic reference counting: counted handles may be copied and released on any thread.

#include <atomic>
#include <cstdint>

namespace MXF::SDK::Platform::Synchronization {

// Returns the value after the increment.
inline std::int32_t AtomicIncrement(std::int32_t* counter)
{
    return std::atomic_ref<std::int32_t>(*counter).fetch_add(1, std::memory_order_relaxed) + 1;
}

// Returns the value after the decrement; acquire-release so the last owner sees every write.
inline std::int32_t AtomicDecrement(std::int32_t* counter)
{
    return std::atomic_ref<std::int32_t>(*counter).fetch_sub(1, std::memory_order_acq_rel) - 1;
}

inline std::int32_t AtomicLoad(const std::int32_t* counter)
{
    return std::atomic_ref<std::int32_t>(*const_cast<std::int32_t*>(counter)).load(std::memory_order_acquire);
}

} // namespace MXF::SDK::Platform::Synchronization
