/*
 * Reads and writes the table that ties 2-byte local tags to 16-byte item labels. Parse checks the
 * batch header before it touches an entry, then passes the entries through label and add, so the
 * list and the tag index grow together. Lookup by tag uses the index, lookup by label scans the
 * list, and encodeValue writes the list back in its stored order.
 */
#include "sdk/mxf/Metadata/Primer.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Utils/ByteOrder.hpp"

#include <string>

namespace MXF::SDK::Metadata {

Types::UniversalLabel PrimerPackKey()
{
    return Types::UniversalLabel(
        {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00});
}

bool IsPrimerPackKey(const Types::UniversalLabel& key) { return key == PrimerPackKey(); }

Primer Primer::Parse(std::span<const std::uint8_t> v)
{
    if (v.size() < 8)
        throw Exceptions::BaseException("primer pack of " + std::to_string(v.size()) + " bytes has no batch header");
    const std::uint32_t count = Utils::LoadBE32(v.data());
    const std::uint32_t size = Utils::LoadBE32(v.data() + 4);
    // An empty batch may state any entry size, since no entry is read with it.
    if (count != 0 && size != 18)
        throw Exceptions::BaseException("primer pack entries of " + std::to_string(size) + " bytes, 18 expected");
    // Dividing avoids the 32-bit overflow that 18 * count could cause, and bounds the reserve
    // below. A value of 44 bytes has room for (44 - 8) / 18 = 2 entries; bytes after the listed
    // entries are ignored.
    if (count > (v.size() - 8) / 18)
        throw Exceptions::BaseException("primer pack lists " + std::to_string(count) +
                                        " entries beyond its length");
    Primer primer;
    primer.entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = v.data() + 8 + 18 * static_cast<std::size_t>(i);
        const std::uint16_t tag = Utils::LoadBE16(p);
        const auto label = Types::UniversalLabel::FromBytes(std::span<const std::uint8_t>(p + 2, 16));
        if (auto existing = primer.label(tag)) {
            // Duplicate static entries occur in real files and are harmless; a tag naming two
            // different items makes every use of it ambiguous.
            if (!existing->identical(label) && !(*existing == label))
                throw Exceptions::BaseException("primer pack maps local tag " + std::to_string(tag) +
                                                " to two different items");
        }
        // A repeated entry joins the list too, so encodeValue writes it again; the index keeps
        // pointing to the first.
        primer.add(tag, label);
    }
    return primer;
}

std::optional<Types::UniversalLabel> Primer::label(std::uint16_t tag) const
{
    auto it = byTag_.find(tag);
    if (it == byTag_.end())
        return std::nullopt;
    return entries_[it->second].label;
}

std::optional<std::uint16_t> Primer::tag(const Types::UniversalLabel& label) const
{
    // A label listed under several tags yields the first of them.
    for (const auto& e : entries_)
        if (e.label == label)
            return e.tag;
    return std::nullopt;
}

std::vector<std::uint8_t> Primer::encodeValue() const
{
    std::vector<std::uint8_t> out;
    out.reserve(8 + 18 * entries_.size());
    Utils::AppendBE32(out, static_cast<std::uint32_t>(entries_.size()));
    Utils::AppendBE32(out, 18);
    for (const auto& e : entries_) {
        Utils::AppendBE16(out, e.tag);
        Utils::AppendBytes(out, e.label.bytes());
    }
    return out;
}

} // namespace MXF::SDK::Metadata
