#include "check/ReadJournal.hpp"

#include "sdk/xmp/XMP_Error.hpp"
#include "update/CommitStore.hpp"
#include "update/UpdateJournal.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace mxfxmp::check {

namespace {

// Journals hold the old bytes of the metadata region, seldom more than a few megabytes; a larger
// one is reported without being read.
constexpr std::uint64_t kMaxJournalRead = std::uint64_t{64} << 20;

// The roll-back's own judgement of the interrupted store (the journal's owner, identity, and
// whether the file still holds that update's bytes); the journal it would apply, or none.
std::optional<std::string> JudgeLikeRollBack(const std::string& mediaPath, Host_IO::FileHandle handle, std::string& problem)
{
    XMP_PLUGIN::HostCommitFiles files;
    const std::unique_ptr<XMP_PLUGIN::CommitFile> media = XMP_PLUGIN::WrapHandle(handle, false);
    try {
        return XMP_PLUGIN::InterruptedStoreOf(mediaPath, *media, files);
    } catch (const XMP_Error& e) {
        problem = e.GetErrMsg();
        return std::nullopt;
    }
}

} // namespace

JournalFacts ReadJournalFacts(const std::string& mediaPath, Host_IO::FileHandle mediaHandle)
{
    JournalFacts j;
    std::string problem;
    const std::optional<std::string> applied = JudgeLikeRollBack(mediaPath, mediaHandle, problem);
    std::string path = XMP_PLUGIN::JournalPathFor(mediaPath);
    if (applied && *applied != path)
        path = *applied; // a store through another name of the file
    if (Host_IO::GetFileMode(path) != Host_IO::FileMode::IsFile) {
        if (!problem.empty()) {
            j.present = true;
            j.name = std::string(XMP_PLUGIN::FileNameOf(path));
            j.problem = problem;
        }
        return j;
    }
    j.present = true;
    j.name = std::string(XMP_PLUGIN::FileNameOf(path));
    const Host_IO::FileHandle handle = Host_IO::Open(path, true);
    if (handle == Host_IO::kInvalidFileHandle) {
        j.problem = "it vanished while being read";
        return j;
    }
    struct Closer {
        Host_IO::FileHandle h;
        ~Closer() { Host_IO::Close(h); }
    } closer{handle};
    j.size = static_cast<std::uint64_t>(Host_IO::Length(handle));
    if (j.size > kMaxJournalRead)
        return j;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(j.size));
    std::size_t got = 0;
    Host_IO::Seek(handle, 0, SeekMode::FromStart);
    while (got < bytes.size()) {
        const std::uint32_t n = Host_IO::Read(handle, bytes.data() + got,
                                              static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - got, Host_IO::kMaxRequest)));
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    try {
        const XMP_PLUGIN::UpdateJournal journal = XMP_PLUGIN::DecodeJournal(bytes);
        const std::string_view media = XMP_PLUGIN::FileNameOf(mediaPath);
        if (path == XMP_PLUGIN::JournalPathFor(mediaPath) && journal.mediaName != media)
            j.problem = "it belongs to " + journal.mediaName;
        else
            j.ranges = journal.ranges.size();
    } catch (const XMP_PLUGIN::JournalRefused& e) {
        j.problem = e.what();
    }
    if (j.problem.empty())
        j.problem = problem;
    return j;
}

} // namespace mxfxmp::check
