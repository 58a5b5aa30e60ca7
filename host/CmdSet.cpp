// mxfxmp set FILE... PROPERTY=VALUE...: read, change properties, store, file by file.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "host/Commands.hpp"
#include "host/FileCondition.hpp"
#include "host/FileNotices.hpp"
#include "host/FileRunner.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/MasterCopy.hpp"
#include "host/NameText.hpp"
#include "host/PacketEdits.hpp"
#include "host/PacketNamespaces.hpp"
#include "host/PathText.hpp"
#include "host/PropertyNames.hpp"
#include "host/SheetEdits.hpp"
#include "host/StoreOutcome.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

namespace {

// Turns a command line into edits of XMP packets and stores the changed packets in MXF files.
// PrepareEdits fills SetOptions while the command line is parsed; RunSet then takes the values
// from a sheet, a master file or the assignments themselves. Each source is wrapped as a
// PacketChange, which StoreChanged calls between reading a packet and storing it, and StoreCommand
// hands that work to the file runner. Sheets, masters and names resolved per file go through
// RunPlannedFirst, which makes a dry pass over the files and writes only if that pass succeeds.
struct SetOptions {
    RunnerOptions runner;
    std::string sheetPath; // --csv
    // Filled by PrepareEdits when --csv is given; having a value is what sends RunSet to RunSheet.
    std::optional<Sheet> sheet;
    std::string masterPath; // --from
    MasterSelection master;
    std::vector<std::string> conditionTexts;
    std::vector<FileCondition> conditions; // --if
    std::vector<std::string> arguments; // files and assignments, in any order
    std::vector<std::string> removals;
    std::vector<std::string> parts;
    // Kept as text until PrepareEdits parses it into the numerator and denominator of `edits`;
    // empty leaves those as they were.
    std::string partRate;
    bool clearParts = false;
    StoreOptions store;
    PacketEdits edits; // from the arguments, checked before any file is opened
};

// The ranges are spelled out so that the locale plays no part and a negative char, such as a UTF-8
// byte, simply fails. Slash and backslash are left out on purpose for IsAssignment: they are what
// tells a path from a name.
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
    // The first colon and the first equals sign count; later ones belong to the value. The name
    // needs at least one character: "a:b=x" has its colon at 1 and equals at 3 and passes, while
    // "a:=x" has equals at 2, below 1 + 2, and fails. An equals sign before the colon fails the
    // same test.
    if (colon == std::string_view::npos || colon == 0 || equals == std::string_view::npos || equals < colon + 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!IsNameCharacter(text[i]))
            return false;
    std::string_view name = text.substr(colon + 1, equals - colon - 1);
    // "as11u:distributor[]=BBC" gives the name "distributor[]", checked as "distributor". A bare
    // "[]" is too short to be cut, so its brackets fail the loop below.
    if (name.size() > 2 && name.substr(name.size() - 2) == "[]")
        name.remove_suffix(2);
    // This loop is what rejects a path with a drive letter: in "C:\clips\a=b.mxf" the prefix "C"
    // passes, but the backslash after the colon does not.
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
        // The name is cut out of the raw text because `edit` holds nothing usable once the parser
        // has raised. The array mark goes too, so that the search for near names compares plain
        // names.
        std::string name = text.substr(0, text.find('='));
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0)
            name.resize(name.size() - 2);
        throw HostError(error.WhatFailed(), error.Why() + NearestNamesText(name));
    }
    // Stands outside the try, so what it raises reaches the caller as it is, without a second list
    // of near names.
    RequireKnownPropertyName(edit.name);
    return edit;
}

