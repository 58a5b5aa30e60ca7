#include "host/CmdCheckPages.hpp"

#include "check/HtmlStyle.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

namespace mxfxmp::host {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIndexName = "index.html";

std::string Lower(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// True when `file` is a page this program wrote (its head carries the generator mark), or is
// not there at all.
bool OursOrAbsent(const fs::path& file)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (error || !fs::exists(status))
        return !fs::exists(status);
    if (!fs::is_regular_file(status))
        return false;
    std::ifstream in(file, std::ios::binary);
    std::string head(2048, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head.find(check::kGeneratorMeta) != std::string::npos;
}

std::string WithNumber(std::string_view name, unsigned n)
{
    const std::string_view suffix = ".html";
    const std::string_view stem = name.substr(0, name.size() - suffix.size());
    return std::string(stem) + "~" + std::to_string(n) + std::string(suffix);
}

} // namespace

CheckPageFolder::CheckPageFolder(fs::path folder) : folder_(std::move(folder))
{
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error || !fs::is_directory(folder_))
        throw HostError(Utf8Path(folder_), error ? "cannot create the folder: " + error.message()
                                                 : std::string("is not a folder"));
    if (!OursOrAbsent(folder_ / kIndexName))
        throw HostError(Utf8Path(folder_ / kIndexName), "was not written by mxfxmp check: it is left alone, and the "
                                                        "index cannot be written (choose another --output-dir)");
    taken_.insert(std::string(kIndexName));
}

bool CheckPageFolder::Free(const std::string& name) const
{
    return !taken_.contains(Lower(name)) && OursOrAbsent(folder_ / PathFromUtf8(name));
}

std::string CheckPageFolder::WritePage(std::string_view wanted, const std::string& bytes)
{
    std::string name(wanted);
    for (unsigned n = 2; !Free(name); ++n)
        name = WithNumber(wanted, n);
    taken_.insert(Lower(name));
    Write(name, bytes);
    return name;
}

void CheckPageFolder::WriteIndex(const std::string& bytes) { Write(std::string(kIndexName), bytes); }

void CheckPageFolder::Write(const std::string& name, const std::string& bytes) const
{
    const fs::path target = folder_ / PathFromUtf8(name);
    // Written beside and renamed over: a browser showing the page never sees half of it.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    const fs::path temporary = folder_ / PathFromUtf8("." + name + suffix);
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            const int cause = errno;
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw HostError(Utf8Path(target),
                            "cannot be written" + (cause ? ": " + std::generic_category().message(cause) : std::string()));
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw HostError(Utf8Path(target), "cannot be written: " + error.message());
    }
}

} // namespace mxfxmp::host
