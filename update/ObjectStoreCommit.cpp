#include "update/ObjectStoreCommit.hpp"

#include "mxfaccess/MXFFileSession.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#if MXFXMP_HAVE_REMOTE
#include "remote/ObjectComposition.hpp"
#include "remote/RemoteDataSource.hpp"
#include "remote/S3Client.hpp"
#endif

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>

namespace XMP_PLUGIN {

std::string ObjectReportLines(const ObjectStoreOutcome& o)
{
    return "object-parts: " + std::to_string(o.parts) + "\nobject-uploaded: " + std::to_string(o.bytesUploaded) +
           "\nobject-copied: " + std::to_string(o.bytesCopied) + "\nobject-downloaded: " +
           std::to_string(o.bytesDownloaded) + "\nobject-requests: " + std::to_string(o.requests) + "\n";
}

#if MXFXMP_HAVE_REMOTE

using namespace mxfxmp::remote;

namespace {

// The new object's changed bytes: the patches laid over each other in their order, as runs.
std::vector<ChangedRun> ChangedRuns(const WritePlan& plan, std::uint64_t newSize)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const Patch& p : plan.patches)
        if (!p.bytes.empty() && p.offset < newSize)
            spans.emplace_back(p.offset, std::min<std::uint64_t>(newSize, p.offset + p.bytes.size()));
    std::sort(spans.begin(), spans.end());
    std::vector<ChangedRun> runs;
    for (const auto& [begin, end] : spans) {
        if (!runs.empty() && begin <= runs.back().offset + runs.back().bytes.size()) {
            const std::uint64_t runEnd = runs.back().offset + runs.back().bytes.size();
            if (end > runEnd) runs.back().bytes.resize(static_cast<std::size_t>(end - runs.back().offset));
        } else {
            runs.push_back(ChangedRun{begin, std::vector<std::uint8_t>(static_cast<std::size_t>(end - begin))});
        }
    }
    // Every byte of a run is written by some patch: the later patch wins, as on a disk.
    for (const Patch& p : plan.patches) {
        for (ChangedRun& run : runs) {
            const std::uint64_t runEnd = run.offset + run.bytes.size();
            const std::uint64_t begin = std::max(run.offset, p.offset);
            const std::uint64_t end = std::min<std::uint64_t>(runEnd, p.offset + p.bytes.size());
            if (begin >= end) continue;
            std::copy_n(p.bytes.begin() + static_cast<std::ptrdiff_t>(begin - p.offset), end - begin,
                        run.bytes.begin() + static_cast<std::ptrdiff_t>(begin - run.offset));
        }
    }
    return runs;
}

// Minimum part size: the store's 5 MiB; MXFXMP_S3_MIN_PART lowers it for a store that allows it.
std::uint64_t MinimumPart()
{
    if (const char* text = std::getenv("MXFXMP_S3_MIN_PART")) return std::max<std::uint64_t>(1, std::strtoull(text, nullptr, 10));
    return kMinimumPartSize;
}

XMP_Error NotReplaced(const std::string& why)
{
    return XMP_Error(kXMPErr_ExternalFailure, why + "; the object was not changed");
}

} // namespace

