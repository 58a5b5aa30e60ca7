// mxfxmp read FILE: the file's XMP packet on stdout.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"

namespace mxfxmp::host {

namespace {

struct ReadOptions {
    std::string file;
};

int RunRead(const GlobalOptions& global, const ReadOptions& options)
{
    HostSession session(global);
    session.RequireAcceptedFile(options.file);
    auto instance = session.Open(options.file, kOpenForRead);
    const std::string packet = instance->ReadPacket();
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
    read->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunRead(global, *options); };
    });
}

} // namespace mxfxmp::host
