/*
 * Reads a compiled dictionary and adds its types, sets and items to a Dictionary. The path
 * overload reads the file into memory and hands it to the span overload, which lets loadInto work
 * on a copy and replaces the caller's dictionary only on success. loadInto checks header, length
 * and checksum first, then reads the three sections in a fixed order, as sets refer to earlier
 * sets and items refer to both types and sets. Faults in the format leave as BaseException.
 */
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf_binaryloader/BinaryFormat.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace MXF::SDK::MetaMetadata::Loading {

namespace {

[[noreturn]] void fail(const std::string& why) { throw Exceptions::BaseException("dictionary file: " + why); }

// A bounded big-endian reader over one section; reading past its end is a fault.
class In {
public:
    In(std::span<const std::uint8_t> bytes, const char* where) : bytes_(bytes), where_(where) {}
    std::size_t remaining() const { return bytes_.size() - pos_; }
    // The other reads all go through here, so this one check bounds them. Comparing n with what
    // remains, and not pos_ + n with the size, cannot overflow.
    std::span<const std::uint8_t> take(std::size_t n) {
        if (n > remaining()) fail(std::string(where_) + " ends early");
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::uint8_t u8() { return take(1)[0]; }
    std::uint16_t u16() {
        auto s = take(2);
        return static_cast<std::uint16_t>((s[0] << 8) | s[1]);
    }
    std::uint32_t u32() {
        auto s = take(4);
        return (std::uint32_t{s[0]} << 24) | (std::uint32_t{s[1]} << 16) | (std::uint32_t{s[2]} << 8) | s[3];
    }
    UL label() {
        UL l{};
        auto s = take(16);
        std::copy(s.begin(), s.end(), l.begin());
        return l;
    }
    // A length byte followed by 1 to 255 characters from 0x21 to 0x7E, so a space is refused too.
    std::string name() {
        const std::size_t n = u8();
        if (n == 0) fail(std::string(where_) + " holds an empty name");
        auto s = take(n);
        for (std::uint8_t c : s)
            if (c <= 0x20 || c >= 0x7f) fail(std::string(where_) + " holds a name that is not printable ASCII");
        return std::string(s.begin(), s.end());
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    // Only the pointer is kept, so the text must outlive the reader; the callers here pass string
    // literals.
    const char* where_;
};

// A range test, which needs the TypeKind values to run without gaps from UInt8 to kLastTypeKind.
bool validKind(std::uint8_t k) {
    return k >= static_cast<std::uint8_t>(TypeKind::UInt8) && k <= static_cast<std::uint8_t>(kLastTypeKind);
}

// Reads a section header and returns the reader over its records.
In openSection(In& file, std::uint32_t tag, const char* name, std::size_t minRecord, std::uint32_t& count) {
    if (file.remaining() < Format::kSectionHeaderSize) fail(std::string(name) + " section header is cut short");
    if (file.u32() != tag) fail(std::string(name) + " section missing or out of order");
    count = file.u32();
    const std::uint32_t length = file.u32();
    // Tested before take so that the message names the section and not the whole file.
    if (length > file.remaining()) fail(std::string(name) + " section runs past the end of the file");
    // 64-bit product: a huge count cannot wrap around the check.
    if (std::uint64_t{count} * minRecord > length) fail(std::string(name) + " section counts more records than it holds");
    // Taking the whole section moves file on to the next header, and the records cannot be read
    // beyond their own section.
    return In(file.take(length), name);
}

// Called after the last record of a section: left-over bytes mean that its count and length
// disagree.
void expectConsumed(const In& section, const char* name) {
    if (section.remaining() != 0) fail(std::string(name) + " section has bytes after its last record");
}

// May throw after it has added some definitions to out, so it must be given a dictionary that can
// be thrown away.
void loadInto(std::span<const std::uint8_t> bytes, Dictionary& out) {
    if (bytes.size() < Format::kHeaderSize + Format::kTrailerSize) fail("too short to be a dictionary");
    if (bytes.size() > Format::kMaxFileSize) fail("too large to be a dictionary");
    if (!std::equal(std::begin(Format::kMagic), std::end(Format::kMagic), bytes.begin()))
        fail("not a compiled dictionary (wrong magic)");

    // Leaves the checksum out, so no section can reach into it.
    In file(bytes.first(bytes.size() - Format::kTrailerSize), "file");
    file.take(sizeof Format::kMagic);
    const std::uint16_t version = file.u16();
    // Tested before the checksum, so a file of another version is reported as such.
    if (version != Format::kVersion)
        fail("format version " + std::to_string(version) + " is not supported (expected " +
             std::to_string(Format::kVersion) + ")");
    if (file.u16() != Format::kSectionCount) fail("unexpected section count");
    // The stored length covers the whole file with its trailer, hence the comparison with bytes
    // and not with file.
    if (file.u32() != bytes.size()) fail("length field does not match the file size (truncated or extended)");

    In trailer(bytes.last(Format::kTrailerSize), "trailer");
    if (trailer.u32() != Format::crc32(bytes.first(bytes.size() - Format::kTrailerSize)))
        fail("checksum mismatch (file damaged)");

    // Indexes in the file are its own; the dictionary may already hold definitions.
    const auto typeBase = static_cast<TypeId>(out.typeCount());
    // A set index of 3 in the file becomes 43 when out already holds 40 sets.
    const auto setBase = static_cast<SetId>(out.setCount());

    std::uint32_t count = 0;
    In types = openSection(file, Format::kTypeSection, "type", Format::kMinTypeRecord, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t kind = types.u8();
        const std::uint8_t element = types.u8();
        std::string name = types.name();
        // Both bytes are checked for each type, so the element kind must be valid whatever the
        // type's own kind is.
        if (!validKind(kind) || !validKind(element)) fail("type '" + name + "' has an unknown kind");
        out.addType({std::move(name), static_cast<TypeKind>(kind), static_cast<TypeKind>(element)});
    }
    expectConsumed(types, "type");
    // Kept because count is overwritten by the next section, while the item records are still to
    // be checked against it.
    const std::uint32_t typeCount = count;

    In sets = openSection(file, Format::kSetSection, "set", Format::kMinSetRecord, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        SetDefinition s;
        s.key = sets.label();
        const std::uint32_t parent = sets.u32();
        const std::uint8_t flags = sets.u8();
        s.name = sets.name();
        if (flags & ~Format::kSetAbstract) fail("set '" + s.name + "' has unknown flags");
        // Parents precede their children, which rules out inheritance cycles.
        if (parent != Format::kNoParent) {
            // Set 0 can have no parent, and set 2 may name only 0 or 1. The test uses the file's
            // own index, before setBase is added, so a parent cannot be a set from an earlier
            // load.
            if (parent >= i) fail("set '" + s.name + "' names a parent that is not defined before it");
            s.parent = setBase + parent;
        }
        s.concrete = (flags & Format::kSetAbstract) == 0;
        out.addSet(std::move(s));
    }
    expectConsumed(sets, "set");
    const std::uint32_t setCount = count;

    In items = openSection(file, Format::kItemSection, "item", Format::kMinItemRecord, count);
    std::vector<std::pair<std::string, UL>> targets;
    for (std::uint32_t i = 0; i < count; ++i) {
        PropertyDefinition p;
        p.label = items.label();
        const std::uint32_t owner = items.u32();
        const std::uint32_t type = items.u32();
        p.localTag = items.u16();
        const std::uint8_t flags = items.u8();
        // The target label is there only when its flag is set, and it stands before the name, so
        // the order of these reads matters.
        if (flags & Format::kItemHasTarget) p.referenceTarget = items.label();
        p.name = items.name();
        // Checked once the name has been read, so that the message can tell which item is at
        // fault.
        if (flags & ~(Format::kItemRequired | Format::kItemHasTarget)) fail("item '" + p.name + "' has unknown flags");
        if (owner >= setCount) fail("item '" + p.name + "' belongs to a set that does not exist");
        if (type >= typeCount) fail("item '" + p.name + "' has a type that does not exist");
        p.type = typeBase + type;
        p.required = (flags & Format::kItemRequired) != 0;
        if (p.referenceTarget) targets.emplace_back(p.name, *p.referenceTarget);
        out.addProperty(setBase + owner, std::move(p));
    }
    expectConsumed(items, "item");
    if (file.remaining() != 0) fail("bytes between the last section and the checksum");

    // Looked up in the merged dictionary, so a target may come from this file or from definitions
    // that were there before.
    for (const auto& [name, key] : targets)
        if (!out.findSet(key)) fail("item '" + name + "' refers to a set that is not defined");
}

} // namespace

void BinaryLoader::load(std::span<const std::uint8_t> bytes, Dictionary& dictionary) {
    // Build on a copy: a fault half-way leaves the caller's dictionary untouched.
    Dictionary staged = dictionary;
    loadInto(bytes, staged);
    // Reached only when loadInto returned without throwing.
    dictionary = std::move(staged);
}

void BinaryLoader::load(const std::filesystem::path& path, Dictionary& dictionary) {
    // The system's reason goes with a failure to read: an I/O error is not a broken dictionary.
    const auto cannotRead = [&path] {
        return Exceptions::BaseException("dictionary file " + path.string() + ": cannot be read" +
                                         (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Exceptions::BaseException("dictionary file " + path.string() + ": cannot be opened");
    // Cleared so that cannotRead adds a reason only if one of the calls below set it.
    errno = 0;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) throw cannotRead();
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(size) > Format::kMaxFileSize)
        throw Exceptions::BaseException("dictionary file " + path.string() + ": too large to be a dictionary");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    // An empty file skips the read and is then refused by loadInto as too short.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) throw cannotRead();
    // Adds the path to the message, which the span overload does not know.
    try {
        load(std::span<const std::uint8_t>(bytes), dictionary);
    } catch (const Exceptions::BaseException& e) {
        throw Exceptions::BaseException(path.string() + ": " + e.what());
    }
}

} // namespace MXF::SDK::MetaMetadata::Loading