// Turns the command line into edits and files; raises CLI::ValidationError (a usage error).
void PrepareEdits(SetOptions& options)
{
    // The checks run from the cheapest to the sheet's own loading, and each early return below
    // marks a source of values whose remaining checks do not apply.
    PacketEdits& edits = options.edits;
    try {
        // Text in the shape of an assignment is an edit even if a file has that name. Other text
        // with an equals sign, such as "clip=2.mxf", is an input only if the file exists. The
        // error_code overload keeps a failed lookup from throwing; it counts as no such file, and
        // the text goes to CheckedEdit.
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
            // The added equals sign makes an assignment with an empty value, so a deletion passes
            // the same parser and name check as a set. The kind must be changed afterwards, or the
            // property would be set to the empty value.
            PropertyEdit edit = CheckedEdit(name + "=");
            edit.kind = PropertyEdit::Kind::Remove;
            edits.properties.push_back(edit);
        }
        // Runs after both loops so that assignments and deletions are checked against each other.
        RequireConsistentEdits(edits.properties);
        for (const auto& text : options.parts) edits.parts.push_back(ParsePart(text));
        if (!options.partRate.empty()) ParsePartRate(options.partRate, edits);
    } catch (const HostError& error) {
        throw CLI::ValidationError(error.WhatFailed(), error.Why());
    }
    // Clearing is a replacement by an empty list, so later code has to test `replaceParts`; an
    // empty `parts` alone does not tell "clear" from "leave alone".
    edits.replaceParts = options.clearParts || !edits.parts.empty();
    if (!options.sheetPath.empty()) {
        if (!edits.properties.empty() || edits.replaceParts)
            throw CLI::ValidationError("set --csv", "the sheet gives the values: no assignments, --delete or parts beside it");
        try {
            options.sheet = LoadSheet(options.sheetPath);
        } catch (const HostError& error) {
            throw CLI::ValidationError(error.WhatFailed(), error.Why());
        }
        // Leaves before the test for inputs: a sheet names its own files, and SheetTargets takes
        // every row when none are given.
        return;
    }
    if (options.runner.inputs.empty())
        throw CLI::ValidationError("set", "no file given");
    if (!options.masterPath.empty()) {
        if (options.master.parts && edits.replaceParts)
            throw CLI::ValidationError("set --from --parts", "the master gives the parts: no --part or --clear-parts beside it");
        try {
            RequireValidSelection(options.master);
        } catch (const HostError& error) {
            throw CLI::ValidationError(error.WhatFailed(), error.Why());
        }
        // Assignments beside --from are optional, so the test for an empty change below is passed
        // over.
        return;
    }
    // Reached only without --from, where a selection has no master to apply to.
    if (!options.master.only.empty() || !options.master.except.empty() || options.master.parts)
        throw CLI::ValidationError("set", "--only, --except and --parts go with --from MASTER");
    if (edits.properties.empty() && !edits.replaceParts)
        throw CLI::ValidationError("set", "nothing to change: give PREFIX:NAME=VALUE, --delete, --part, --clear-parts, "
                                          "--csv or --from");
}

// What a store changes in one file's packet: the summary lines, or nothing when the packet
// already holds everything asked (then nothing is stored).
using PacketChange = std::function<std::optional<std::vector<std::string>>(SXMPMeta& packet, const FileTarget& target)>;

