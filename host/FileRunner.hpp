#pragma once
// Runs one command over many files: the files and folders a user names (folders with -r, "-" for
// paths on stdin), a bounded pool of workers, each file's output printed in the order the files
// were given, one error line per failed file, a closing count on stderr and one exit status.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace mxfxmp::host {

struct RunnerOptions {
    std::vector<std::string> inputs; // files, folders, "-" (UTF-8, as given)
    bool recursive = false;          // folders: every wanted file below them
    unsigned jobs = 0;               // workers; 0: as many as the machine has cores
    bool quiet = false;              // no closing count, no progress line
    bool nullSeparated = false;      // paths on stdin end with a NUL byte, not a line end
};

// Declares FILE... (at least one), -r/--recursive, -j/--jobs, -q/--quiet and -0/--null on a
// subcommand.
CLI::Option* AddFileArguments(CLI::App& command, RunnerOptions& options, const std::string& fileHelp);
// Declares only -r/--recursive, -j/--jobs, -q/--quiet and -0/--null, for commands whose files share
// the positionals with other arguments (the command fills `inputs` itself).
void AddRunnerFlags(CLI::App& command, RunnerOptions& options);

// One file as the workers receive it.
struct FileTarget {
    std::filesystem::path path;
    // As every output names it: the name the user gave, or the path found in a folder, with
    // control characters and bytes that are not UTF-8 escaped (host/NameText.hpp).
    std::string shown;
    std::size_t index = 0; // its place among the run's files, from 0
    // A listed remote object whose sidecar object the listing does not hold: a read need not ask.
    bool sidecarUnlisted = false;
};

// What one file's work produced. Texts in `errors` and `warnings` are the "why" part: the runner
// prints them as "mxfxmp: FILE: why" and "mxfxmp: FILE: warning: why".
struct FileOutcome {
    std::string out;                // for stdout, printed in the order the files were given
    std::vector<std::string> warnings;
    std::vector<std::string> notes;   // printed "mxfxmp: FILE: note: why"; change no status
    std::optional<std::string> error; // set: the file failed
    bool badUsage = false;            // ... for a slip of the user's found in it: the run exits as bad usage
    bool skipped = false;             // not a file the command wants (found in a folder only)
    bool notMatching = false;         // passed over by the command's condition; counted apart
    bool sidecarOnly = false;         // a store that could write only the sidecar; counted apart
    bool unchanged = false;           // done, and nothing was asked that the file does not hold
    // Done and its output printed, yet the run must end with status 1: a check whose file
    // breaks a rule, a read whose AS-11 metadata could not be decoded. Counted apart from the failed files (FileCommand::failingNoun).
    bool failing = false;
};

struct FileCommand {
    // "N files <doneVerb>, M failed": "read", "updated", "checked".
    std::string doneVerb;
    // What a file done with FileOutcome::failing is, for ", K <failingNoun>" in that line.
    std::string failingNoun = "failing";
    // Called on worker threads, several at once; may throw HostError (or any exception), which
    // fails that file only.
    std::function<FileOutcome(const FileTarget&)> work;
    // Which files found in a folder the command wants (e.g. MXF files, told by their content).
    // Called on worker threads; files named directly are always handed to `work`.
    std::function<bool(const std::filesystem::path&)> wanted;
    // What `wanted` accepts, for "no MXF files found in this folder".
    std::string wantedNoun = "files";
    // Framing of the outputs on stdout: `begin` before the first, `separator` between two, `end`
    // after the last; `empty` instead when no file gave any output (e.g. "[]" for a JSON array).
    std::string begin, separator, end, empty;
    // When the run covers more than one file, each file's output is preceded by
    // "======== FILE" on a line of its own.
    bool headed = false;
    // Stores, and commands writing one output per file: a file named twice (another spelling,
    // a link) is handled once, under its first name; each later name prints "same file as
    // FIRST". Otherwise every name is handled.
    bool oncePerFile = false;
    // Called once the inputs are expanded and before any work starts, with every file the run
    // will hand to `work` (and those `wanted` may still pass over), in order.
    std::function<void(const std::vector<FileTarget>&)> prepare;
    // Files a worker spends most of its time waiting for the disk on (stores sync every file
    // several times): by default more workers than cores.
    bool waitsOnDisk = false;
    // Called on the printing thread, in the order of the files, with each file's outcome
    // (failed ones included, skipped ones not) before it is counted and printed: it may take the
    // output elsewhere (emptying `out`) or fail the file (setting `error`).
    std::function<void(const FileTarget&, FileOutcome&)> deliver;
    // When set, printed after the last output in place of `end` and `empty`.
    std::function<std::string()> finish;
};

// The files named by `inputs` (folders with `recursive`, "-" for stdin), each with its shown
// name or the error of its input, in the order given; for a command that wants only some of the
// files found in folders, `wanted` says which (nothing: all).
struct ExpandedInput {
    FileTarget target;
    std::optional<std::string> error;
};
std::vector<ExpandedInput> ExpandInputs(const RunnerOptions& options);

// The path a name given by a user stands for: the name's bytes, or, when the name holds \xHH
// escapes and what they decode to exists, the decoded bytes.
std::filesystem::path PathOfGivenName(const std::string& text);

// The files of a run, expanded once (stdin read, folders listed, each file's identity taken),
// for a command that goes over the same files twice: planned, then stored.
class FileList {
public:
    static FileList Expand(const RunnerOptions& options);
    // Files the command found itself (the rows of a sheet): each is handled as a file named on
    // the command line, one with an error fails with it.
    static FileList Of(std::vector<ExpandedInput> targets);

    struct Content;

private:
    explicit FileList(std::shared_ptr<const Content> content) : content_(std::move(content)) {}
    std::shared_ptr<const Content> content_;
    friend int RunFileList(const RunnerOptions& options, const FileList& files, const FileCommand& command);
};

// Expands the inputs, runs the command on each file and prints as described above. Returns 0
// when every file was done (warnings are told on stderr and in the count, they fail nothing),
// 1 when some failed, some was done `failing`, or stdout could not be written, and 2 when a file
// failed for bad usage (a UsageError).
int RunFiles(const RunnerOptions& options, const FileCommand& command);

// RunFiles over a list expanded before; it may be run more than once.
int RunFileList(const RunnerOptions& options, const FileList& files, const FileCommand& command);

// The cores this process may run on (its affinity where the system tells it), at least one.
unsigned UsableCores();

// The workers a run starts for `files` files: -j N, else `perCore` per usable core but at least
// `atLeast`; never more than there are files and never fewer than one.
unsigned WorkerCount(unsigned asked, std::size_t files, unsigned perCore = 1, unsigned atLeast = 1);

} // namespace mxfxmp::host
