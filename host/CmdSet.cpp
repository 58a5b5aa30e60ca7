// mxfxmp set FILE... PROPERTY=VALUE...: read, change properties, store, file by file.

#include <CLI/CLI.hpp>

#include <memory>
#include <vector>

#include "host/Commands.hpp"
#include "host/FileNotices.hpp"
#include "host/FileRunner.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/PacketEdits.hpp"
#include "host/PathText.hpp"
#include "host/PropertyNames.hpp"
#include "host/StoreOutcome.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

namespace {

struct SetOptions {
    RunnerOptions runner;
    std::vector<std::string> arguments; // files and assignments, in any order
    std::vector<std::string> removals;
    std::vector<std::string> parts;
    std::string partRate;
    bool clearParts = false;
    StoreOptions store;
    PacketEdits edits; // from the arguments, checked before any file is opened
};

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// PREFIX:NAME=... or PREFIX:NAME[]=...; a path never looks like that unless a folder name holds a
// colon, and "./" in front tells such a path apart.
bool IsAssignment(std::string_view text)
{
    const std::size_t colon = text.find(':');
    const std::size_t equals = text.find('=');
    if (colon == std::string_view::npos || colon == 0 || equals == std::string_view::npos || equals < colon + 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!IsNameCharacter(text[i]))
            return false;
    std::string_view name = text.substr(colon + 1, equals - colon - 1);
    if (name.size() > 2 && name.substr(name.size() - 2) == "[]")
        name.remove_suffix(2);
    for (const char c : name)
        if (!IsNameCharacter(c))
            return false;
    return true;
}

// An edit of a property the plug-in knows, or of a sidecar-only namespace; raises HostError with
// the nearest known names otherwise.
PropertyEdit CheckedEdit(const std::string& text)
{
    PropertyEdit edit;
    try {
        edit = ParseAssignment(text);
    } catch (const HostError& error) {
        std::string name = text.substr(0, text.find('='));
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0)
            name.resize(name.size() - 2);
        throw HostError(error.WhatFailed(), error.Why() + NearestNamesText(name));
    }
    RequireKnownPropertyName(edit.name);
    return edit;
}

// Turns the command line into edits and files; raises CLI::ValidationError (a usage error).
void PrepareEdits(SetOptions& options)
{
    PacketEdits& edits = options.edits;
    try {
        for (const auto& text : options.arguments) {
            std::error_code error;
            // "X=Y" that names no file is a malformed assignment, not a missing file.
            if (IsAssignment(text) ||
                (text.find('=') != std::string::npos && !std::filesystem::exists(PathOfGivenName(text), error)))
                edits.properties.push_back(CheckedEdit(text));
            else
                options.runner.inputs.push_back(text);
        }
        for (const auto& name : options.removals) {
            if (name.find('=') != std::string::npos)
                throw HostError("--delete " + name, "expected a property name such as as11u:genre, without a value");
            PropertyEdit edit = CheckedEdit(name + "=");
            edit.kind = PropertyEdit::Kind::Remove;
            edits.properties.push_back(edit);
        }
        RequireConsistentEdits(edits.properties);
        for (const auto& text : options.parts) edits.parts.push_back(ParsePart(text));
        if (!options.partRate.empty()) ParsePartRate(options.partRate, edits);
    } catch (const HostError& error) {
        throw CLI::ValidationError(error.WhatFailed(), error.Why());
    }
    edits.replaceParts = options.clearParts || !edits.parts.empty();
    if (options.runner.inputs.empty())
        throw CLI::ValidationError("set", "no file given");
    if (edits.properties.empty() && !edits.replaceParts)
        throw CLI::ValidationError("set", "nothing to change: give PREFIX:NAME=VALUE, --delete, --part or --clear-parts");
}

FileOutcome SetOne(HostSession& session, const SetOptions& options, const FileTarget& target)
{
    auto instance = session.OpenAccepted(target.path, StoreOpenFlags(options.store));
    const std::string packetText = instance->ReadPacket();
    SXMPMeta packet;
    try {
        packet.ParsePacket(packetText);
    } catch (const XMP_Error& e) {
        throw HostError("", std::string("the XMP packet does not parse: ") + e.GetErrMsg());
    }
    std::vector<std::string> lines;
    try {
        lines = ApplyEdits(options.edits, packet);
    } catch (const XMP_Error& e) {
        throw HostError("", e.GetErrMsg());
    }
    std::string newText;
    packet.SerializePacket(&newText);
    instance->StorePacket(newText, options.store.safe);

    FileOutcome outcome;
    AddFileNotices(*instance, outcome);
    outcome.sidecarOnly = StoredSidecarOnly(*instance);
    for (auto& line : DescribeStore(*instance, options.store)) lines.push_back(std::move(line));
    if (!options.runner.quiet)
        for (const auto& line : lines) outcome.out += line + '\n';
    return outcome;
}

int RunSet(const GlobalOptions& global, const SetOptions& options)
{
    HostSession session(global);
    FileCommand command;
    command.doneVerb = options.store.dryRun ? "planned" : "updated";
    command.wantedNoun = "MXF files";
    command.wanted = [&](const std::filesystem::path& file) { return session.PassesManifestCheck(file); };
    command.headed = true;
    command.oncePerFile = true;
    command.work = [&](const FileTarget& target) {
        return WithStoreAccessExplained(target, [&] { return SetOne(session, options, target); });
    };
    return RunFiles(options.runner, command);
}

} // namespace

void SetupSet(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<SetOptions>();
    CLI::App* set = app.add_subcommand(
        "set", "Change properties of MXF files' metadata, e.g. as11c:programmeTitle=\"...\"");
    AddRunnerFlags(*set, options->runner);
    set->add_option("ARGUMENT", options->arguments,
                    "MXF files (a folder with -r, - for paths on stdin) and assignments in any order: "
                    "PREFIX:NAME=VALUE sets a value; PREFIX:NAME[]=VALUE appends an item to an ordered "
                    "array (the first one given replaces the array), e.g. as11u:distributor[]=BBC")
        ->required()
        ->type_name("FILE|ASSIGNMENT...");
    set->add_option("--delete", options->removals,
                    "Remove a property, e.g. --delete as11u:genre; an AS-11 item is removed from the MXF "
                    "file too (required items cannot be removed); one name per --delete")
        ->allow_extra_args(false)
        ->type_name("NAME");
    set->add_option("--part", options->parts,
                    "A part of the programme as START+DURATION in frames (DURATION 0: up to a "
                    "25-frame break before the next part); replaces the segmentation markers")
        ->allow_extra_args(false)
        ->type_name("START+DURATION");
    set->add_option("--part-rate", options->partRate, "Frame rate of --part, default 25 (e.g. 50, 30000/1001); the parts are "
                    "kept in frames of the file's own edit rate");
    set->add_flag("--clear-parts", options->clearParts,
                  "Make the programme one part from its start to its end (replaces the segmentation markers)")
        ->excludes("--part");
    AddStoreOptions(*set, options->store);
    set->footer("Prints each change and where the MXF file's metadata was written (in place or in the "
                "footer), as the plug-in reports it.\nExit status: 0 every file updated, 1 some failed, "
                "2 usage error.");
    set->callback([&global, &chosen, options] {
        PrepareEdits(*options);
        chosen = [&global, options] { return RunSet(global, *options); };
    });
}

} // namespace mxfxmp::host