// Has three ways out: the condition fails, the change finds nothing to do, or the packet is
// stored. Only the last calls StorePacket. A dry run takes that same path; the store options reach
// the instance through the open flags.
FileOutcome StoreChanged(HostSession& session, const StoreOptions& store, bool quiet, const FileTarget& target,
                         const PacketChange& change, const std::vector<FileCondition>& conditions)
{
    auto instance = session.OpenAccepted(target.path, StoreOpenFlags(store));
    FileOutcome outcome;
    // Both results are declared outside the block because the packet they are made from is
    // destroyed at its end.
    std::optional<std::vector<std::string>> lines;
    std::string newText;
    {
        // Each form of the packet goes once the next is made, and the model before the plug-in
        // takes the new text: a large packet is held at most twice here.
        std::string packetText = instance->ReadPacket();
        SXMPMeta packet;
        try {
            packet.ParsePacket(packetText);
        } catch (const XMP_Error& e) {
            throw HostError("", std::string("the XMP packet does not parse: ") + e.GetErrMsg());
        }
        // Swapping with an empty temporary gives the buffer back at once; clear() could keep the
        // memory.
        std::string().swap(packetText);
        // The condition looks at the file as it is, before any change.
        if (!MeetsConditions(conditions, packet)) {
            // Returns before the notices are collected, so a file left out by a condition adds no
            // warnings here.
            outcome.notMatching = true;
            return outcome;
        }
        try {
            // An empty optional means no store; an empty list of lines would still store.
            lines = change(packet, target);
        } catch (const XMP_Error& e) {
            throw HostError("", e.GetErrMsg());
        }
        if (lines)
            packet.SerializePacket(&newText);
    }
    if (!lines) {
        // Read warnings are still passed on when nothing is stored.
        AddFileNotices(*instance, outcome);
        outcome.unchanged = true;
        if (!quiet)
            outcome.out = "unchanged: the file already holds every value asked\n";
        return outcome;
    }
    instance->StorePacket(newText, store.safe);

    // Notices are read after the store, since the lines and warnings below are drawn from what the
    // instance reported about it.
    AddFileNotices(*instance, outcome);
    outcome.sidecarOnly = StoredSidecarOnly(*instance);
    // The store's lines follow the property changes. They are built even when quiet, but printed
    // only otherwise; warnings are kept in both cases.
    for (auto& line : DescribeStore(*instance, store)) lines->push_back(std::move(line));
    for (auto& warning : StoreWarnings(*instance)) outcome.warnings.push_back(std::move(warning));
    if (!quiet)
        for (const auto& line : *lines) outcome.out += line + '\n';
    return outcome;
}

FileCommand StoreCommand(HostSession& session, const StoreOptions& store, bool quiet, const PacketChange& change,
                         const std::vector<FileCondition>& conditions)
{
    FileCommand command;
    command.doneVerb = store.dryRun ? "planned" : "updated";
    command.wantedNoun = "MXF files";
    command.wanted = [&session](const std::filesystem::path& file) { return session.PassesManifestCheck(file); };
    command.headed = true;
    command.oncePerFile = true;
    command.waitsOnDisk = !store.dryRun;
    // The command outlives this call, so `store`, `quiet` and `change` are copied; RunPlannedFirst
    // passes temporaries for some of them. `session` and `conditions` are held by reference and
    // must live until the run ends.
    command.work = [&session, &conditions, store, quiet, change](const FileTarget& target) {
        return WithStoreAccessExplained(target,
                                        [&] { return StoreChanged(session, store, quiet, target, change, conditions); });
    };
    return command;
}

// A missing file becomes a target with an error instead of an exception, so the other rows still
// get their turn. A failed lookup counts as missing too.
ExpandedInput SheetTarget(const SheetRow& row)
{
    ExpandedInput target{FileTarget{row.file, row.shown}, {}};
    std::error_code error;
    if (!std::filesystem::exists(row.file, error))
        target.error = "line " + std::to_string(row.line) + " of the sheet: no such file";
    return target;
}

