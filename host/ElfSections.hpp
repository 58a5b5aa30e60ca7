#pragma once
// Reads named sections out of an ELF64 little-endian file without loading it: the host takes
// the plug-in's manifest from the library file before any plug-in code runs.

#include <cstdint>
#include <filesystem>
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

// The bytes of the section named `name` in the ELF image `image`, or nothing when the image has
// no such section. Raises ElfError naming the field when the image is not a well-formed ELF64
// little-endian file.
std::optional<std::vector<std::uint8_t>> FindElfSection(std::span<const std::uint8_t> image,
                                                       std::string_view name);

// Reads only the headers and the sections asked for from the file.
class ElfFile {
public:
    explicit ElfFile(const std::filesystem::path& path);
    std::optional<std::vector<std::uint8_t>> Section(std::string_view name) const;

private:
    std::vector<std::uint8_t> image_;
};

} // namespace mxfxmp::host
