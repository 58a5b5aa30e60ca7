// ELF64 section lookup, every offset and count checked against the file before use.

#include "host/ElfSections.hpp"

#include <cstring>
#include <fstream>
#include <sstream>

namespace mxfxmp::host {

namespace {

// ELF header fields we read (ELF-64 Object File Format, version 1.5).
constexpr std::size_t kEhdrSize = 64;
constexpr std::size_t kShdrSize = 64;
constexpr std::uint16_t kShnXindex = 0xFFFF;
constexpr std::uint32_t kShtNobits = 8;
// A file with more sections than this is not a plug-in library we load.
constexpr std::uint64_t kMaxSections = 1u << 16;
// The host reads no plug-in larger than this.
constexpr std::uint64_t kMaxLibraryBytes = std::uint64_t{1} << 30;

std::uint16_t LoadLE16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t LoadLE32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(LoadLE16(b, at)) |
           (static_cast<std::uint32_t>(LoadLE16(b, at + 2)) << 16);
}
std::uint64_t LoadLE64(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint64_t>(LoadLE32(b, at)) |
           (static_cast<std::uint64_t>(LoadLE32(b, at + 4)) << 32);
}

std::string Hex(std::uint64_t v)
{
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

// [offset, offset + size) inside the image, tested without forming a wrapping sum.
void RequireRange(std::span<const std::uint8_t> image, std::uint64_t offset, std::uint64_t size,
                  const std::string& what)
{
    if (offset > image.size() || size > image.size() - offset)
        throw ElfError(what + " at offset " + Hex(offset) + " with size " + Hex(size) +
                       " lies outside the file of size " + Hex(image.size()));
}

struct SectionHeader {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
};

SectionHeader ReadSectionHeader(std::span<const std::uint8_t> image, std::uint64_t shoff,
                                std::uint64_t index)
{
    const std::uint64_t at = shoff + index * kShdrSize; // bounded by the table check
    return SectionHeader{LoadLE32(image, at), LoadLE32(image, at + 4), LoadLE64(image, at + 24),
                         LoadLE64(image, at + 32)};
}

} // namespace

std::optional<std::vector<std::uint8_t>> FindElfSection(std::span<const std::uint8_t> image,
                                                       std::string_view name)
{
    if (image.size() < kEhdrSize || std::memcmp(image.data(), "\x7F" "ELF", 4) != 0)
        throw ElfError("not an ELF file");
    if (image[4] != 2)
        throw ElfError("not a 64-bit ELF file (class " + std::to_string(image[4]) + ")");
    if (image[5] != 1)
        throw ElfError("not a little-endian ELF file (data encoding " + std::to_string(image[5]) +
                       ")");

    const std::uint64_t shoff = LoadLE64(image, 40);
    const std::uint16_t shentsize = LoadLE16(image, 58);
    std::uint64_t shnum = LoadLE16(image, 60);
    std::uint64_t shstrndx = LoadLE16(image, 62);
    if (shoff == 0)
        return std::nullopt; // no section header table at all
    if (shentsize != kShdrSize)
        throw ElfError("section header entry size " + std::to_string(shentsize) + ", expected 64");
    RequireRange(image, shoff, kShdrSize, "section header table");

    // Large counts live in the first section header (ELF extended numbering).
    if (shnum == 0)
        shnum = LoadLE64(image, shoff + 32);
    if (shstrndx == kShnXindex)
        shstrndx = LoadLE32(image, shoff + 40);
    if (shnum > kMaxSections)
        throw ElfError("section count " + std::to_string(shnum) + " exceeds the limit " +
                       std::to_string(kMaxSections));
    RequireRange(image, shoff, shnum * kShdrSize, "section header table");
    if (shstrndx >= shnum)
        throw ElfError("section name table index " + std::to_string(shstrndx) +
                       " is not below the section count " + std::to_string(shnum));

    const SectionHeader names = ReadSectionHeader(image, shoff, shstrndx);
    RequireRange(image, names.offset, names.size, "section name table");
    const auto nameTable = image.subspan(names.offset, names.size);

    for (std::uint64_t i = 1; i < shnum; ++i) {
        const SectionHeader header = ReadSectionHeader(image, shoff, i);
        if (header.name >= nameTable.size())
            throw ElfError("section " + std::to_string(i) + " has name offset " +
                           Hex(header.name) + " past the name table of size " +
                           Hex(nameTable.size()));
        const auto rest = nameTable.subspan(header.name);
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
        if (end == nullptr)
            throw ElfError("section " + std::to_string(i) + " has an unterminated name");
        const std::string_view sectionName(reinterpret_cast<const char*>(rest.data()),
                                           static_cast<std::size_t>(end - rest.data()));
        if (sectionName != name)
            continue;
        if (header.type == kShtNobits)
            throw ElfError("section " + std::string(name) + " holds no bytes in the file");
        if (header.size > kMaxSectionBytes)
            throw ElfError("section " + std::string(name) + " of size " + Hex(header.size) +
                           " exceeds the limit " + Hex(kMaxSectionBytes));
        RequireRange(image, header.offset, header.size, "section " + std::string(name));
        const auto bytes = image.subspan(header.offset, header.size);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    return std::nullopt;
}

ElfFile::ElfFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ElfError("cannot open " + path.string());
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw ElfError("cannot read " + path.string());
    if (static_cast<std::uint64_t>(size) > kMaxLibraryBytes)
        throw ElfError(path.string() + " is larger than " + Hex(kMaxLibraryBytes) + " bytes");
    in.seekg(0, std::ios::beg);
    image_.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(image_.data()), size))
        throw ElfError("cannot read " + path.string());
}

std::optional<std::vector<std::uint8_t>> ElfFile::Section(std::string_view name) const
{
    return FindElfSection(image_, name);
}

} // namespace mxfxmp::host
