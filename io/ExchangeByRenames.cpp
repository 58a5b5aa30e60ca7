/*
 * Moves A to a temporary name, B to A, then the temporary to B; each target is free by then, which
 * matters because Rename refuses to replace.
 */
#include "io/ExchangeByRenames.hpp"

#include "io/Host_IO.hpp"
#include "io/Host_IO_Errors.hpp"

#include <string>

namespace Host_IO::detail {

void ExchangeByRenames(std::string_view pathA, std::string_view pathB)
{
    const std::string temp = MakeTempName(pathA);
    if (temp.empty())
        throw XMP_Error(kXMPErr_InternalFailure, errors::kExchangeNoTemp);

    Rename(pathA, temp);
    try {
        Rename(pathB, pathA);
    } catch (...) {
        Rename(temp, pathA);
        throw;
    }
    try {
        Rename(temp, pathB);
    } catch (...) {
        // B's file must leave A first, or A's could not return.
        Rename(pathA, pathB);
        Rename(temp, pathA);
        throw;
    }
}

} // namespace Host_IO::detail
