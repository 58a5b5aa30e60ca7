// mxfxmp --version: this program and the plug-in it would load, read from the plug-in's manifest
// without running any of its code.

#include "host/Commands.hpp"
#include "host/FileNotices.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/PathText.hpp"
#include "host/StandardOutput.hpp"

namespace mxfxmp::host {

int PrintVersion(const GlobalOptions& global)
{
    WriteStdout(std::string("mxfxmp ") + ProgramVersion() + "\n");
    const auto plugin = PluginPath(global);
    const PluginManifest manifest = ReadPluginManifest(plugin);
    WriteStdout("plug-in: " + Utf8Path(plugin) + "\n" + "module: " + manifest.moduleIdentifier + "\n" +
                "handler: " + manifest.handler.name + " " + manifest.handler.version + "\n" +
                "build: " + (manifest.build.empty() ? std::string("(not recorded)") : manifest.build) + "\n");
    return kExitSuccess;
}

} // namespace mxfxmp::host
