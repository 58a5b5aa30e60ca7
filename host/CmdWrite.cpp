// mxfxmp write FILE PACKET [--safe]: store a packet into the MXF file and its sidecar.

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "host/HostSession.hpp"
#include "host/UpdateSummary.hpp"

namespace mxfxmp::host {

namespace {

struct WriteOptions {
    std::string file;
    std::string packetFile;
    bool safe = false;
    bool quiet = false;
};

// Packets are text of modest size; refuse anything that could not be one.
constexpr std::uintmax_t kMaxPacketBytes = 0x40000000;

std::string ReadPacketFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(PathFromUtf8(path), error);
    if (error)
        throw HostError("reading the packet " + path, error.message());
    if (size > kMaxPacketBytes)
        throw HostError("reading the packet " + path, "larger than 1 GiB");
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        throw HostError("reading the packet " + path, "read failed");
    return text.str();
}

int RunWrite(const GlobalOptions& global, const WriteOptions& options)
{
    const std::string packet = ReadPacketFile(options.packetFile);
    if (packet.find('\0') != std::string::npos)
        throw HostError("reading the packet " + options.packetFile, "it holds a NUL byte");
    HostSession session(global);
    const auto file = PathFromUtf8(options.file);
    session.RequireAcceptedFile(file);
    auto instance = session.Open(file, kOpenForUpdate);
    // The handler learns where the sidecar is, and holds it for the update, while reading.
    const std::string current = instance->ReadPacket();
    const MXFFileState before = InspectMXFFile(file);
    instance->StorePacket(packet, options.safe);
    const MXFFileState after = InspectMXFFile(file);
    if (!options.quiet) {
        const bool as11 = current.find("http://www.amwa.tv/mxf/as/11/") != std::string::npos;
        std::cout << DescribeStore(before, after, as11) << '\n';
    }
    return kExitSuccess;
}

} // namespace

void SetupWrite(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<WriteOptions>();
    CLI::App* write = app.add_subcommand(
        "write", "Store an XMP packet: updates the MXF file in place, then its sidecar");
    write->add_option("FILE", options->file, "The MXF file")->required()->check(CLI::ExistingFile);
    write->add_option("PACKET", options->packetFile, "A file holding the XMP packet")
        ->required()
        ->check(CLI::ExistingFile);
    write->add_flag("--safe", options->safe,
                    "Replace the sidecar through a temporary file and a swap");
    write->add_flag("-q,--quiet", options->quiet, "Print no summary");
    write->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunWrite(global, *options); };
    });
}

} // namespace mxfxmp::host
