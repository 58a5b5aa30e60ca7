// mxfxmp set FILE PROPERTY=VALUE...: read, change properties, store.

#include <CLI/CLI.hpp>

#include <memory>
#include <vector>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"

namespace mxfxmp::host {

namespace {

struct SetOptions {
    std::string file;
    std::vector<std::string> assignments;
    bool safe = false;
};

int RunSet(const GlobalOptions& global, const SetOptions& options)
{
    for (const auto& assignment : options.assignments) {
        const auto equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0)
            throw HostError("set " + assignment, "expected PREFIX:NAME=VALUE");
    }
    HostSession session(global);
    session.RequireAcceptedFile(options.file);
    throw HostError("set " + options.file, "not supported yet: editing needs the XMP core");
}

} // namespace

void SetupSet(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<SetOptions>();
    CLI::App* set = app.add_subcommand(
        "set", "Change properties of an MXF file's metadata, e.g. as11c:programmeTitle=\"...\"");
    set->add_option("FILE", options->file, "The MXF file")->required()->check(CLI::ExistingFile);
    set->add_option("ASSIGNMENT", options->assignments, "PREFIX:NAME=VALUE, one or more")
        ->required();
    set->add_flag("--safe", options->safe,
                  "Replace the sidecar through a temporary file and a swap");
    set->callback([&global, &chosen, options] {
        chosen = [&global, options] { return RunSet(global, *options); };
    });
}

} // namespace mxfxmp::host
