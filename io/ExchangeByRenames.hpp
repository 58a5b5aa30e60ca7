#pragma once
// Swapping two names with three renames through a temporary name, for file systems that cannot
// exchange them in one step. Built on Host_IO::MakeTempName and Host_IO::Rename only, so every
// back-end can use it.

#include <string_view>

namespace Host_IO::detail {

// A becomes B's file and B becomes A's. When a rename fails, the names already moved are put
// back before the failure propagates (a failing restore propagates instead).
void ExchangeByRenames(std::string_view pathA, std::string_view pathB);

} // namespace Host_IO::detail