// The rows of the sheet to store, in its order: with FILES, only theirs, and each of FILES that
// no row names fails.
std::vector<ExpandedInput> SheetTargets(const SetOptions& options)
{
    const Sheet& sheet = *options.sheet;
    std::vector<ExpandedInput> targets;
    if (options.runner.inputs.empty()) {
        for (const SheetRow& row : sheet.rows) targets.push_back(SheetTarget(row));
        return targets;
    }
    // Brings different spellings of one file to one key, so "clips/../a.mxf" matches a row that
    // says "a.mxf" in the same folder. If the path cannot be resolved, it is compared as given.
    const auto identity = [](const std::filesystem::path& file) {
        std::error_code error;
        const auto canonical = std::filesystem::weakly_canonical(file, error);
        return Utf8Path(error ? file : canonical);
    };
    std::set<std::string> wanted;
    std::vector<ExpandedInput> unnamed;
    std::set<std::string> rowFiles;
    for (const SheetRow& row : sheet.rows) rowFiles.insert(identity(row.file));
    for (auto& input : ExpandInputs(options.runner)) {
        const std::string key = identity(input.target.path);
        // An input that already failed to expand keeps its own error.
        if (!input.error && rowFiles.count(key) == 0)
            input.error = "no row of " + sheet.shown + " names this file";
        if (input.error)
            unnamed.push_back(std::move(input));
        else
            wanted.insert(key);
    }
    // Goes over the rows again, not the inputs: this keeps the sheet's order, takes a file given
    // twice only once, and hands on the row's own path, which is the key RunSheet looks rows up
    // by.
    for (const SheetRow& row : sheet.rows)
        if (wanted.count(identity(row.file)) != 0)
            targets.push_back(SheetTarget(row));
    for (auto& input : unnamed) targets.push_back(std::move(input));
    return targets;
}

// Plans every file before the first is stored: one the store would refuse (a value the rules or
// the file's layout refuse, a file that is not there, a name its packet does not declare), or a
// condition's name that no file declared, leaves every file as it was. `decorate` may wrap each
// command's work (to name a sheet's row in failures).
int RunPlannedFirst(HostSession& session, const SetOptions& options, const FileList& files, const PacketChange& change,
                    const std::function<FileCommand(FileCommand)>& decorate, const std::string& source)
{
    // Differs from the real options in `dryRun` alone, so that the plan meets the same refusals as
    // the store.
    StoreOptions plan = options.store;
    plan.dryRun = true;
    RunnerOptions quietly = options.runner;
    // The plan prints nothing when a real store follows, or each change would be shown twice. If
    // the user asked for a dry run, the plan is the output and only their own quiet flag silences
    // it.
    quietly.quiet = !options.store.dryRun || options.runner.quiet;
    const int planned =
        RunFileList(quietly, files, decorate(StoreCommand(session, plan, quietly.quiet, change, options.conditions)));
    // Must come after the plan, which is the pass that holds the conditions against the files'
    // packets.
    const int named = AfterConditions(options.conditions, kExitSuccess);
    // A dry run ends here; a failed condition name takes precedence over the plan's own status.
    if (options.store.dryRun)
        return named != kExitSuccess ? named : planned;
    if (named != kExitSuccess) {
        std::cerr << "mxfxmp: " << source << ": nothing was written\n";
        return named;
    }
    if (planned != kExitSuccess) {
        std::cerr << "mxfxmp: " << source << ": nothing was written: the files above cannot take it\n";
        return planned;
    }
    // Uses the same file list as the plan. `change` runs a second time on packets read afresh, so
    // it must carry nothing over from the first pass.
    return RunFileList(options.runner, files,
                       decorate(StoreCommand(session, options.store, options.runner.quiet, change, options.conditions)));
}

int RunSheet(const GlobalOptions& global, const SetOptions& options)
{
    const Sheet& sheet = *options.sheet;
    for (const auto& note : sheet.notes) std::cerr << "mxfxmp: " << note << '\n';
    HostSession session(global);
    std::map<std::string, const SheetRow*> rowOf;
    // The keys are built from `row.file`, the path SheetTarget puts in each target, so the lookups
    // by `target.path` below find their row. The pointers lead into the sheet in `options`, which
    // stays unchanged during the run.
    for (const SheetRow& row : sheet.rows) rowOf.emplace(Utf8Path(row.file), &row);
    const PacketChange change = [&](SXMPMeta& packet, const FileTarget& target) -> std::optional<std::vector<std::string>> {
        const SheetRow& row = *rowOf.at(Utf8Path(target.path));
        PacketEdits edits;
        // The row is compared with this file's packet, so the edits are made anew for each file;
        // none left means the file counts as unchanged.
        edits.properties = RowEdits(sheet, row, packet);
        if (edits.properties.empty())
            return std::nullopt;
        return ApplyEdits(edits, packet);
    };
    // Failures name the row, so the sheet can be mended where it says.
    const auto onRows = [&](FileCommand command) {
        // The old work is copied into the closure before the member is replaced; calling
        // `command.work` from inside would call the wrapper itself.
        command.work = [&rowOf, work = command.work](const FileTarget& target) {
            try {
                return work(target);
            } catch (const HostError& error) {
                const std::string& what = error.WhatFailed();
                RaiseRetold(error, "", "line " + std::to_string(rowOf.at(Utf8Path(target.path))->line) + " of the sheet: " +
                                           (what.empty() || what == Utf8Path(target.path) ? "" : what + ": ") + error.Why());
            }
        };
        return command;
    };
    return RunPlannedFirst(session, options, FileList::Of(SheetTargets(options)), change, onRows, sheet.shown);
}

