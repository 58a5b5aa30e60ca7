#pragma once
// Content produced while it is written rather than held whole: an old sidecar read from its file
// as it goes into a journal, a new sidecar serialised from its model into its temporary file. A
// large packet is then not held as text beside the other forms of it.

#include "update/Sha256.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

class CommitFile;

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// A text's bytes, as the files and hashes of a store take them.
inline std::span<const std::uint8_t> BytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // How many bytes produce() gives (a source that must make them to know may do so).
    virtual std::uint64_t size() = 0;
    // Hands every byte to `sink` in order, in pieces; the same bytes each time it is called.
    virtual void produce(const ByteSink& sink) = 0;
    // No more bytes will be asked for: what holds them may go.
    virtual void release() {}
};

// Bytes the caller holds; they must outlive the source.
class HeldBytes final : public ByteSource {
public:
    explicit HeldBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    explicit HeldBytes(std::string_view text) : bytes_(BytesOf(text)) {}
    std::uint64_t size() override { return bytes_.size(); }
    void produce(const ByteSink& sink) override
    {
        if (!bytes_.empty())
            sink(bytes_);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// A text the source owns, let go on release().
class OwnedText final : public ByteSource {
public:
    explicit OwnedText(std::string text) : text_(std::move(text)) {}
    std::uint64_t size() override { return text_.size(); }
    void produce(const ByteSink& sink) override { HeldBytes(text_).produce(sink); }
    void release() override { std::string().swap(text_); }

private:
    std::string text_;
};

// `length` bytes of an open file from `offset`, read in pieces; a failing read names `shown`.
class FileBytes final : public ByteSource {
public:
    FileBytes(CommitFile& file, std::uint64_t offset, std::uint64_t length, std::string shown)
        : file_(file), offset_(offset), length_(length), shown_(std::move(shown))
    {
    }
    std::uint64_t size() override { return length_; }
    void produce(const ByteSink& sink) override;

private:
    CommitFile& file_;
    std::uint64_t offset_;
    std::uint64_t length_;
    std::string shown_;
};

struct ContentDigest {
    std::uint64_t size = 0;
    Sha256Digest digest{};
    bool operator==(const ContentDigest&) const = default;
};

// The size and SHA-256 of what `source` produces (produced once, into the hash).
ContentDigest DigestOf(ByteSource& source);
ContentDigest DigestOf(std::span<const std::uint8_t> bytes);

// What `source` produces, as one text (for a caller that needs it whole).
std::string TextOf(ByteSource& source);

// Writes what `content` produces to `file` from offset 0, in writes of a useful size (the small
// pieces of a record or a serialiser are not each a system call); returns the bytes written.
std::uint64_t WriteContent(CommitFile& file, ByteSource& content);

} // namespace XMP_PLUGIN
