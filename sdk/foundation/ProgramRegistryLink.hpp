#pragma once
// The directory registry belongs to the host program. A plug-in carries its own copy of this
// library, so a lookup in a plug-in must reach the host's copy: the host program exports
// kProgramFindDirectorySymbol, and every copy asks the program through it when it is there.

#include <cstddef>
#include <cstdint>

namespace Tarn {

inline constexpr const char* kProgramFindDirectorySymbol = "TarnFindDirectory";

// The exported function: writes the directory registered under the name (UTF-16, not
// terminated) into `path` when it fits in `capacity` units, and its length into `pathLength`.
// Answers 1 when found and copied, 0 when nothing is registered, -1 when `capacity` is too small
// (`pathLength` then says how much is needed).
extern "C" {
using ProgramFindDirectoryProc = int (*)(const char16_t* name, std::size_t nameLength,
                                         char16_t* path, std::size_t capacity,
                                         std::size_t* pathLength);
}

// The host program's function, or null when the program exports none.
ProgramFindDirectoryProc ProgramFindDirectory() noexcept;

} // namespace Tarn
