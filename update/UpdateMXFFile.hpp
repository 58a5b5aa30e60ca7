#pragma once
// The first step of storing a packet: the MXF file's AS-11 metadata takes the packet's values,
// written back in place without moving essence.

#include <cstdint>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

class MXFFileSession;
struct UpdatePlan;

struct UpdateOutcome {
    enum class Result : std::uint8_t {
        NotMaintained, // not an AS-11 file whose metadata this system maintains: left alone
        Unchanged,     // maintained, and the file already held exactly these bytes
        InPlace,       // over the old header metadata and its fill
        Footer,        // relocated into the footer partition
        Failed,        // maintained, but the update did not reach the file
    };
    Result result = Result::NotMaintained;
    std::string cause;            // Failed: why, for the host
    bool failedWhileWriting = false; // Failed after the first byte was written
    std::uint64_t bytesWritten = 0;
    std::uint64_t fileSizeBefore = 0;
    std::uint64_t fileSizeAfter = 0;

    bool updated() const { return result == Result::InPlace || result == Result::Footer || result == Result::Unchanged; }
};

// Writes a plan through the session's handle, after checking that the file is still what the
// plan was made from, and lets the session load afresh afterwards. Raises what the file
// primitives raise; a failure before the first write leaves the file as it was.
void WritePlanThroughSession(MXFFileSession& session, const UpdatePlan& plan);

// Never throws. Everything is read, computed and checked before the first byte is written;
// a failure before then leaves the file exactly as it was.
UpdateOutcome UpdateMXFFileDetailed(const char* mediaPathUtf8, std::string_view packet) noexcept;

// The boolean form: true when changed header metadata was written into the file.
bool UpdateMXFFile(const void* fileReferenceHolder, const char* mediaPathUtf8, bool safeUpdate,
                   const std::string& packet) noexcept;

} // namespace XMP_PLUGIN
