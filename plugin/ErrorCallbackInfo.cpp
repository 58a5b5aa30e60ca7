// Forwarding of one error to the client through the host's wrapper.

#include "plugin/ErrorCallbackInfo.hpp"

namespace XMP_PLUGIN {

bool ErrorCallbackInfo::ForwardToClient(const char* path, std::uint8_t severity,
                                        std::int32_t code, const char* message) const
{
    if (wrapperProc == nullptr)
        return false;
    const char* reported = path != nullptr ? path : reportPath.c_str();
    return wrapperProc(clientProc, clientContext, reported, severity, code, message) != 0;
}

} // namespace XMP_PLUGIN
