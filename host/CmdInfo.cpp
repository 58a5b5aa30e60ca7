// mxfxmp info FILE: what the manifest and the handler say about a file.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "host/HostSession.hpp"

namespace mxfxmp::host {

namespace {

struct InfoOptions {
    std::string file;
};

void PrintList(const char* title, const std::vector<std::string>& items)
{
    std::cout << title << ":";
    if (items.empty())
        std::cout << " (none)";
    std::cout << '\n';
    for (const auto& item : items)
        std::cout << "  " << item << '\n';
}

int RunInfo(const GlobalOptions& global, const InfoOptions& options)
{
    HostSession session(global);
    const PluginManifest& manifest = session.Manifest();
    const HandlerDeclaration& handler = manifest.handler;
    std::cout << "file: " << options.file << '\n'
              << "plug-in: " << Utf8Path(session.PluginFile()) << '\n'
              << "module: " << manifest.moduleIdentifier << '\n'
              << "handler: " << handler.name << ' ' << handler.version << " ("
              << handler.handlerType << ")\n";

    const auto file = PathFromUtf8(options.file);
    bool passes = false;
    try {
        passes = PassesFormatChecks(handler, file);
    } catch (const ManifestError& e) {
        throw HostError(options.file, e.what());
    }
    const FormatCheck& check = handler.checks.front();
    std::cout << "manifest check: " << (passes ? "passes" : "fails") << " ("
              << HexBytes(check.bytes) << " at offset " << check.offset << ")\n";
    const bool accepted = session.Host().MatchFileFormat(file);
    if (!accepted && !session.Host().OpenInstance(file, kOpenForRead)) {
        std::cout << "format answer: not supported yet (the plug-in has no handler "
                  << handler.name << ")\n";
        return kExitSuccess;
    }
    std::cout << "format answer: " << (accepted ? "accepted" : "not accepted") << '\n';
    auto instance = session.Open(file, kOpenForRead);
    PrintList("metadata files", instance->MetadataFiles());
    PrintList("associated resources", instance->AssociatedResources());
    if (!passes || !accepted) {
        // A host would not hand this file to the handler: ask it nothing that touches files.
        std::cout << "(not an MXF file the handler accepts: no date or writability)\n";
        return kExitSuccess;
    }
    const auto date = instance->ModificationDate();
    std::cout << "modification date: " << (date ? FormatDate(*date) : "(unknown)") << '\n';
    std::cout << "writable: " << (instance->IsMetadataWritable() ? "yes" : "no") << '\n';
    return kExitSuccess;
}

} // namespace

void SetupInfo(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<InfoOptions>();
    CLI::App* info = app.add_subcommand(
        "info", "Format check, metadata files, associated resources, modification date and "
                "writability of a file");
    info->add_option("FILE", options->file, "Any file")->required()->check(CLI::ExistingFile);
    info->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunInfo(global, *options); };
    });
}

} // namespace mxfxmp::host
