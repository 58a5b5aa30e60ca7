#pragma once
// Raw allocation used for reference counts: allocated and freed by the same module.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace MXF::SDK::Platform {

struct malloc_alloc {
    static void* allocate(std::size_t size)
    {
        void* p = std::malloc(size == 0 ? 1 : size);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    static void deallocate(void* p) noexcept { std::free(p); }
};

} // namespace MXF::SDK::Platform
