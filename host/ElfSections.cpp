// ELF64 section lookup, every offset and count checked against the file before use.

#include "host/ElfSections.hpp"

#include <cerrno>
#include <cstring>
#include <sstream>

namespace mxfxmp::host {

namespace {

// ELF header fields we read (ELF-64 Object File Format, version 1.5).
constexpr std::size_t kEhdrSize = 64;
// The table is walked in steps of this size, so the constructor refuses a file that declares
// another entry size.
constexpr std::size_t kShdrSize = 64;
constexpr std::uint16_t kShnXindex = 0xFFFF;
// A section of this type takes up no space in the file, so its size does not describe bytes that
// can be read.
constexpr std::uint32_t kShtNobits = 8;
// A file with more sections than this is not a plug-in library we load.
constexpr std::uint64_t kMaxSections = 1u << 16;
// The section name table of a plug-in is a few hundred bytes.
constexpr std::uint64_t kMaxNameTableBytes = 1u << 20;

// Builds the value byte by byte, so the result does not depend on the host's byte order: 34 12
// gives 0x1234. The span is not bounds-checked; callers must pass an offset with enough bytes
// after it.
std::uint16_t LoadLE16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t LoadLE32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(LoadLE16(b, at)) |
           (static_cast<std::uint32_t>(LoadLE16(b, at + 2)) << 16);
}
// The upper half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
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

// [offset, offset + size) inside the file, tested without forming a wrapping sum.
void RequireRange(std::uint64_t fileSize, std::uint64_t offset, std::uint64_t size, const std::string& what)
{
    if (offset > fileSize || size > fileSize - offset)
        throw ElfError(what + " at offset " + Hex(offset) + " with size " + Hex(size) +
                       " lies outside the file of size " + Hex(fileSize));
}

// Views the image without owning it, so the image must outlive this object. Read relies on the
// caller's range check, since subspan does none.
class ImageBytes final : public ElfBytes {
public:
    explicit ImageBytes(std::span<const std::uint8_t> image) : image_(image) {}
    std::uint64_t Size() const override { return image_.size(); }
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::uint64_t size) const override
    {
        const auto part = image_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
        return std::vector<std::uint8_t>(part.begin(), part.end());
    }

private:
    std::span<const std::uint8_t> image_;
};

} // namespace

// Works from the outside in: each header field is checked before it is used to locate the next
// read. Only a reference to `bytes` is kept, so the source must outlive the table.
ElfSectionTable::ElfSectionTable(const ElfBytes& bytes) : bytes_(bytes)
{
    const std::uint64_t fileSize = bytes.Size();
    if (fileSize < kEhdrSize)
        throw ElfError("not an ELF file");
    const std::vector<std::uint8_t> ehdr = bytes.Read(0, kEhdrSize);
    // The literal is split because the hex escape would otherwise take the E as one more digit.
    if (std::memcmp(ehdr.data(), "\x7F" "ELF", 4) != 0)
        throw ElfError("not an ELF file");
    if (ehdr[4] != 2)
        throw ElfError("not a 64-bit ELF file (class " + std::to_string(ehdr[4]) + ")");
    if (ehdr[5] != 1)
        throw ElfError("not a little-endian ELF file (data encoding " + std::to_string(ehdr[5]) + ")");

    const std::uint64_t shoff = LoadLE64(ehdr, 40);
    const std::uint16_t shentsize = LoadLE16(ehdr, 58);
    // Held in 64 bits, though the header fields have 16, because the first section header may
    // supply larger values below.
    std::uint64_t shnum = LoadLE16(ehdr, 60);
    std::uint64_t shstrndx = LoadLE16(ehdr, 62);
    // Leaves the headers empty, so Section finds nothing and raises no error.
    if (shoff == 0)
        return; // no section header table at all
    if (shentsize != kShdrSize)
        throw ElfError("section header entry size " + std::to_string(shentsize) + ", expected 64");
    // Covers just one entry, enough to read the first header while the real count may still be
    // unknown.
    RequireRange(fileSize, shoff, kShdrSize, "section header table");

    // Large counts live in the first section header (ELF extended numbering).
    if (shnum == 0 || shstrndx == kShnXindex) {
        const std::vector<std::uint8_t> first = bytes.Read(shoff, kShdrSize);
        if (shnum == 0)
            shnum = LoadLE64(first, 32);
        if (shstrndx == kShnXindex)
            shstrndx = LoadLE32(first, 40);
    }
    // Checked before the multiplication below, which therefore cannot wrap: at most 65536 entries
    // of 64 bytes, or 4 MiB.
    if (shnum > kMaxSections)
        throw ElfError("section count " + std::to_string(shnum) + " exceeds the limit " + std::to_string(kMaxSections));
    RequireRange(fileSize, shoff, shnum * kShdrSize, "section header table");
    // Also refuses a count of zero, since no index is below it; past this point there is at least
    // one header.
    if (shstrndx >= shnum)
        throw ElfError("section name table index " + std::to_string(shstrndx) + " is not below the section count " +
                       std::to_string(shnum));

    const std::vector<std::uint8_t> table = bytes.Read(shoff, shnum * kShdrSize);
    headers_.reserve(static_cast<std::size_t>(shnum));
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * kShdrSize);
        headers_.push_back(Header{LoadLE32(table, at), LoadLE32(table, at + 4), LoadLE64(table, at + 24),
                                  LoadLE64(table, at + 32)});
    }
    const Header& names = headers_[static_cast<std::size_t>(shstrndx)];
    RequireRange(fileSize, names.offset, names.size, "section name table");
    if (names.size > kMaxNameTableBytes)
        throw ElfError("section name table of size " + Hex(names.size) + " exceeds the limit " +
                       Hex(kMaxNameTableBytes));
    names_ = bytes.Read(names.offset, names.size);
}

