// mxfxmp read FILE: the file's XMP packet on stdout.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "host/HostSession.hpp"
#include "host/PacketListing.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

namespace {

struct ReadOptions {
    std::string file;
    bool json = false;
};

int RunRead(const GlobalOptions& global, const ReadOptions& options)
{
    HostSession session(global);
    const auto file = PathFromUtf8(options.file);
    session.RequireAcceptedFile(file);
    auto instance = session.Open(file, kOpenForRead);
    const std::string packet = instance->ReadPacket();
    // What the plug-in hands over must be XMP; a sidecar that is not is named, not printed.
    try {
        if (options.json) {
            std::cout << PacketToJson(packet);
            return kExitSuccess;
        }
        SXMPMeta check;
        check.ParsePacket(packet);
    } catch (const XMP_Error& e) {
        throw HostError(options.file, std::string("the XMP packet does not parse: ") + e.GetErrMsg());
    }
    std::cout << packet;
    if (!packet.empty() && packet.back() != '\n')
        std::cout << '\n';
    return kExitSuccess;
}

} // namespace

void SetupRead(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<ReadOptions>();
    CLI::App* read = app.add_subcommand(
        "read", "Print the XMP packet of an MXF file (its sidecar and AS-11 properties)");
    read->add_option("FILE", options->file, "The MXF file")->required()->check(CLI::ExistingFile);
    read->add_flag("--json", options->json,
                   "Print one JSON object of property -> value (arrays as arrays) instead of the packet");
    read->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunRead(global, *options); };
    });
}

} // namespace mxfxmp::host
