#pragma once
// Single-owner pointer of the SDK's interface (readers, sources, packets handed to the caller).

#include <memory>

namespace MXF::SDK::Templates {

template <class T>
using auto_ptr = std::unique_ptr<T>;

} // namespace MXF::SDK::Templates
