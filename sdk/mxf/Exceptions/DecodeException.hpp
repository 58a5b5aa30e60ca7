#pragma once
// A decoding failure that knows where it happened: the file offset of the packet at fault and,
// when it lies inside a set, which set and item. Callers that report damage to a user name them.

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace MXF::SDK::Exceptions {

class DecodeException : public BaseException {
public:
    DecodeException(std::string message, std::optional<std::uint64_t> offset, std::string set = {},
                    std::optional<std::uint16_t> itemTag = std::nullopt)
        : BaseException(std::move(message)), offset_(offset), set_(std::move(set)), itemTag_(itemTag)
    {
    }

    // Absolute offset in the data the decoder was given (the file, for a file source).
    const std::optional<std::uint64_t>& offset() const noexcept { return offset_; }
    // The set's key in dotted form, empty outside a set.
    const std::string& set() const noexcept { return set_; }
    const std::optional<std::uint16_t>& itemTag() const noexcept { return itemTag_; }

private:
    std::optional<std::uint64_t> offset_;
    std::string set_;
    std::optional<std::uint16_t> itemTag_;
};

} // namespace MXF::SDK::Exceptions
