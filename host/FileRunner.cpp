// The multi-file runner: input expansion, the worker pool, ordered output, the closing count.

#include "host/FileRunner.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#if defined(_WIN32)
#include <io.h>
#else
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/HostError.hpp"
#include "host/NameText.hpp"
#include "host/PathText.hpp"
#include "host/RemoteInputs.hpp"
#include "host/StandardOutput.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace mxfxmp::host {

namespace fs = std::filesystem;

namespace {

// How far ahead of the file being printed the workers may run: bounds the outputs held in memory
// when one early file is slow. Wide enough that workers seldom wait for the printer.
constexpr std::size_t kMinimumLookahead = 256;
constexpr std::size_t kLookaheadPerWorker = 32;
// A progress line appears only for runs that take a while, and changes at most this often.
constexpr auto kProgressDelay = std::chrono::milliseconds(800);
constexpr auto kProgressInterval = std::chrono::milliseconds(150);

struct Entry {
    FileTarget target;
    std::optional<std::string> inputError; // the input itself failed (no such file, a folder without -r)
    std::size_t folder = SIZE_MAX;         // index of the folder it was found in, if any
    std::optional<std::string> identity;   // of the file it names, when known
    std::size_t sameAs = SIZE_MAX;         // oncePerFile: the earlier entry naming the same file
};

struct FolderInput {
    std::string shown;
    std::size_t wanted = 0;   // files of it the command handled
    std::size_t repeated = 0; // files of it already named or found before
};

struct Inputs {
    std::vector<Entry> entries;
    std::vector<FolderInput> folders;
    bool expanded = false; // a folder or "-" was among the inputs
};

bool StderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

void WriteStderr(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// What tells two names of one file apart from names of two files: the device and inode of what
// the name leads to (through links); where the system gives none, the canonical path.
std::optional<std::string> FileIdentity(const fs::path& path)
{
    if (IsRemoteInput(Utf8Path(path)))
        return Utf8Path(path);
#if !defined(_WIN32)
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    return std::nullopt;
#else
    std::error_code error;
    fs::path key = fs::weakly_canonical(path, error);
    if (error)
        return std::nullopt;
    return Utf8Path(key);
#endif
}

// The stdin list of "-": one path a line (CR LF too), or NUL-terminated with -0.
std::vector<std::string> StdinNames(bool nullSeparated)
{
    std::vector<std::string> names;
    std::string name;
    while (std::getline(std::cin, name, nullSeparated ? '\0' : '\n')) {
        if (!nullSeparated && !name.empty() && name.back() == '\r')
            name.pop_back();
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

class InputExpander {
public:
    InputExpander(bool recursive, bool nullSeparated) : recursive_(recursive), nullSeparated_(nullSeparated) {}

    Inputs Expand(const std::vector<std::string>& texts)
    {
        for (const auto& text : texts) {
            if (text == "-") {
                inputs_.expanded = true;
                for (const auto& name : StdinNames(nullSeparated_))
                    AddNamed(name);
                continue;
            }
            AddNamed(text);
        }
        return std::move(inputs_);
    }

private:
    void AddNamed(const std::string& text)
    {
        if (IsRemoteInput(text))
            return AddRemote(text);
        const fs::path path = PathOfGivenName(text);
        const std::string shown = ShownName(Utf8Path(path));
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            if (!recursive_)
                return AddFailed(path, shown, "is a folder (give -r to handle the files in it)");
            return AddFolder(shown, path);
        }
        if (!fs::exists(status))
            return AddFailed(path, shown, error && error != std::errc::no_such_file_or_directory
                                              ? error.message()
                                              : std::string("no such file"));
        AddFile(FileTarget{path, shown}, SIZE_MAX);
    }

    void AddFolder(const std::string& shown, const fs::path& folder)
    {
        inputs_.expanded = true;
        const std::size_t index = inputs_.folders.size();
        inputs_.folders.push_back(FolderInput{shown, 0});
        std::vector<fs::path> found;
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            std::error_code typeError;
            if (it->is_regular_file(typeError))
                found.push_back(it->path());
        }
        std::sort(found.begin(), found.end());
        for (const auto& file : found) {
            // A folder given twice, or a file given and found below a folder: the same name again.
            if (!foundNames_.insert(Utf8Path(file)).second) {
                ++inputs_.folders[index].repeated;
                continue;
            }
            AddFile(FileTarget{file, ShownName(Utf8Path(file))}, index);
        }
        if (error)
            AddFailed(folder, shown, "cannot list the folder: " + error.message());
    }

    // An object, a URL, or with -r the objects below an S3 prefix (like a folder's files, each
    // looked at before the command takes it).
    void AddRemote(const std::string& text)
    {
        const std::string shown = ShownRemote(text);
        RemoteExpansion found = ExpandRemoteInput(text, recursive_);
        if (found.error)
            return AddFailed(PathFromUtf8(text), shown, *found.error);
        if (!found.listed) {
            AddFile(FileTarget{PathFromUtf8(text), shown}, SIZE_MAX);
            return;
        }
        inputs_.expanded = true;
        const std::size_t index = inputs_.folders.size();
        inputs_.folders.push_back(FolderInput{shown, 0});
        for (const auto& object : found.objects) {
            if (!foundNames_.insert(object).second) {
                ++inputs_.folders[index].repeated;
                continue;
            }
            FileTarget target{PathFromUtf8(object), object};
            target.sidecarUnlisted = found.withSidecar.count(object) == 0;
            AddFile(std::move(target), index);
        }
    }

    void AddFile(FileTarget target, std::size_t folder)
    {
        if (folder == SIZE_MAX)
            foundNames_.insert(Utf8Path(target.path));
        auto identity = FileIdentity(target.path);
        inputs_.entries.push_back(Entry{std::move(target), std::nullopt, folder, std::move(identity), SIZE_MAX});
    }

    void AddFailed(const fs::path& path, const std::string& shown, std::string why)
    {
        inputs_.entries.push_back(Entry{FileTarget{path, shown}, std::move(why), SIZE_MAX, std::nullopt, SIZE_MAX});
    }

    bool recursive_;
    bool nullSeparated_;
    Inputs inputs_;
    std::set<std::string> foundNames_;
};

// Links each later name of a file to the first one (for commands that handle a file once).
void MarkRepeatedFiles(Inputs& inputs)
{
    std::map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < inputs.entries.size(); ++i) {
        Entry& entry = inputs.entries[i];
        if (!entry.identity)
            continue;
        const auto [at, added] = first.emplace(*entry.identity, i);
        if (!added)
            entry.sameAs = at->second;
    }
}

FileOutcome RunOne(const FileCommand& command, const Entry& entry)
{
    if (command.oncePerFile && entry.sameAs != SIZE_MAX)
        return {}; // told at print time, under the name it repeats
    if (entry.inputError) {
        FileOutcome failed;
        failed.error = *entry.inputError;
        return failed;
    }
    try {
        if (entry.folder != SIZE_MAX && command.wanted && !command.wanted(entry.target.path)) {
            FileOutcome skipped;
            skipped.skipped = true;
            return skipped;
        }
        return command.work(entry.target);
    } catch (const HostError& error) {
        // Messages name the file once, at the start of the line.
        const std::string& what = error.WhatFailed();
        FileOutcome failed;
        failed.error = what.empty() || what == entry.target.shown || what == Utf8Path(entry.target.path)
                           ? error.Why()
                           : what + ": " + error.Why();
        failed.badUsage = error.BadUsage();
        return failed;
    } catch (const XMP_Error& error) {
        // What the XMP core or the plug-in's own code (run by check) raised: a read failure names
        // its operation and offset, a core failure its cause.
        FileOutcome failed;
        failed.error = std::string(error.GetErrMsg()) + " (code " + std::to_string(error.GetID()) + ")";
        return failed;
    } catch (const std::exception& error) {
        FileOutcome failed;
        failed.error = std::string("internal error: ") + error.what();
        return failed;
    } catch (...) {
        FileOutcome failed;
        failed.error = "internal error";
        return failed;
    }
}

// Results flow from the workers to the printing thread through this.
class ResultBoard {
public:
    ResultBoard(std::size_t count, std::size_t lookahead)
        : results_(count), ready_(count, false), lookahead_(lookahead)
    {
    }