ObjectStoreOutcome CommitObjectStore(MXFFileSession& session, const WritePlan& plan, std::uint64_t newSize,
                                     const std::string& newSidecar)
{
    auto* source = dynamic_cast<RemoteDataSource*>(session.RemoteSource());
    if (!source) throw XMP_Error(kXMPErr_InternalFailure, "the media file is not a remote object");
    const RemoteLocation location = source->Location();
    if (!location.IsS3())
        throw XMP_Error(kXMPErr_BadParam, "a file on a web server cannot be written; only s3:// objects can");
    const ObjectVersion read = source->Version();
    const TransferCounts before = ThreadTransfers();
    ObjectStoreOutcome outcome;
    const auto count = [&] {
        const TransferCounts now = ThreadTransfers();
        outcome.bytesUploaded = now.bytesUploaded - before.bytesUploaded;
        outcome.bytesCopied = now.bytesCopied - before.bytesCopied;
        outcome.bytesDownloaded = now.bytesDownloaded - before.bytesDownloaded;
        outcome.requests = now.requests - before.requests;
    };

    const bool writesObject = !plan.patches.empty() || plan.truncateTo.has_value();
    if (writesObject) {
        const std::vector<ChangedRun> runs = ChangedRuns(plan, newSize);
        std::vector<ComposedPart> parts;
        try {
            parts = ComposeParts(runs, read.size, newSize, MinimumPart());
        } catch (const std::invalid_argument& e) {
            throw NotReplaced(std::string("the update cannot be composed in the store: ") + e.what());
        }
        outcome.parts = static_cast<unsigned>(parts.size());
        std::string uploadId;
        try {
            uploadId = CreateMultipartUpload(location);
        } catch (const RemoteError& e) {
            throw NotReplaced(std::string("no multipart upload could be started: ") + e.what());
        }
        bool completed = false;
        try {
            std::vector<CompletedPart> done;
            for (const ComposedPart& part : parts) {
                const unsigned number = static_cast<unsigned>(done.size() + 1);
                if (!part.upload) {
                    done.push_back({number, UploadPartCopy(location, uploadId, number, read, part.offset,
                                                           part.offset + part.length - 1)});
                    continue;
                }
                // The part's unchanged bytes come from the version read, then the changes go over them.
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(part.length));
                const std::uint64_t oldEnd = std::min(read.size, part.offset + part.length);
                if (oldEnd > part.offset) {
                    const std::vector<std::uint8_t> old = source->Bytes(part.offset, oldEnd - part.offset);
                    std::copy(old.begin(), old.end(), bytes.begin());
                }
                for (const ChangedRun& run : runs) {
                    const std::uint64_t begin = std::max(run.offset, part.offset);
                    const std::uint64_t end = std::min<std::uint64_t>(run.offset + run.bytes.size(), part.offset + part.length);
                    if (begin < end)
                        std::copy_n(run.bytes.begin() + static_cast<std::ptrdiff_t>(begin - run.offset), end - begin,
                                    bytes.begin() + static_cast<std::ptrdiff_t>(begin - part.offset));
                }
                done.push_back({number, UploadPart(location, uploadId, number, bytes)});
            }
            // Tests widen the moment between the parts and the check, to replace the source in it.
            if (const char* pause = std::getenv("MXFXMP_S3_TEST_PAUSE_MS"))
                std::this_thread::sleep_for(std::chrono::milliseconds(std::strtoul(pause, nullptr, 10)));
            // Some stores copy a part whatever its source's ETag is now: the source must still be
            // the version read, or the new object could mix two versions.
            const auto now = HeadObject(location);
            if (!now || now->etag != read.etag || now->size != read.size)
                throw NotReplaced("the object was replaced since it was read (ETag " + read.etag + ", now " +
                                  (now ? now->etag : std::string("gone")) + ")");
            const std::string expected = MultipartETag(done);
            for (unsigned attempt = 1;; ++attempt) {
                try {
                    CompleteMultipartUpload(location, uploadId, done, read.etag);
                    completed = true;
                    break;
                } catch (const RemoteError& e) {
                    if (e.status() == 412)
                        throw NotReplaced("another writer changed the object while this store was composing it");
                    if (e.status() != 0 && e.status() < 500) throw;
                    // No answer (or a failing store): the completion may have happened all the same.
                    const auto after = HeadObject(location);
                    if (after && after->etag == expected) {
                        completed = true;
                        break;
                    }
                    if (!after || after->etag != read.etag)
                        throw NotReplaced("the object was replaced by another writer while this store completed");
                    if (attempt >= kHttpAttempts) throw;
                    // Still the old object: ask again.
                }
            }
        } catch (const XMP_Error&) {
            if (!completed) try { AbortMultipartUpload(location, uploadId); } catch (...) {}
            throw;
        } catch (const std::exception& e) {
            if (!completed) try { AbortMultipartUpload(location, uploadId); } catch (...) {}
            throw NotReplaced(e.what());
        }
    }
    if (!newSidecar.empty()) {
        const auto sidecar = location.Sidecar();
        try {
            PutObject(*sidecar, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(newSidecar.data()),
                                                              newSidecar.size()));
        } catch (const RemoteError& e) {
            if (writesObject)
                throw XMP_Error(kXMPErr_ExternalFailure,
                                "the MXF object was updated, but its sidecar " + sidecar->Shown() +
                                    " could not be written (" + e.what() +
                                    "): the object holds the new metadata, the sidecar the old; the next set writes it");
            throw XMP_Error(kXMPErr_ExternalFailure, "the sidecar " + sidecar->Shown() + " could not be written: " + e.what());
        }
    }
    count();
    return outcome;
}

#else

ObjectStoreOutcome CommitObjectStore(MXFFileSession&, const WritePlan&, std::uint64_t, const std::string&)
{
    throw XMP_Error(kXMPErr_BadParam, "remote files (s3://, http://, https://) are not supported in this build");
}

#endif

} // namespace XMP_PLUGIN
