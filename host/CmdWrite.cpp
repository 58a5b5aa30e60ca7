// mxfxmp write FILE... PACKET: store one packet into each MXF file and its sidecar.

#include <CLI/CLI.hpp>

#include <fstream>
#include <memory>
#include <cerrno>
#include <cstring>

#include "host/Commands.hpp"
#include "host/FileNotices.hpp"
#include "host/FileRunner.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/PathText.hpp"
#include "host/StoreOutcome.hpp"

namespace mxfxmp::host {

namespace {

// Registers the write subcommand and, once it is chosen, stores one packet into each listed file.
// SetupWrite binds the command line to a shared WriteOptions; its parse callback splits the
// arguments into inputs and packet file, then leaves the run in `chosen`. RunWrite later loads the
// packet, opens a session and hands RunFiles a job that opens, reads, stores and reports on one
// file.
struct WriteOptions {
    RunnerOptions runner;
    std::vector<std::string> arguments; // FILE... PACKET, or FILE... with --packet
    std::string packetFile;
    StoreOptions store;
};

// Packets are text of modest size; refuse anything that could not be one.
constexpr std::uintmax_t kMaxPacketBytes = 0x40000000;

// Returns the file's bytes unchanged or raises HostError naming the path. An empty file gives an
// empty string, not an error.
std::string ReadPacketFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(PathFromUtf8(path), error);
    if (error)
        throw HostError(path, "cannot read the packet: " +
                                  (error == std::errc::no_such_file_or_directory ? std::string("no such file")
                                                                                 : error.message()));
    // Tested before the casts and the allocation below, so neither sees a size above the limit;
    // exactly 1 GiB still passes.
    if (size > kMaxPacketBytes)
        throw HostError(path, "cannot read the packet: larger than 1 GiB");
    // Straight into a string of the file's size: a large packet is read, not copied twice.
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::string packet(static_cast<std::size_t>(size), '\0');
    errno = 0;
    // read() fails when fewer bytes arrive than were asked for, so a shortened file is refused
    // rather than returned with NUL filler at its end.
    if (!in || !in.read(packet.data(), static_cast<std::streamsize>(packet.size())))
        throw HostError(path, std::string("cannot read the packet: ") +
                                  (errno != 0 ? std::strerror(errno) : "read failed (the file shrank while it was read)"));
    if (packet.find('\0') != std::string::npos)
        throw HostError(path, "cannot store the packet: it holds a NUL byte");
    return packet;
}

int RunWrite(const GlobalOptions& global, const WriteOptions& options)
{
    // Loaded before the session exists, so a bad packet ends the run before an MXF file is opened,
    // and every file gets the same bytes.
    const std::string packet = ReadPacketFile(options.packetFile);
    HostSession session(global);
    FileCommand command;
    command.doneVerb = options.store.dryRun ? "planned" : "updated";
    command.wantedNoun = "MXF files";
    command.wanted = [&](const std::filesystem::path& file) { return session.PassesManifestCheck(file); };
    command.headed = true;
    command.oncePerFile = true;
    command.waitsOnDisk = !options.store.dryRun;
    const auto writeOne = [&](const FileTarget& target) {
        auto instance = session.OpenAccepted(target.path, StoreOpenFlags(options.store));
        // The handler learns where the sidecar is, and holds it for the update, while reading.
        (void)instance->ReadPacket();
        // Runs in a dry run too: dryRun is not passed here, and options.store reaches the instance
        // through the flags given at opening.
        instance->StorePacket(packet, options.store.safe);
        FileOutcome outcome;
        AddFileNotices(*instance, outcome);
        outcome.sidecarOnly = StoredSidecarOnly(*instance);
        for (auto& warning : StoreWarnings(*instance)) outcome.warnings.push_back(std::move(warning));
        // Quiet drops only these description lines; the notices and warnings gathered above stay
        // in the outcome.
        if (!options.runner.quiet)
            for (const auto& line : DescribeStore(*instance, options.store)) outcome.out += line + '\n';
        return outcome;
    };
    command.work = [&](const FileTarget& target) {
        return WithStoreAccessExplained(target, [&] { return writeOne(target); });
    };
    return RunFiles(options.runner, command);
}

} // namespace

void SetupWrite(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    // CLI11 writes parsed values into these fields after this function has returned, so the
    // callback, and then the run, share ownership of them.
    auto options = std::make_shared<WriteOptions>();
    CLI::App* write = app.add_subcommand(
        "write", "Store an XMP packet into MXF files: updates each in place, then its sidecar");
    AddRunnerFlags(*write, options->runner);
    write->add_option("ARGUMENT", options->arguments,
                      "The MXF files (a folder with -r, - for paths on stdin), then the file holding "
                      "the XMP packet (unless --packet names it)")
        ->required()
        ->type_name("FILE... PACKET");
    write->add_option("--packet", options->packetFile, "The file holding the XMP packet")->type_name("PACKET");
    AddStoreOptions(*write, options->store);
    write->footer("Exit status: 0 every file updated, 1 some failed, 2 usage error.");
    write->callback([&global, &chosen, options] {
        options->runner.inputs = options->arguments;
        // Without --packet the last argument is the packet: `a.mxf b.mxf p.xmp` leaves two inputs
        // and takes p.xmp. With it, every argument stays an input, so a single one is enough.
        if (options->packetFile.empty()) {
            if (options->runner.inputs.size() < 2)
                throw CLI::ValidationError("write", "give the MXF files, then the packet file (or --packet PACKET)");
            options->packetFile = options->runner.inputs.back();
            options->runner.inputs.pop_back();
        }
        chosen = [&global, options] { return RunWrite(global, *options); };
    });
}

} // namespace mxfxmp::host