    // The next index a worker should do, or nothing when all are taken. Waits while the worker
    // would run too far ahead of the printer.
    std::optional<std::size_t> Claim()
    {
        std::unique_lock lock(mutex_);
        const std::size_t index = next_++;
        if (index >= results_.size())
            return std::nullopt;
        if (index >= printed_ + lookahead_) {
            ++parked_;
            workerWake_.wait(lock, [&] { return index < printed_ + lookahead_; });
            --parked_;
        }
        return index;
    }

    void Post(std::size_t index, FileOutcome outcome)
    {
        {
            std::lock_guard lock(mutex_);
            results_[index] = std::move(outcome);
            ready_[index] = true;
        }
        printerWake_.notify_one();
    }

    // Waits for result `index` (at most `timeout`); nothing when it is not ready yet.
    std::optional<FileOutcome> Take(std::size_t index, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!printerWake_.wait_for(lock, timeout, [&] { return ready_[index]; })) {
            const bool parked = parked_ > 0;
            lock.unlock();
            if (parked)
                workerWake_.notify_all();
            return std::nullopt;
        }
        FileOutcome outcome = std::move(results_[index]);
        results_[index] = FileOutcome{};
        printed_ = index + 1;
        // Parked workers are woken once a quarter of the window has freed, not after every file:
        // waking them all per printed file starved the printer. A parked worker's index lies at
        // most one window ahead, so it is free again by the next such wake at the latest.
        const bool wake = parked_ > 0 && printed_ % std::max<std::size_t>(1, lookahead_ / 4) == 0;
        lock.unlock();
        if (wake)
            workerWake_.notify_all();
        return outcome;
    }

private:
    std::mutex mutex_;
    std::condition_variable workerWake_, printerWake_;
    std::vector<FileOutcome> results_;
    std::vector<bool> ready_;
    std::size_t next_ = 0;
    std::size_t printed_ = 0;
    std::size_t parked_ = 0; // workers waiting in Claim
    std::size_t lookahead_;
};

