#pragma once
// The one exception type of the MXF SDK: every malformed input, failed read or
// inconsistent request raises it (or a type derived from it) with a readable message.

#include <exception>
#include <string>
#include <utility>

namespace MXF::SDK::Exceptions {

class BaseException : public std::exception {
public:
    explicit BaseException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

} // namespace MXF::SDK::Exceptions
