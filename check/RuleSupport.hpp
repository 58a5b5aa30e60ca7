#pragma once
// What the rules of the checker look at, shared by the rules of every file and the judges of the
// profiles' rules: the copy whose values are judged, its items, its parts.

#include "check/FileFacts.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::check {

// The copy whose values are shown, when it could be decoded and the file is MXF.
const MetadataCopyFacts* ValuesCopy(const FileFacts& facts);
// That copy when it carries AS-11 descriptive metadata of any kind.
const MetadataCopyFacts* AS11Copy(const FileFacts& facts);
// That copy when it carries the AS-11 core framework.
const MetadataCopyFacts* CoreCopy(const FileFacts& facts);
// That copy when it carries the AS-11 core and the UK DPP framework.
const MetadataCopyFacts* UKDPPCopy(const FileFacts& facts);

const ItemFacts* FindItem(const std::vector<ItemFacts>& items, std::string_view name);
const ItemFacts* FindItemByPath(const MetadataCopyFacts& copy, std::string_view path);
std::optional<std::int64_t> IntegerOf(const ItemFacts* item);
// The items of the frameworks the copy carries.
std::vector<const ItemFacts*> PresentFrameworkItems(const MetadataCopyFacts& copy);

struct Part {
    std::size_t component = 0; // index in the sequence
    const SegmentFacts* facts = nullptr;
};
std::vector<Part> PartsOf(const SegmentationFacts& segmentation);

std::string PartName(std::size_t index); // "part 2" for index 1
std::string Frames(std::int64_t n);      // "1 frame", "3 frames"
std::string Counted(std::size_t n, std::string_view one, std::string_view many);
std::string PartitionName(const PartitionFacts& p); // "footer partition at offset 1234"

} // namespace mxfxmp::check
