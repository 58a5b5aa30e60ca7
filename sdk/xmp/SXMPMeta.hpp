#pragma once
// The XMP metadata object over std::string, as the plug-in uses it.

#include "sdk/xmp/TXMPMeta.hpp"

#include <string>
#include <string_view>
#include <type_traits>

using SXMPMeta = TXMPMeta<std::string>;
