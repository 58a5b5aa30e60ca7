#pragma once
// A failure of the host, reported on stderr as "mxfxmp: <what failed>: <why>".

#include <stdexcept>
#include <string>

namespace mxfxmp::host {

class HostError : public std::runtime_error {
public:
    HostError(std::string whatFailed, std::string why)
        : std::runtime_error(whatFailed + ": " + why), whatFailed_(std::move(whatFailed)),
          why_(std::move(why))
    {
    }
    const std::string& WhatFailed() const noexcept { return whatFailed_; }
    const std::string& Why() const noexcept { return why_; }

private:
    std::string whatFailed_;
    std::string why_;
};

// Exit statuses of every command.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

} // namespace mxfxmp::host
