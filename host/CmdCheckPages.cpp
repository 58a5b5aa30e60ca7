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

bool CheckPageFolder::Replaceable(const std::string& name) const { return OursOrAbsent(folder_ / PathFromUtf8(name)); }

bool CheckPageFolder::Free(const std::string& name) const { return !taken_.contains(Lower(name)) && Replaceable(name); }

std::string CheckPageFolder::Reserve(std::string_view wanted)
{
    std::string name(wanted);
    for (unsigned n = 2; taken_.contains(Lower(name)); ++n)
        name = WithNumber(wanted, n);
    taken_.insert(Lower(name));
    return name;
}

std::string CheckPageFolder::Place(const fs::path& staged, std::string_view wanted)
{
    std::string name(wanted);
    for (unsigned n = 2; !Free(name); ++n)
        name = WithNumber(wanted, n);
    taken_.insert(Lower(name));
    Rename(staged, name);
    return name;
}

void CheckPageFolder::WriteIndex(const std::string& bytes) { Rename(Stage(bytes), std::string(kIndexName)); }

// Written beside and renamed over: a browser showing a page never sees half of it, and the
// pages are written by the workers while the names are given in order.
fs::path CheckPageFolder::Stage(const std::string& bytes) const
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".mxfxmp-check-%016llx.tmp", static_cast<unsigned long long>(random()));
    const fs::path staged = folder_ / name;
    errno = 0;
    std::ofstream out(staged, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        const int cause = errno;
        Discard(staged);
        throw HostError(Utf8Path(folder_), "cannot write a page" +
                                               (cause ? ": " + std::generic_category().message(cause) : std::string()));
    }
    return staged;
}

void CheckPageFolder::Discard(const fs::path& staged)
{
    std::error_code ignored;
    fs::remove(staged, ignored);
}

void CheckPageFolder::Rename(const fs::path& staged, const std::string& name) const
{
    const fs::path target = folder_ / PathFromUtf8(name);
    std::error_code error;
    fs::rename(staged, target, error);
    if (error) {
        Discard(staged);
        throw HostError(Utf8Path(target), "cannot be written: " + error.message());
    }
}

} // namespace mxfxmp::host
