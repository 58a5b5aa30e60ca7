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

    // Writes a page under `wanted` or the next free name; returns the name it got. Throws
    // HostError naming the page when it cannot be written.
    std::string WritePage(std::string_view wanted, const std::string& bytes);
    void WriteIndex(const std::string& bytes);

    const std::filesystem::path& folder() const { return folder_; }

private:
    bool Free(const std::string& name) const;
    void Write(const std::string& name, const std::string& bytes) const;

    std::filesystem::path folder_;
    std::set<std::string> taken_; // names given in this run, in lower case (some file systems ignore case)
};

} // namespace mxfxmp::host
