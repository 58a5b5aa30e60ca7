// The one place errors reach stderr.

#include <exception>
#include <iostream>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace mxfxmp::host {

int ReportFailures(const std::function<int()>& work)
{
    try {
        return work();
    } catch (const HostError& error) {
        std::cerr << "mxfxmp: " << (error.BadUsage() ? "usage: " : "") << error.WhatFailed() << ": " << error.Why() << '\n';
        if (error.BadUsage())
            return kExitUsage;
    } catch (const XMP_Error& error) {
        // What the XMP core raised outside any file's work.
        std::cerr << "mxfxmp: " << error.GetErrMsg() << " (code " << error.GetID() << ")\n";
    } catch (const std::exception& error) {
        std::cerr << "mxfxmp: internal error: " << error.what() << '\n';
    }
    return kExitFailure;
}

} // namespace mxfxmp::host
