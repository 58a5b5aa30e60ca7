// Write access as the system answers it for this user.

#include "host/WriteAccess.hpp"

#include "host/PathText.hpp"
#include "host/RemoteInputs.hpp"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace mxfxmp::host {

namespace {

// Asks the system without opening or changing anything. On POSIX systems access() judges by the
// real user id, not the effective one.
bool MayWrite(const std::filesystem::path& path)
{
#if defined(_WIN32)
    return _waccess(path.c_str(), 2) == 0;
#else
    return ::access(path.c_str(), W_OK) == 0;
#endif
}

} // namespace

std::string DescribeWriteAccess(const std::filesystem::path& file)
{
    const std::string text = Utf8Path(file);
    // Remote names are answered first, since the file system calls below would take them for local
    // paths.
    if (IsRemoteInput(text))
        return text.rfind("s3://", 0) == 0 ? "an object in a bucket: updated by a multipart upload in the store"
                                          : "a file on a web server: read only";
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    // symlink_status looks at the link itself while exists follows it, so a dangling link is told
    // apart from a missing file.
    if (std::filesystem::is_symlink(status) && !std::filesystem::exists(file, error))
        return "a link to nothing";
    if (std::filesystem::exists(status)) {
        if (std::filesystem::is_directory(file, error))
            return "a folder, not a file";
        return MayWrite(file) ? "writable" : "read-only for this user";
    }
    // A bare name such as clip.mxf has no parent path, so the current folder is asked instead.
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    return MayWrite(folder) ? "not there; can be created" : "not there; its folder is read-only for this user";
}

// File, sidecar and folder are asked in that order and the first refusal is returned. A file or
// sidecar that does not exist is passed over, leaving the folder to decide.
std::optional<std::string> DescribeStoreDenied(const std::filesystem::path& file)
{
    std::error_code error;
    if (std::filesystem::exists(file, error) && !MayWrite(file))
        return "permission denied: this user may not write the file";
    std::filesystem::path sidecar = file;
    // Appends rather than replaces the extension: clip.mxf gives clip.mxf.xmp.
    sidecar += ".xmp";
    if (std::filesystem::exists(sidecar, error) && !MayWrite(sidecar))
        return "permission denied: this user may not write its sidecar " + sidecar.filename().string();
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    if (!MayWrite(folder))
        return "permission denied: this user may not create files in its folder (the sidecar and the undo "
               "journal are written there)";
    return std::nullopt;
}

} // namespace mxfxmp::host