// Returns the first match. A bad name offset or an unterminated name raises ElfError if it comes
// before the match; later sections are not examined.
std::optional<std::vector<std::uint8_t>> ElfSectionTable::Section(std::string_view name) const
{
    // Entry 0 is reserved by the ELF format and names no section.
    for (std::size_t i = 1; i < headers_.size(); ++i) {
        const Header& header = headers_[i];
        // Keeps subspan within the table and leaves at least one byte for the search for the
        // terminator.
        if (header.name >= names_.size())
            throw ElfError("section " + std::to_string(i) + " has name offset " + Hex(header.name) +
                           " past the name table of size " + Hex(names_.size()));
        const auto rest = std::span<const std::uint8_t>(names_).subspan(header.name);
        // Bounded by the rest of the table, so a name lacking its NUL is reported instead of being
        // read past the end.
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
        if (end == nullptr)
            throw ElfError("section " + std::to_string(i) + " has an unterminated name");
        const std::string_view sectionName(reinterpret_cast<const char*>(rest.data()),
                                           static_cast<std::size_t>(end - rest.data()));
        if (sectionName != name)
            continue;
        // Type, size and range are checked only for the section asked for, so an oversized section
        // elsewhere does not stop the lookup.
        if (header.type == kShtNobits)
            throw ElfError("section " + std::string(name) + " holds no bytes in the file");
        if (header.size > kMaxSectionBytes)
            throw ElfError("section " + std::string(name) + " of size " + Hex(header.size) + " exceeds the limit " +
                           Hex(kMaxSectionBytes));
        RequireRange(bytes_.Size(), header.offset, header.size, "section " + std::string(name));
        return bytes_.Read(header.offset, header.size);
    }
    return std::nullopt;
}

// The table is a temporary that refers to `bytes`; the result owns its copy and depends on
// neither.
std::optional<std::vector<std::uint8_t>> FindElfSection(std::span<const std::uint8_t> image, std::string_view name)
{
    const ImageBytes bytes(image);
    return ElfSectionTable(bytes).Section(name);
}

ElfFile::ElfFile(const std::filesystem::path& path) : path_(path)
{
    // Unbuffered: each read asks the system for exactly the bytes it needs.
    in_.rdbuf()->pubsetbuf(nullptr, 0);
    in_.open(path, std::ios::binary);
    if (!in_)
        throw ElfError("cannot open " + path.string());
    errno = 0;
    // The size is the position at the end of the file. A failed seek makes tellg return -1, so the
    // one test below covers both calls.
    in_.seekg(0, std::ios::end);
    const std::streamoff size = in_.tellg();
    if (size < 0)
        throw ElfError("cannot read " + path.string() + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
    size_ = static_cast<std::uint64_t>(size);
    // Must come last: the table's constructor calls Size and Read on this object, which need the
    // open stream and size_. Holding it in an optional is what delays it until then.
    table_.emplace(*this);
}

// Each call seeks for itself, so reads may come in any order. Being const does not make it fit for
// concurrent use: calls share the stream position and the byte counter.
std::vector<std::uint8_t> ElfFile::Read(std::uint64_t offset, std::uint64_t size) const
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A failed read leaves the stream in a state in which seekg would fail too, so an earlier
    // error must not carry over.
    in_.clear();
    errno = 0;
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_ || !in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw ElfError("cannot read " + path_.string() + " at offset " + Hex(offset) +
                       (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
    // Reached only after a complete read; a failed one is not counted.
    bytesRead_ += size;
    return bytes;
}

// The table is present in every constructed object, because the constructor either fills it or
// throws.
std::optional<std::vector<std::uint8_t>> ElfFile::Section(std::string_view name) const
{
    return table_->Section(name);
}

} // namespace mxfxmp::host
