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
    // Bad usage found only once a file was read (a name whose prefix that file's packet does not
    // declare): the file fails, and the run's exit status is that of bad usage.
    bool BadUsage() const noexcept { return badUsage_; }

protected:
    HostError(std::string whatFailed, std::string why, bool badUsage) : HostError(std::move(whatFailed), std::move(why))
    {
        badUsage_ = badUsage;
    }

private:
    std::string whatFailed_;
    std::string why_;
    bool badUsage_ = false;
};

class UsageError : public HostError {
public:
    UsageError(std::string whatFailed, std::string why) : HostError(std::move(whatFailed), std::move(why), true) {}
};

// Raises the failure told in other words, as bad usage when `from` was.
[[noreturn]] inline void RaiseRetold(const HostError& from, std::string whatFailed, std::string why)
{
    if (from.BadUsage())
        throw UsageError(std::move(whatFailed), std::move(why));
    throw HostError(std::move(whatFailed), std::move(why));
}

// Exit statuses of every command.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

} // namespace mxfxmp::host
