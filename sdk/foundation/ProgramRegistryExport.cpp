// The host program's side of the registry link.

#include "sdk/foundation/ProgramRegistryExport.hpp"

#include <algorithm>
#include <string>

#include "sdk/foundation/DirectoryRegistry.hpp"

extern "C" int TarnFindDirectory(const char16_t* name, std::size_t nameLength, char16_t* path,
                                 std::size_t capacity, std::size_t* pathLength)
{
    if (name == nullptr || pathLength == nullptr)
        return 0;
    try {
        const std::u16string found =
            Tarn::DirectoryRegistry::FindLocalDirectory(std::u16string_view(name, nameLength));
        *pathLength = found.size();
        if (path == nullptr || capacity < found.size())
            return -1;
        std::copy(found.begin(), found.end(), path);
        return 1;
    } catch (...) {
        // Nothing registered, or no memory: either way no directory to give.
        return 0;
    }
}
