#pragma once
// Reads named sections out of an ELF64 little-endian file without loading it: the host takes
// the plug-in's manifest from the library file before any plug-in code runs. Only the ELF
// header, the section header table, the section name table and the sections asked for are read,
// each with one bounded read, whatever the size of the library.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::host {

class ElfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Upper bound on a section the host is willing to read; manifests are a few hundred bytes.
inline constexpr std::uint64_t kMaxSectionBytes = 1u << 20;

// Where the bytes come from: a file, or an image in memory (for tests).
class ElfBytes {
public:
    virtual ~ElfBytes() = default;
    virtual std::uint64_t Size() const = 0;
    // Exactly `size` bytes from `offset`, which the caller has checked against Size().
    virtual std::vector<std::uint8_t> Read(std::uint64_t offset, std::uint64_t size) const = 0;
};

// The section header table of an ELF64 little-endian file, checked against the file's size.
class ElfSectionTable {
public:
    // Raises ElfError naming the field when the headers are not well formed.
    explicit ElfSectionTable(const ElfBytes& bytes);

    // The bytes of the section named `name`, or nothing when there is no such section.
    std::optional<std::vector<std::uint8_t>> Section(std::string_view name) const;

private:
    struct Header {
        std::uint32_t name;
        std::uint32_t type;
        std::uint64_t offset;
        std::uint64_t size;
    };
    const ElfBytes& bytes_;
    std::vector<Header> headers_;
    std::vector<std::uint8_t> names_;
};

// The bytes of the section named `name` in the ELF image `image`, or nothing when the image has
// no such section. Raises ElfError when the image is not a well-formed ELF64 little-endian file.
std::optional<std::vector<std::uint8_t>> FindElfSection(std::span<const std::uint8_t> image,
                                                       std::string_view name);

// A library file, read only where the sections asked for need it.
class ElfFile final : public ElfBytes {
public:
    explicit ElfFile(const std::filesystem::path& path);
    ElfFile(const ElfFile&) = delete; // the table reads through this object
    ElfFile& operator=(const ElfFile&) = delete;
    std::optional<std::vector<std::uint8_t>> Section(std::string_view name) const;

    std::uint64_t Size() const override { return size_; }
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::uint64_t size) const override;
    // Bytes read from the file so far.
    std::uint64_t BytesRead() const noexcept { return bytesRead_; }

private:
    std::filesystem::path path_;
    mutable std::ifstream in_;
    std::uint64_t size_ = 0;
    mutable std::uint64_t bytesRead_ = 0;
    std::optional<ElfSectionTable> table_;
};

} // namespace mxfxmp::host