int RunFromMaster(const GlobalOptions& global, const SetOptions& options)
{
    HostSession session(global);
    // The master is read as any file is, through the plug-in, and only read.
    const FileTarget master{PathOfGivenName(options.masterPath), ShownName(options.masterPath)};
    // Filled once, before any target is opened, and used by both passes. A failure here ends the
    // whole command, not one file; both handlers name --from so that the message is not taken for
    // a target's.
    SXMPMeta masterPacket;
    try {
        auto instance = session.OpenAccepted(master.path, kOpenForRead);
        masterPacket.ParsePacket(instance->ReadPacket());
    } catch (const HostError& error) {
        throw HostError("--from " + master.shown, error.Why());
    } catch (const XMP_Error& e) {
        throw HostError("--from " + master.shown, std::string("the XMP packet does not parse: ") + e.GetErrMsg());
    }
    // The names depend on the master alone and are picked once; MasterEdits then weighs them
    // against each file's packet.
    const std::vector<std::string> copied = SelectedProperties(masterPacket, options.master);
    const PacketChange change = [&](SXMPMeta& packet, const FileTarget&) -> std::optional<std::vector<std::string>> {
        PacketEdits edits;
        edits.properties = MasterEdits(masterPacket, copied, packet);
        // What the command line asks comes after, so it can mend what the master gives.
        edits.properties.insert(edits.properties.end(), options.edits.properties.begin(), options.edits.properties.end());
        // CopyMasterParts changes the packet directly and returns its summary line. That line has
        // to be tested below, or a file where only the parts changed would be reported as
        // unchanged and not stored.
        std::optional<std::string> parts;
        if (options.master.parts)
            parts = CopyMasterParts(masterPacket, packet);
        if (edits.properties.empty() && !parts && !options.edits.replaceParts)
            return std::nullopt;
        // Parts from the command line apply only when the master's are not copied, since
        // PrepareEdits refuses both together.
        edits.parts = options.edits.parts;
        edits.replaceParts = options.edits.replaceParts;
        edits.partRateNumerator = options.edits.partRateNumerator;
        edits.partRateDenominator = options.edits.partRateDenominator;
        std::vector<std::string> lines = ApplyEdits(edits, packet);
        if (parts)
            lines.push_back(*parts);
        return lines;
    };
    const auto asIs = [](FileCommand command) { return command; };
    return RunPlannedFirst(session, options, FileList::Expand(options.runner), change, asIs, "--from " + master.shown);
}

