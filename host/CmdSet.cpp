// mxfxmp set FILE PROPERTY=VALUE...: read, change properties, store.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <vector>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "host/HostSession.hpp"
#include "host/PacketEdits.hpp"
#include "host/UpdateSummary.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

namespace {

struct SetOptions {
    std::string file;
    std::vector<std::string> assignments;
    std::vector<std::string> removals;
    std::vector<std::string> parts;
    std::string partRate;
    bool clearParts = false;
    bool safe = false;
    bool quiet = false;
};

// The AS-11 namespaces share this stem; a packet naming it carries AS-11 properties.
constexpr const char* kAS11NamespaceStem = "http://www.amwa.tv/mxf/as/11/";

int RunSet(const GlobalOptions& global, const SetOptions& options)
{
    // Every argument is checked before the file is opened.
    PacketEdits edits;
    for (const auto& text : options.assignments) edits.properties.push_back(ParseAssignment(text));
    for (const auto& name : options.removals) {
        if (name.find('=') != std::string::npos)
            throw HostError("--delete " + name, "expected a property name such as as11u:genre, without a value");
        PropertyEdit edit = ParseAssignment(name + "=");
        edit.kind = PropertyEdit::Kind::Remove;
        edits.properties.push_back(edit);
    }
    for (const auto& text : options.parts) edits.parts.push_back(ParsePart(text));
    if (!options.partRate.empty()) ParsePartRate(options.partRate, edits);
    edits.replaceParts = options.clearParts || !edits.parts.empty();

    HostSession session(global);
    const auto file = PathFromUtf8(options.file);
    session.RequireAcceptedFile(file);
    auto instance = session.Open(file, kOpenForUpdate);
    const std::string packetText = instance->ReadPacket();
    SXMPMeta packet;
    try {
        packet.ParsePacket(packetText);
    } catch (const XMP_Error& e) {
        throw HostError(options.file, std::string("the XMP packet does not parse: ") + e.GetErrMsg());
    }
    std::vector<std::string> changes;
    try {
        changes = ApplyEdits(edits, packet);
    } catch (const XMP_Error& e) {
        throw HostError("set " + options.file, e.GetErrMsg());
    }
    std::string newText;
    packet.SerializePacket(&newText);

    const MXFFileState before = InspectMXFFile(file);
    instance->StorePacket(newText, options.safe);
    const MXFFileState after = InspectMXFFile(file);
    if (!options.quiet) {
        for (const auto& line : changes) std::cout << line << '\n';
        std::cout << DescribeStore(before, after, packetText.find(kAS11NamespaceStem) != std::string::npos) << '\n';
    }
    return kExitSuccess;
}

} // namespace

void SetupSet(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    auto options = std::make_shared<SetOptions>();
    CLI::App* set = app.add_subcommand(
        "set", "Change properties of an MXF file's metadata, e.g. as11c:programmeTitle=\"...\"");
    set->add_option("FILE", options->file, "The MXF file")->required()->check(CLI::ExistingFile);
    set->add_option("ASSIGNMENT", options->assignments,
                    "PREFIX:NAME=VALUE sets a text; PREFIX:NAME[]=VALUE appends an item to an ordered "
                    "array (the first one given replaces the array), e.g. as11u:distributor[]=BBC");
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
    set->add_flag("--safe", options->safe,
                  "Replace the sidecar through a temporary file and a swap");
    set->add_flag("-q,--quiet", options->quiet, "Print no summary");
    set->footer("Prints each change and where the MXF file's metadata was written (in place or in the footer).");
    set->callback([&global, &chosen, options] {
        if (options->assignments.empty() && options->removals.empty() && options->parts.empty() &&
            !options->clearParts)
            throw CLI::ValidationError("set", "nothing to change: give PREFIX:NAME=VALUE, --delete, --part or --clear-parts");
        chosen = [&global, options] { return RunSet(global, *options); };
    });
}

} // namespace mxfxmp::host
