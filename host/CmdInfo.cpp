// mxfxmp info FILE...: what the manifest and the handler say about each file.

#include <CLI/CLI.hpp>

#include <memory>
#include <sstream>

#include "host/Commands.hpp"
#include "host/FileNotices.hpp"
#include "host/FileRunner.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/PathText.hpp"
#include "host/WriteAccess.hpp"

namespace mxfxmp::host {

namespace {

struct InfoOptions {
    RunnerOptions runner;
};

void PrintList(std::ostream& out, const char* title, const std::vector<std::string>& items)
{
    out << title << ":";
    if (items.empty())
        out << " (none)";
    out << '\n';
    for (const auto& item : items)
        out << "  " << item << '\n';
}

// Collects the report in a string and hands it over on return, so an exception drops what was
// gathered so far. Two separate tests are reported: the manifest's byte check made here, and the
// handler's own answer to the file.
FileOutcome Describe(HostSession& session, const FileTarget& target)
{
    const PluginManifest& manifest = session.Manifest();
    const HandlerDeclaration& handler = manifest.handler;
    std::ostringstream out;
    out << "file: " << target.shown << '\n'
        << "plug-in: " << Utf8Path(session.PluginFile()) << '\n'
        << "module: " << manifest.moduleIdentifier << '\n'
        << "handler: " << handler.name << ' ' << handler.version << " (" << handler.handlerType << ")\n";

    ByteCheck bytes = ByteCheck::Fails;
    // Rethrown as a HostError so that the message carries the name of the file being described.
    try {
        bytes = RunFormatChecks(handler, target.path);
    } catch (const ManifestError& e) {
        throw HostError(target.shown, e.what());
    }
    // Needs a handler that declares at least one check. The first one is printed, while the
    // verdict comes from RunFormatChecks over the whole handler.
    const FormatCheck& check = handler.checks.front();
    const char* verdict = bytes == ByteCheck::Passes ? "passes"
                          : bytes == ByteCheck::Fails ? "fails"
                                                       : "not made, another process holds the file";
    out << "manifest check: " << verdict << " (" << HexBytes(check.bytes) << " at offset " << check.offset
        << ")\n";
    // Held: the handler and the session's open tell what the store under way means for this file.
    const bool passes = bytes != ByteCheck::Fails;
    FileOutcome outcome;
    const bool accepted = session.Host().MatchFileFormat(target.path);
    // A refusal alone does not tell a missing handler from a file the handler turns down. Opening
    // is tried to separate them: if that fails too, the report ends here with "not supported yet".
    // An accepted file skips the trial.
    if (!accepted && !session.Host().OpenInstance(target.path, kOpenForRead)) {
        out << "format answer: not supported yet (the plug-in has no handler " << handler.name << ")\n";
        outcome.out = out.str();
        return outcome;
    }
    out << "format answer: " << (accepted ? "accepted" : "not accepted") << '\n';
    // Opened for a refused file as well, since the metadata files and resources are listed in that
    // case too.
    auto instance = session.Open(target.path, kOpenForRead);
    const std::vector<std::string> metadataFiles = instance->MetadataFiles();
    PrintList(out, "metadata files", metadataFiles);
    PrintList(out, "associated resources", instance->AssociatedResources());
    // Both tests must agree to go on. A file held by another process did not fail the byte check,
    // so it goes on when the handler accepts it.
    if (!passes || !accepted) {
        // A host would not hand this file to the handler: ask it nothing that touches files.
        out << "(not an MXF file the handler accepts: no date or writability)\n";
        outcome.out = out.str();
        return outcome;
    }
    const auto date = instance->ModificationDate();
    out << "modification date: " << (date ? FormatDate(*date) : "(unknown)") << '\n';
    // The plug-in answers for the asset as a whole; the two files are told apart beside it.
    out << "writable: " << (instance->IsMetadataWritable() ? "yes" : "no")
        << " (the plug-in's answer, for the MXF file and its sidecar together)\n";
    out << "  MXF file: " << DescribeWriteAccess(target.path) << '\n';
    // The first metadata file is taken as the sidecar. Its name is UTF-8 text and has to be turned
    // back into a path.
    if (!metadataFiles.empty())
        out << "  sidecar " << metadataFiles.front() << ": " << DescribeWriteAccess(PathFromUtf8(metadataFiles.front()))
            << '\n';
    AddFileNotices(*instance, outcome);
    outcome.out = out.str();
    return outcome;
}

// The work function holds the session by reference, so the session must outlive the RunFiles call;
// one session serves all the files.
int RunInfo(const GlobalOptions& global, const InfoOptions& options)
{
    HostSession session(global);
    FileCommand command;
    command.doneVerb = "described";
    command.separator = "\n";
    command.work = [&](const FileTarget& target) { return Describe(session, target); };
    return RunFiles(options.runner, command);
}

} // namespace

// Parsing stores the run in `chosen` without starting it. The options are shared because the
// callbacks outlive this function; `global` is held by reference and must still exist when the run
// starts.
void SetupInfo(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<InfoOptions>();
    CLI::App* info = app.add_subcommand(
        "info", "Format check, metadata files, associated resources, modification date and "
                "writability of files");
    AddFileArguments(*info, options->runner, "Any files");
    info->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunInfo(global, *options); };
    });
}

} // namespace mxfxmp::host
