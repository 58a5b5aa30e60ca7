#include "sdk/mxf_binaryloader/BinaryWriter.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf_binaryloader/BinaryFormat.hpp"

namespace MXF::SDK::MetaMetadata::Loading {

namespace {

class Out {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v));
    }
    void label(const UL& l) { bytes.insert(bytes.end(), l.begin(), l.end()); }
    void name(const std::string& n) {
        if (n.empty() || n.size() > 255) throw Exceptions::BaseException("dictionary name '" + n + "' does not fit");
        for (char c : n)
            if (c <= 0x20 || c >= 0x7f)
                throw Exceptions::BaseException("dictionary name '" + n + "' is not printable ASCII");
        u8(static_cast<std::uint8_t>(n.size()));
        bytes.insert(bytes.end(), n.begin(), n.end());
    }
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
    std::vector<std::uint8_t> bytes;
};

// Writes a section header and returns where its byte length goes.
std::size_t beginSection(Out& out, std::uint32_t tag, std::size_t count) {
    out.u32(tag);
    out.u32(static_cast<std::uint32_t>(count));
    out.u32(0);
    return out.bytes.size();
}

void endSection(Out& out, std::size_t start) {
    out.patch32(start - 4, static_cast<std::uint32_t>(out.bytes.size() - start));
}

} // namespace

std::vector<std::uint8_t> BinaryWriter::write(const Dictionary& dictionary) {
    Out out;
    out.bytes.insert(out.bytes.end(), std::begin(Format::kMagic), std::end(Format::kMagic));
    out.u16(Format::kVersion);
    out.u16(Format::kSectionCount);
    out.u32(0); // file length, patched below

    std::size_t at = beginSection(out, Format::kTypeSection, dictionary.typeCount());
    for (TypeId id = 0; id < dictionary.typeCount(); ++id) {
        const TypeDefinition& t = dictionary.type(id);
        out.u8(static_cast<std::uint8_t>(t.kind));
        out.u8(static_cast<std::uint8_t>(t.elementKind));
        out.name(t.name);
    }
    endSection(out, at);

    at = beginSection(out, Format::kSetSection, dictionary.setCount());
    for (SetId id = 0; id < dictionary.setCount(); ++id) {
        const SetDefinition& s = dictionary.set(id);
        out.label(s.key);
        out.u32(s.parent ? *s.parent : Format::kNoParent);
        out.u8(s.concrete ? 0 : Format::kSetAbstract);
        out.name(s.name);
    }
    endSection(out, at);

    at = beginSection(out, Format::kItemSection, dictionary.propertyCount());
    for (PropertyId id = 0; id < dictionary.propertyCount(); ++id) {
        const PropertyDefinition& p = dictionary.property(id);
        out.label(p.label);
        out.u32(p.owner);
        out.u32(p.type);
        out.u16(p.localTag);
        std::uint8_t flags = 0;
        if (p.required) flags |= Format::kItemRequired;
        if (p.referenceTarget) flags |= Format::kItemHasTarget;
        out.u8(flags);
        if (p.referenceTarget) out.label(*p.referenceTarget);
        out.name(p.name);
    }
    endSection(out, at);

    out.patch32(12, static_cast<std::uint32_t>(out.bytes.size() + Format::kTrailerSize));
    out.u32(Format::crc32(out.bytes));
    return std::move(out.bytes);
}

} // namespace MXF::SDK::MetaMetadata::Loading