int RunSet(const GlobalOptions& global, const SetOptions& options)
{
    // The sheet is tested first, as in PrepareEdits, which returns from its sheet branch before it
    // looks at the master.
    if (options.sheet)
        return RunSheet(global, options);
    if (!options.masterPath.empty())
        return RunFromMaster(global, options);
    HostSession session(global);
    const PacketChange change = [&](SXMPMeta& packet, const FileTarget&) -> std::optional<std::vector<std::string>> {
        // Gives a list of lines every time, never an empty optional, so each file that meets the
        // conditions goes on to StorePacket.
        return ApplyEdits(options.edits, packet);
    };
    // A name only the files' packets can resolve is checked in every file before the first is
    // written: a prefix one of them lacks (a slip, more likely than not) writes nothing.
    const bool perFile = ConditionsResolvePerFile(options.conditions) ||
                         std::any_of(options.edits.properties.begin(), options.edits.properties.end(),
                                     [](const PropertyEdit& edit) { return IsResolvedPerFile(edit.name); });
    if (perFile) {
        const auto asIs = [](FileCommand command) { return command; };
        return RunPlannedFirst(session, options, FileList::Expand(options.runner), change, asIs, "set");
    }
    // With every name known beforehand there is no planning pass: files are stored as the run
    // reaches them, and one that fails does not undo those already written.
    return AfterConditions(options.conditions,
                           RunFiles(options.runner, StoreCommand(session, options.store, options.runner.quiet, change,
                                                                 options.conditions)));
}

} // namespace

void SetupSet(CLI::App& app, const GlobalOptions& global, CommandRun& chosen)
{
    // CLI11 writes into these fields during parsing, after this function has returned; the
    // callback's copy of the pointer keeps them alive until then and through the run.
    auto options = std::make_shared<SetOptions>();
    CLI::App* set = app.add_subcommand(
        "set", "Change properties of MXF files' metadata, e.g. as11c:programmeTitle=\"...\"");
    AddRunnerFlags(*set, options->runner);
    set->add_option("ARGUMENT", options->arguments,
                    "MXF files (a folder with -r, - for paths on stdin) and assignments in any order: "
                    "PREFIX:NAME=VALUE sets a value; PREFIX:NAME[]=VALUE appends an item to an ordered "
                    "array (the first one given replaces the array), e.g. as11u:distributor[]=BBC")
        ->type_name("FILE|ASSIGNMENT...");
    set->add_option("--csv", options->sheetPath,
                    "Take the values from a sheet (RFC 4180, as read --csv prints it): each row's SourceFile "
                    "(relative to the sheet's folder) gets its row's cells; an empty cell leaves a property "
                    "alone, - deletes it; with FILES only their rows; every row is checked and planned "
                    "before the first file is written; - reads the sheet from stdin")
        ->type_name("SHEET");
    // An option bound to a vector would take the words after it as well; with extra arguments off,
    // "--delete as11u:genre a.mxf" leaves a.mxf to the positional list.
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
    set->add_option("--from", options->masterPath,
                    "Copy a master's descriptive metadata onto the files: titles, synopsis, production, "
                    "originator, contact, captions, audio description and signing; never dc:identifier; "
                    "the shim's identification and each file's own essence and timeline items (totals, "
                    "line-up and ident clock, audio track layout, AFD, picture ratio, 3D) only with --only")
        ->type_name("MASTER");
    // The delimiter splits "a,b" into two names, and repeated options add to the same list.
    set->add_option("--only", options->master.only,
                    "With --from: copy exactly these properties (comma-separated or repeated)")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->type_name("NAME,...");
    set->add_option("--except", options->master.except, "With --from: copy all but these (comma-separated or repeated)")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->type_name("NAME,...");
    set->add_flag("--parts", options->master.parts,
                  "With --from: copy the master's parts too (the timelines must have the same rate and the "
                  "parts must fit)");
    AddConditionOption(*set, options->conditionTexts);
    AddStoreOptions(*set, options->store);
    set->footer("Prints each change and where the MXF file's metadata was written (in place or in the "
                "footer), as the plug-in reports it.\nExit status: 0 every file updated, 1 some failed, "
                "2 usage error.");
    // Runs once the options are filled. What PrepareEdits raises comes out of the parse as a usage
    // error, before any MXF file is opened and with `chosen` not yet set.
    set->callback([&global, &chosen, options] {
        options->conditions = ParseConditions(options->conditionTexts);
        PrepareEdits(*options);
        chosen = [&global, options] { return RunSet(global, *options); };
    });
}

} // namespace mxfxmp::host