class ProgressLine {
public:
    ProgressLine(bool enabled, std::size_t total)
        : enabled_(enabled && total > 1), total_(total), start_(Clock::now())
    {
    }
    ~ProgressLine() { Clear(); }

    void Show(std::size_t done)
    {
        if (!enabled_)
            return;
        const auto now = Clock::now();
        if (now - start_ < kProgressDelay || (shownLength_ > 0 && now - lastShown_ < kProgressInterval))
            return;
        lastShown_ = now;
        std::string text = "mxfxmp: " + std::to_string(done) + "/" + std::to_string(total_) + " files";
        const std::size_t length = text.size();
        if (length < shownLength_)
            text.append(shownLength_ - length, ' ');
        WriteStderr("\r" + text);
        shownLength_ = length;
    }

    // Removes the line, so that a message can take its place.
    void Clear()
    {
        if (shownLength_ == 0)
            return;
        WriteStderr("\r" + std::string(shownLength_, ' ') + "\r");
        shownLength_ = 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    std::size_t total_;
    Clock::time_point start_;
    Clock::time_point lastShown_{};
    std::size_t shownLength_ = 0;
};

std::string Files(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " file" : " files");
}

} // namespace

unsigned UsableCores()
{
#if defined(__linux__)
    // The cores this process may run on (taskset, a container's cpuset), not all the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned WorkerCount(unsigned asked, std::size_t files, unsigned perCore, unsigned atLeast)
{
    unsigned workers = asked != 0 ? asked : std::max(UsableCores() * perCore, atLeast);
    if (workers == 0)
        workers = 1;
    if (files < workers)
        workers = static_cast<unsigned>(std::max<std::size_t>(files, 1));
    return workers;
}

CLI::Option* AddFileArguments(CLI::App& command, RunnerOptions& options, const std::string& fileHelp)
{
    AddRunnerFlags(command, options);
    return command.add_option("FILE", options.inputs, fileHelp + "; a folder with -r; - reads paths from stdin")
        ->required()
        ->type_name("FILE...");
}

void AddRunnerFlags(CLI::App& command, RunnerOptions& options)
{
    command.add_flag("-r,--recursive", options.recursive,
                     "Handle the files in folders and their subfolders (MXF files, told by their content)");
    command.add_option("-j,--jobs", options.jobs, "Files handled at once (default: the cores this process may use; for stores, which wait "
                       "on the disk, and remote files, which wait on the network, four a core and at least 16)")
        ->check(CLI::Range(1u, 1024u))
        ->type_name("N");
    command.add_flag("-q,--quiet", options.quiet, "Print no summary and no progress");
    command.add_flag("-0,--null", options.nullSeparated,
                     "Paths on stdin (-) end with a NUL byte instead of a line end (find -print0)");
}

fs::path PathOfGivenName(const std::string& text)
{
    if (HoldsNameEscapes(text)) {
        const fs::path decoded = PathFromUtf8(DecodedName(text));
        std::error_code error;
        if (fs::exists(fs::symlink_status(decoded, error)))
            return decoded;
    }
    return PathFromUtf8(text);
}

std::vector<ExpandedInput> ExpandInputs(const RunnerOptions& options)
{
    Inputs inputs = InputExpander(options.recursive, options.nullSeparated).Expand(options.inputs);
    std::vector<ExpandedInput> expanded;
    expanded.reserve(inputs.entries.size());
    for (auto& entry : inputs.entries)
        expanded.push_back(ExpandedInput{std::move(entry.target), std::move(entry.inputError)});
    return expanded;
}

namespace {

int RunEntries(const RunnerOptions& options, Inputs inputs, const FileCommand& command);

} // namespace

int RunFiles(const RunnerOptions& options, const FileCommand& command)
{
    return RunEntries(options, InputExpander(options.recursive, options.nullSeparated).Expand(options.inputs), command);
}

struct FileList::Content {
    Inputs inputs;
};

FileList FileList::Expand(const RunnerOptions& options)
{
    return FileList(std::make_shared<const Content>(
        Content{InputExpander(options.recursive, options.nullSeparated).Expand(options.inputs)}));
}

FileList FileList::Of(std::vector<ExpandedInput> targets)
{
    Inputs inputs;
    for (auto& target : targets) {
        auto identity = target.error ? std::nullopt : FileIdentity(target.target.path);
        inputs.entries.push_back(Entry{std::move(target.target), std::move(target.error), SIZE_MAX,
                                       std::move(identity), SIZE_MAX});
    }
    inputs.expanded = true;
    return FileList(std::make_shared<const Content>(Content{std::move(inputs)}));
}

int RunFileList(const RunnerOptions& options, const FileList& files, const FileCommand& command)
{
    return RunEntries(options, files.content_->inputs, command);
}

namespace {

int RunEntries(const RunnerOptions& options, Inputs inputs, const FileCommand& command)
{
    if (command.oncePerFile)
        MarkRepeatedFiles(inputs);
    const std::size_t total = inputs.entries.size();
    for (std::size_t i = 0; i < total; ++i)
        inputs.entries[i].target.index = i;
    if (command.prepare) {
        std::vector<FileTarget> targets;
        targets.reserve(total);
        for (const Entry& entry : inputs.entries)
            if (!entry.inputError && !(command.oncePerFile && entry.sameAs != SIZE_MAX))
                targets.push_back(entry.target);
        command.prepare(targets);
    }
    // A store waits on its syncs most of the time, and a remote file on the round trips of its
    // few requests: four workers a core, and no fewer than sixteen on a small machine, keep the
    // disk's queue or the network full while the cores are free.
    const bool waits = command.waitsOnDisk ||
                       std::any_of(inputs.entries.begin(), inputs.entries.end(),
                                   [](const Entry& entry) { return IsRemoteInput(Utf8Path(entry.target.path)); });
    const unsigned workers = WorkerCount(options.jobs, total, waits ? 4 : 1, waits ? 16 : 1);

    ResultBoard board(total, std::max(kMinimumLookahead, kLookaheadPerWorker * workers));
    std::vector<std::jthread> pool;
    pool.reserve(workers);
    // A single file is done on this thread: a run of one file behaves as a plain program does
    // (its calls in one thread, in order), which tools that trace or inject faults rely on.
    if (total == 1)
        board.Post(0, RunOne(command, inputs.entries[0]));
    for (unsigned w = 0; w < workers && total > 1; ++w) {
        pool.emplace_back([&] {
            while (const auto index = board.Claim())
                board.Post(*index, RunOne(command, inputs.entries[*index]));
        });
    }

    ProgressLine progress(!options.quiet && StderrIsTerminal(), total);
    std::size_t done = 0, failed = 0, warned = 0, failing = 0, outputs = 0, notMatching = 0, sidecarOnly = 0,
                repeated = 0, unchanged = 0;
    bool outputLost = false, misused = false;
    auto print = [&](std::string_view text) {
        if (!outputLost && !WriteStdout(text))
            outputLost = true;
    };
    auto printOutput = [&](const Entry& entry, const std::string& text) {
        print(outputs == 0 ? command.begin : command.separator);
        if (command.headed && total > 1)
            print("======== " + entry.target.shown + "\n");
        print(text);
        ++outputs;
    };
    for (std::size_t i = 0; i < total; ++i) {
        std::optional<FileOutcome> outcome;
        while (!(outcome = board.Take(i, kProgressInterval)))
            progress.Show(i);
        const Entry& entry = inputs.entries[i];
        if (command.oncePerFile && entry.sameAs != SIZE_MAX) {
            ++repeated;
            if (!options.quiet)
                printOutput(entry, "same file as " + inputs.entries[entry.sameAs].target.shown + "\n");
            progress.Show(i + 1);
            continue;
        }
        if (outcome->skipped)
            continue;
        if (entry.folder != SIZE_MAX)
            ++inputs.folders[entry.folder].wanted;
        if (command.deliver)
            command.deliver(entry.target, *outcome);
        if (!outcome->warnings.empty() || !outcome->notes.empty() || outcome->error)
            progress.Clear();
        for (const auto& note : outcome->notes)
            WriteStderr("mxfxmp: " + entry.target.shown + ": note: " + note + "\n");
        for (const auto& warning : outcome->warnings)
            WriteStderr("mxfxmp: " + entry.target.shown + ": warning: " + warning + "\n");
        if (outcome->error) {
            ++failed;
            misused = misused || outcome->badUsage;
            WriteStderr("mxfxmp: " + entry.target.shown + ": " + *outcome->error + "\n");
            continue;
        }
        if (outcome->notMatching) {
            ++notMatching;
            progress.Show(i + 1);
            continue;
        }
        if (outcome->unchanged)
            ++unchanged;
        else
            ++done;
        if (outcome->sidecarOnly)
            ++sidecarOnly;
        // A file done `failing` is counted as such only, even when its warnings say why.
        if (outcome->failing)
            ++failing;
        else if (!outcome->warnings.empty())
            ++warned;
        if (!outcome->out.empty())
            printOutput(entry, outcome->out);
        progress.Show(i + 1);
    }
    pool.clear(); // every worker has finished: all results were taken
    progress.Clear();
    if (command.finish)
        print(command.finish());
    else
        print(outputs > 0 ? command.end : command.empty);

    for (const auto& folder : inputs.folders) {
        if (folder.wanted == 0 && folder.repeated == 0)
            WriteStderr("mxfxmp: " + folder.shown + ": no " + command.wantedNoun + " found in this folder\n");
    }
    if (const auto lost = FinishStdout()) {
        WriteStderr("mxfxmp: standard output: " + (lost->empty() ? std::string("write failed") : *lost) + "\n");
        outputLost = true;
    }
    const std::size_t handled = done + failed + notMatching + unchanged;
    if (handled == 0 && repeated == 0 && inputs.folders.empty())
        WriteStderr("mxfxmp: no files to handle\n");
    // Under -q the count still tells of stores that reached only the sidecar: the files keep
    // their old values, which nothing else would say.
    if ((!options.quiet || sidecarOnly > 0) && (total != 1 || inputs.expanded)) {
        std::string line = Files(done) + " " + command.doneVerb;
        if (sidecarOnly > 0)
            line = Files(done - sidecarOnly) + " " + command.doneVerb + " in the MXF file, " +
                   std::to_string(sidecarOnly) + " sidecar only";
        line += ", " + std::to_string(failed) + " failed";
        if (failing > 0)
            line += ", " + std::to_string(failing) + " " + command.failingNoun;
        if (warned > 0)
            line += ", " + std::to_string(warned) + " with warnings";
        if (unchanged > 0)
            line += ", " + std::to_string(unchanged) + " unchanged";
        if (notMatching > 0)
            line += ", " + std::to_string(notMatching) + " not matching";
        if (repeated > 0)
            line += ", " + std::to_string(repeated) + (repeated == 1 ? " name" : " names") + " of a file named before";
        WriteStderr(line + "\n");
    }
    if (misused)
        return kExitUsage;
    if (failed > 0 || failing > 0 || outputLost || (handled == 0 && repeated == 0))
        return kExitFailure;
    return kExitSuccess;
}

} // namespace

} // namespace mxfxmp::host
