#include "mxf/RemoteMediaFiles.hpp"

#include "sdk/xmp/XMP_Error.hpp"

#if MXFXMP_HAVE_REMOTE
#include "remote/RemoteDataSource.hpp"
#include "remote/RemoteLocation.hpp"
#include "remote/S3Client.hpp"

#include <stdexcept>
#endif

namespace XMP_PLUGIN {

bool IsRemoteMediaPath(const std::string& path)
{
    std::string start = path.substr(0, 8);
    for (char& c : start)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return start.rfind("s3://", 0) == 0 || start.rfind("http://", 0) == 0 || start.rfind("https://", 0) == 0;
}

#if MXFXMP_HAVE_REMOTE

using namespace mxfxmp::remote;

void RequireRemoteSupport() {}

bool MatchRemoteMXFHeader(const std::string& path)
{
    try {
        const RemoteLocation location = ParseRemoteLocation(path);
        // The host's look at a listed object a moment ago was this check, and kept its answer.
        if (HoldsFirstAnswer(location)) return true;
        RangeAnswer first = ReadRange(location, 0, RemoteDataSource::kHeadWindow, false, nullptr);
        KeepFirstAnswer(location, first);
        return LooksLikeMXF(first.bytes);
    } catch (const RemoteError&) {
        // Not an answer about the format: the session's open asks again and names the failure.
        return true;
    } catch (const std::invalid_argument&) {
        // A location that does not parse is no file of this format, as a path that cannot be
        // converted; any other failure is the host's to hear.
        return false;
    }
}

std::optional<std::string> ReadRemoteSidecar(const std::string& mediaPath, std::uint64_t limit)
{
    try {
        const auto sidecar = ParseRemoteLocation(mediaPath).Sidecar();
        if (!sidecar) return std::nullopt;
        auto bytes = GetSmallObject(*sidecar, limit);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    } catch (const RemoteError& e) {
        if (e.status() == 403 && !ParseRemoteLocation(mediaPath).IsS3()) return std::nullopt; // a server that hides what it lacks
        // A key the store cannot hold (one too long) names no sidecar; a store would then fail to write it.
        if (e.status() == 400 && (e.code() == "InvalidObjectName" || e.code() == "KeyTooLongError")) return std::nullopt;
        throw XMP_Error(kXMPErr_ExternalFailure, "the sidecar " + RemoteSidecarShown(mediaPath) + " cannot be read: " + e.what());
    } catch (const std::invalid_argument& e) {
        throw XMP_Error(kXMPErr_BadParam, std::string(e.what()));
    }
}

std::string RemoteShown(const std::string& path)
{
    return ShownLocation(path);
}

std::string RemoteSidecarShown(const std::string& mediaPath)
{
    try {
        const auto sidecar = ParseRemoteLocation(mediaPath).Sidecar();
        return sidecar ? sidecar->Shown() : std::string();
    } catch (const std::invalid_argument&) {
        return {}; // a location that does not parse has no sidecar to name (nothing is read here)
    }
}

bool IsWritableRemote(const std::string& mediaPath)
{
    try {
        return ParseRemoteLocation(mediaPath).IsS3();
    } catch (const std::invalid_argument&) {
        return false; // a location that does not parse cannot be written (nothing is read here)
    }
}

#else

void RequireRemoteSupport()
{
    throw XMP_Error(kXMPErr_BadParam, "remote files (s3://, http://, https://) are not supported in this build");
}

bool MatchRemoteMXFHeader(const std::string&)
{
    return false;
}

std::optional<std::string> ReadRemoteSidecar(const std::string&, std::uint64_t)
{
    RequireRemoteSupport();
    return std::nullopt;
}

std::string RemoteShown(const std::string& path)
{
    return path.substr(0, path.find_first_of("?#"));
}

std::string RemoteSidecarShown(const std::string&)
{
    return {};
}

bool IsWritableRemote(const std::string&)
{
    return false;
}

#endif

} // namespace XMP_PLUGIN
