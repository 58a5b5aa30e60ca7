/*
 * Implements a file object that keeps its own length and offset beside the system's, so bounds are
 * checked without asking the system again. Each operation must leave both in step with the handle,
 * because Read and Write act at the system's position. A safe update runs DeriveTemp, writes to
 * the returned file, then AbsorbTemp, which swaps the names and reopens the path. New_XMPFiles_IO
 * is the way in and checks what is at the path first.
 */
#include "io/XMPFiles_IO.hpp"

#include "io/EnforceFailure.hpp"
#include "io/ReadFailure.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <utility>

namespace {

constexpr const char* kSource = "xmp\\toolkit\\source\\XMPFiles_IO";

// Wraps like the 64-bit arithmetic of the system would, without undefined behaviour: a target
// that overflows comes out negative and is refused by the check that follows.
std::int64_t AddWrapping(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

} // namespace

// Owns `handle` from the start, even on failure: the destructor does not run for a constructor
// that throws, so the handle is closed here.
XMPFiles_IO::XMPFiles_IO(Host_IO::FileHandle handle, std::string path, bool readOnly)
    : readOnly_(readOnly), path_(std::move(path)), handle_(handle)
{
    try {
        currLength_ = Host_IO::Length(handle_);
    } catch (...) {
        try {
            Host_IO::Close(handle_);
        } catch (...) {
        }
        throw;
    }
}

XMPFiles_IO::~XMPFiles_IO()
{
    try {
        if (tempFile_)
            DeleteTemp();
        if (handle_ != Host_IO::kInvalidFileHandle) {
            const Host_IO::FileHandle handle = std::exchange(handle_, Host_IO::kInvalidFileHandle);
            Host_IO::Close(handle);
        }
        // Deletion comes after the close, since Windows does not delete a file that is held open
        // exclusively.
        if (deleteOnClose_ && !path_.empty())
            Host_IO::Delete(path_);
    } catch (...) {
        // A destructor must not raise; what could not be cleaned up stays behind.
    }
}

// With length 100 and offset 90, a request for 20 bytes throws under readAll and otherwise reads
// 10. At the end of the file it reads 0.
std::uint32_t XMPFiles_IO::Read(void* buffer, std::uint32_t count, bool readAll)
{
    const std::int64_t remaining = currLength_ - offset_;
    if (static_cast<std::int64_t>(count) > remaining) {
        if (readAll)
            throw XMP_Error(kXMPErr_EnforceFailure, "XMPFiles_IO::Read, not enough data");
        count = remaining > 0 ? static_cast<std::uint32_t>(remaining) : 0;
    }
    std::uint32_t amountRead = 0;
    try {
        amountRead = Host_IO::Read(handle_, buffer, count);
    } catch (const XMP_Error& e) {
        // The file and the offset go with the failure: the caller may have several files open.
        if (Host_IO::IsReadFailure(e)) throw Host_IO::ReadFailure(e.GetErrMsg(), static_cast<std::uint64_t>(offset_), path_);
        throw;
    }
    // The count was already cut to the known length, so a short read means the file no longer
    // matches currLength_.
    if (amountRead != count)
        xmp_io::RaiseEnforceFailure("amountRead == count", kSource, 192);
    offset_ += amountRead;
    return amountRead;
}

void XMPFiles_IO::Write(const void* buffer, std::uint32_t count)
{
    if (readOnly_)
        throw XMP_Error(kXMPErr_FilePermission, "New_XMPFiles_IO, write not permitted on read only file");
    Host_IO::Write(handle_, buffer, count);
    offset_ += count;
    if (offset_ > currLength_)
        currLength_ = offset_;
}

// With length 100, FromEnd and -10 give 90. FromEnd and 5 give 105, which grows a writable file to
// 105 bytes and is refused on a read-only one. Seeking exactly to the end is allowed for both.
std::int64_t XMPFiles_IO::Seek(std::int64_t offset, SeekMode mode)
{
    std::int64_t newOffset = offset;
    if (mode == SeekMode::FromCurrent)
        newOffset = AddWrapping(offset_, offset);
    else if (mode == SeekMode::FromEnd)
        newOffset = AddWrapping(currLength_, offset);
    if (newOffset < 0)
        xmp_io::RaiseEnforceFailure("newOffset >= 0", kSource, 254);

    // The original offset and mode are passed on, so FromCurrent relies on the system's position
    // being equal to offset_.
    if (newOffset <= currLength_) {
        offset_ = Host_IO::Seek(handle_, offset, mode);
    } else {
        if (readOnly_)
            throw XMP_Error(kXMPErr_EnforceFailure, "XMPFiles_IO::Seek, read-only seek beyond EOF");
        Host_IO::SetEOF(handle_, newOffset);
        currLength_ = newOffset;
        offset_ = Host_IO::Seek(handle_, 0, SeekMode::FromEnd);
    }
    return offset_;
}

std::int64_t XMPFiles_IO::Length()
{
    return currLength_;
}

void XMPFiles_IO::Truncate(std::int64_t length)
{
    if (readOnly_)
        throw XMP_Error(kXMPErr_FilePermission,
                        "New_XMPFiles_IO, truncate not permitted on read only file");
    if (!(length <= currLength_))
        xmp_io::RaiseEnforceFailure("length <= this->currLength", kSource, 302);
    Host_IO::SetEOF(handle_, length);
    currLength_ = length;
    // Cutting to 50 moves an offset of 80 to 50 but leaves one of 20 alone. SetEOF leaves the
    // system's position at the new length, so the seek below is needed in either case.
    if (offset_ > currLength_)
        offset_ = currLength_;
    Host_IO::Seek(handle_, offset_, SeekMode::FromStart);
}

// The returned pointer stays owned by this object and is valid until AbsorbTemp or destruction. A
// second call returns the same file with whatever it already holds.
XMP_IO* XMPFiles_IO::DeriveTemp()
{
    if (tempFile_)
        return tempFile_.get();
    if (readOnly_)
        throw XMP_Error(kXMPErr_InternalFailure, "XMPFiles_IO::DeriveTemp, can't derive from read-only");

    const std::string tempPath = Host_IO::CreateTemp(path_);
    std::unique_ptr<XMPFiles_IO> temp;
    try {
        temp = New_XMPFiles_IO(tempPath, false);
    } catch (...) {
        // Leave no stray temporary file behind whatever stopped the open.
        try {
            Host_IO::Delete(tempPath);
        } catch (...) {
        }
        throw;
    }
    if (!temp) {
        Host_IO::Delete(tempPath);
        throw XMP_Error(kXMPErr_InternalFailure, "XMPFiles_IO::DeriveTemp, can't open temp file");
    }
    temp->deleteOnClose_ = true;
    tempFile_ = std::move(temp);
    return tempFile_.get();
}

void XMPFiles_IO::AbsorbTemp()
{
    if (!tempFile_)
        throw XMP_Error(kXMPErr_InternalFailure, "XMPFiles_IO::AbsorbTemp, no temp to absorb");

    // Both files are closed because names are about to move under them. Each handle is marked
    // invalid before its Close, so a Close that throws is not repeated by the destructor.
    Host_IO::Close(std::exchange(handle_, Host_IO::kInvalidFileHandle));
    Host_IO::Close(std::exchange(tempFile_->handle_, Host_IO::kInvalidFileHandle));

    // path_ now names the new content, the temporary name the old, which goes with the temp.
    Host_IO::ExchangeFiles(path_, tempFile_->path_);
    DeleteTemp();

    // The old handle is gone, so the length is measured afresh and the offset starts at 0.
    handle_ = Host_IO::Open(path_, false);
    currLength_ = Host_IO::Length(handle_);
    offset_ = 0;
}

void XMPFiles_IO::DeleteTemp()
{
    if (!tempFile_)
        return;
    XMPFiles_IO& temp = *tempFile_;
    if (temp.handle_ != Host_IO::kInvalidFileHandle)
        Host_IO::Close(std::exchange(temp.handle_, Host_IO::kInvalidFileHandle));
    if (!temp.path_.empty()) {
        Host_IO::Delete(temp.path_);
        // With the handle invalid and the path empty, the destructor run by reset() finds nothing
        // left to close or delete, despite deleteOnClose_.
        temp.path_.clear();
    }
    tempFile_.reset();
}

std::unique_ptr<XMPFiles_IO> New_XMPFiles_IO(std::string_view path, bool readOnly)
{
    const Host_IO::FileMode mode = Host_IO::GetFileMode(path);
    if (mode == Host_IO::FileMode::IsFolder || mode == Host_IO::FileMode::IsOther)
        throw XMP_Error(kXMPErr_FilePathNotAFile, "New_XMPFiles_IO, path must be a file or not exist");
    if (mode != Host_IO::FileMode::IsFile)
        return nullptr; // "file does not exist" is an answer here, not a failure

    const Host_IO::FileHandle handle = Host_IO::Open(path, readOnly);
    // The file may have vanished since its mode was read; this gives the same null answer as a
    // missing one.
    if (handle == Host_IO::kInvalidFileHandle)
        return nullptr;
    try {
        Host_IO::Seek(handle, 0, SeekMode::FromStart);
    } catch (...) {
        try {
            Host_IO::Close(handle);
        } catch (...) {
        }
        throw;
    }
    // From here the constructor closes the handle if measuring the length fails.
    return std::make_unique<XMPFiles_IO>(handle, std::string(path), readOnly);
}
