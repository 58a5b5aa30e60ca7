#pragma once
// Primer pack (ST 377-1): maps the 2-byte local tags of one header metadata to item labels.

#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <span>
#include <vector>

namespace MXF::SDK::Metadata {

bool IsPrimerPackKey(const Types::UniversalLabel& key);
Types::UniversalLabel PrimerPackKey();

class Primer {
public:
    struct Entry {
        std::uint16_t tag;
        Types::UniversalLabel label;
    };

    Primer() = default;
    // Decodes a primer value: a batch of 18-byte entries. Other entry sizes, a count beyond the
    // bytes, or a tag listed twice for different labels throw BaseException.
    static Primer Parse(std::span<const std::uint8_t> value);

    std::optional<Types::UniversalLabel> label(std::uint16_t tag) const;
    std::optional<std::uint16_t> tag(const Types::UniversalLabel& label) const;
    bool usesTag(std::uint16_t tag) const { return label(tag).has_value(); }
    void add(std::uint16_t tag, const Types::UniversalLabel& label)
    {
        byTag_.emplace(tag, entries_.size());
        entries_.push_back({tag, label});
    }
    const std::vector<Entry>& entries() const { return entries_; }

    std::vector<std::uint8_t> encodeValue() const;

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::uint16_t, std::size_t> byTag_; // first entry of each tag
};

} // namespace MXF::SDK::Metadata
