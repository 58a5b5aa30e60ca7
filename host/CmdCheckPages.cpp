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

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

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

// What a page's name holds now: nothing or a page this program wrote (its head carries the
// generator mark), the very bytes of the page to write, or something else. One read tells.
CheckPageFolder::Holder HolderOfFile(const fs::path& file, std::string_view page)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (error || !fs::exists(status))
        return fs::exists(status) ? CheckPageFolder::Holder::Foreign : CheckPageFolder::Holder::Free;
    if (!fs::is_regular_file(status))
        return CheckPageFolder::Holder::Foreign;
    std::ifstream in(file, std::ios::binary);
    // One byte more than the page tells a longer file apart.
    std::string head(std::max<std::size_t>(2048, page.size() + 1), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (!page.empty() && head == page)
        return CheckPageFolder::Holder::SamePage;
    return std::string_view(head).substr(0, 2048).find(check::kGeneratorMeta) != std::string_view::npos
               ? CheckPageFolder::Holder::Free
               : CheckPageFolder::Holder::Foreign;
}

// True when `file` is a page this program wrote, or is not there at all.
bool OursOrAbsent(const fs::path& file) { return HolderOfFile(file, {}) == CheckPageFolder::Holder::Free; }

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

CheckPageFolder::Holder CheckPageFolder::HolderOf(const std::string& name, std::string_view bytes) const
{
    return HolderOfFile(folder_ / PathFromUtf8(name), bytes);
}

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
    const fs::path staged = StagedName();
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

fs::path CheckPageFolder::StagedName() const
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".mxfxmp-check-%016llx.tmp", static_cast<unsigned long long>(random()));
    return folder_ / name;
}

void CheckPageFolder::Write(const std::string& name, const std::string& bytes) const
{
    if (!WriteUnnamed(name, bytes))
        Rename(Stage(bytes), name);
}

#if defined(__linux__)
namespace {

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

} // namespace

// The page written to a file without a name in the folder, then linked under its name: it
// appears whole, and its inode is made without holding the folder's lock, which the workers
// writing a thousand pages would otherwise queue on. False when the file system or /proc does
// not offer it: then the page is staged under a name of its own.
bool CheckPageFolder::WriteUnnamed(const std::string& name, const std::string& bytes) const
{
    const Descriptor file{::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
    if (file.fd < 0)
        return false;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int cause = n < 0 ? errno : ENOSPC;
            throw HostError(Utf8Path(folder_), "cannot write a page: " + std::generic_category().message(cause));
        }
        done += static_cast<std::size_t>(n);
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd);
    const fs::path target = folder_ / PathFromUtf8(name);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // An earlier page of this program holds the name: linked beside it, then renamed over it.
    for (;;) {
        const fs::path staged = StagedName();
        if (::linkat(AT_FDCWD, self, AT_FDCWD, staged.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            Rename(staged, name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
}
#else
bool CheckPageFolder::WriteUnnamed(const std::string&, const std::string&) const { return false; }
#endif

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
