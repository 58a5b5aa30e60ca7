#pragma once
// `mxfxmp check --format html --output-dir OUT`: the folder the pages and their index go to.
// Each page gets a name of its own, derived from its file's path; a name this run gave already,
// or a file there that another program wrote, is passed over for the next free one ("~2"), so
// that nothing else in the folder is ever replaced. Every page is written whole or not at all.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace mxfxmp::host {

class CheckPageFolder {
public:
    // Creates the folder when it is not there. Throws HostError when it cannot be, or when an
    // index.html in it is not one this program wrote (it would have to be replaced).
    explicit CheckPageFolder(std::filesystem::path folder);

    // Writes a page's bytes to a temporary file in the folder (on any thread, several at once)
    // and returns its path. Throws HostError when it cannot be written.
    std::filesystem::path Stage(const std::string& bytes) const;
    // Whether `name` may take a page: not there, or a page of this program (any thread).
    bool Replaceable(const std::string& name) const;
    enum class Holder { Free, SamePage, Foreign };
    // What `name` holds for a page of `bytes` (any thread): nothing or another page of this
    // program (Free), these very bytes (SamePage: an earlier run over an unchanged file; it is
    // left as it is), or a file another program wrote.
    Holder HolderOf(const std::string& name, std::string_view bytes) const;
    // Keeps `wanted`, or the next name not kept yet, for a page of this run and returns it; the
    // folder is not looked at. Called in the order of the files, one at a time.
    std::string Reserve(std::string_view wanted);
    // Writes a page's bytes under `name`, which Replaceable allowed (any thread): whole or not at
    // all. Throws HostError when it cannot be written.
    void Write(const std::string& name, const std::string& bytes) const;
    // Gives a staged page the name `name` (any thread). Throws HostError when the rename fails;
    // the staged file is gone either way.
    void Rename(const std::filesystem::path& staged, const std::string& name) const;
    // Gives a staged page `wanted` or the next name that is neither kept for this run nor taken
    // by a file another program wrote, and returns it. Called in the order of the files, one at
    // a time. Throws as Rename.
    std::string Place(const std::filesystem::path& staged, std::string_view wanted);
    // Removes a staged page that will not be placed.
    static void Discard(const std::filesystem::path& staged);
    void WriteIndex(const std::string& bytes);

    const std::filesystem::path& folder() const { return folder_; }

private:
    bool Free(const std::string& name) const;
    std::filesystem::path StagedName() const;
    bool WriteUnnamed(const std::string& name, const std::string& bytes) const;

    std::filesystem::path folder_;
    std::set<std::string> taken_; // names given in this run, in lower case (some file systems ignore case)
};

} // namespace mxfxmp::host
