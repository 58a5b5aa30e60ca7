#pragma once
// The error notifier a handler instance carries: where a client's error callback would be
// reached through the host's wrapper procedure.

#include <cstdint>
#include <string>

#include "plugin/PluginAPI.hpp"

namespace XMP_PLUGIN {

class GenericErrorCallback {
public:
    GenericErrorCallback() = default;
    GenericErrorCallback(const GenericErrorCallback&) = default;
    GenericErrorCallback& operator=(const GenericErrorCallback&) = default;
    virtual ~GenericErrorCallback() = default;

    virtual bool CanReport() const = 0;
    virtual bool ForwardToClient(const char* path, std::uint8_t severity, std::int32_t code,
                                 const char* message) const = 0;

    std::uint32_t limit = 1; // 0: no limit
    std::uint32_t notificationCount = 0;
    std::uint8_t topSeverity = 0;
};

class ErrorCallbackInfo : public GenericErrorCallback {
public:
    bool CanReport() const override { return clientProc != nullptr; }

    // Uses reportPath when no path is given; true when the wrapper returned non-zero.
    bool ForwardToClient(const char* path, std::uint8_t severity, std::int32_t code,
                         const char* message) const override;

    ErrorWrapperProc wrapperProc = nullptr;
    void* clientProc = nullptr;
    void* clientContext = nullptr;
    std::string reportPath;
};

} // namespace XMP_PLUGIN
