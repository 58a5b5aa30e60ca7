#include "update/ByteSource.hpp"

#include "io/ReadFailure.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "update/CommitFiles.hpp"

#include <algorithm>
#include <vector>

namespace XMP_PLUGIN {

namespace {

// Reads and writes move this much at a time: large enough that a system call's cost is lost in
// it, small enough to be nothing beside a large packet.
constexpr std::size_t kPiece = 1u << 20;

} // namespace

void FileBytes::produce(const ByteSink& sink)
{
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(length_, kPiece)));
    for (std::uint64_t done = 0; done < length_;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(length_ - done, kPiece));
        try {
            file_.read(offset_ + done, std::span(piece).first(count));
        } catch (const XMP_Error& e) {
            // Which of the files of a store could not be read.
            if (Host_IO::IsReadFailure(e))
                throw XMP_Error(e.GetID(), shown_ + ": " + e.GetErrMsg());
            throw;
        }
        sink(std::span<const std::uint8_t>(piece).first(count));
        done += count;
    }
}

ContentDigest DigestOf(ByteSource& source)
{
    Sha256Hash hash;
    ContentDigest digest;
    source.produce([&](std::span<const std::uint8_t> piece) {
        hash.update(piece);
        digest.size += piece.size();
    });
    digest.digest = hash.finish();
    return digest;
}

ContentDigest DigestOf(std::span<const std::uint8_t> bytes)
{
    return {bytes.size(), Sha256(bytes)};
}

std::string TextOf(ByteSource& source)
{
    std::string text;
    source.produce([&](std::span<const std::uint8_t> piece) { text.append(reinterpret_cast<const char*>(piece.data()), piece.size()); });
    return text;
}

std::uint64_t WriteContent(CommitFile& file, ByteSource& content)
{
    std::vector<std::uint8_t> pending;
    std::uint64_t written = 0;
    const auto flush = [&] {
        if (pending.empty())
            return;
        file.write(written, pending);
        written += pending.size();
        pending.clear();
    };
    content.produce([&](std::span<const std::uint8_t> piece) {
        if (pending.size() + piece.size() > kPiece) {
            flush();
            // A large piece goes as it is, without passing through the buffer.
            if (piece.size() >= kPiece) {
                file.write(written, piece);
                written += piece.size();
                return;
            }
        }
        if (pending.capacity() == 0)
            pending.reserve(kPiece);
        pending.insert(pending.end(), piece.begin(), piece.end());
    });
    flush();
    return written;
}

} // namespace XMP_PLUGIN
