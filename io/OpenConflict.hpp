#pragma once
// One attempt of Host_IO::Open that says who is in the way, so that waiting for another process
// and the "being updated" error are decided once for every back-end (OpenMedia.cpp).

#include "io/Host_IO.hpp"

#include <string_view>

namespace Host_IO::detail {

enum class Holder {
    None,    // nobody is in the way
    Readers, // others have the file open for reading
    Writer,  // another opener holds the file exclusively
};

// The handle; or, when another opener is in the way, kInvalidFileHandle with `holder` set. Every
// other outcome (a missing file, failures) is Open's.
FileHandle TryOpen(std::string_view path, bool readOnly, Holder& holder);

} // namespace Host_IO::detail
