/*
 * Gives the rules one shared way to reach the metadata they judge. The copy getters build on
 * ValuesCopy and return null as soon as a condition fails, so a rule needs a single null test. The
 * pointers handed out lead into the caller's facts, which must outlive them and stay unchanged.
 */
#include "check/RuleSupport.hpp"

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "mapping/AS11ItemRules.hpp"

namespace mxfxmp::check {

const MetadataCopyFacts* ValuesCopy(const FileFacts& facts)
{
    const MetadataCopyFacts* copy = facts.fatal.empty() ? facts.values() : nullptr;
    return copy && copy->decoded ? copy : nullptr;
}

const MetadataCopyFacts* AS11Copy(const FileFacts& facts)
{
    const MetadataCopyFacts* copy = ValuesCopy(facts);
    // Looks at the claims, not at the frameworks: a copy may pass here and still be refused by
    // CoreCopy.
    return copy && copy->claims.as11 ? copy : nullptr;
}

const MetadataCopyFacts* CoreCopy(const FileFacts& facts)
{
    const MetadataCopyFacts* copy = ValuesCopy(facts);
    return copy && copy->hasCore ? copy : nullptr;
}

const MetadataCopyFacts* UKDPPCopy(const FileFacts& facts)
{
    const MetadataCopyFacts* copy = CoreCopy(facts);
    return copy && copy->hasUKDPP ? copy : nullptr;
}

const ItemFacts* FindItem(const std::vector<ItemFacts>& items, std::string_view name)
{
    for (const ItemFacts& item : items)
        if (item.rule->itemName == name)
            return &item;
    return nullptr;
}

const ItemFacts* FindItemByPath(const MetadataCopyFacts& copy, std::string_view path)
{
    // Core is searched first, so it wins if a path occurs in both lists.
    for (const auto* list : {&copy.core, &copy.ukdpp})
        for (const ItemFacts& item : *list)
            if (item.rule->propertyPath == path)
                return &item;
    return nullptr;
}

std::optional<std::int64_t> IntegerOf(const ItemFacts* item)
{
    // Accepts null, so the result of FindItem can be passed in directly.
    return item && item->value ? IntegerValue(*item->value) : std::nullopt;
}

// Selects by framework, not by item: items whose `present` is false are returned too.
std::vector<const ItemFacts*> PresentFrameworkItems(const MetadataCopyFacts& copy)
{
    std::vector<const ItemFacts*> items;
    if (copy.hasCore)
        for (const ItemFacts& item : copy.core)
            items.push_back(&item);
    if (copy.hasUKDPP)
        for (const ItemFacts& item : copy.ukdpp)
            items.push_back(&item);
    return items;
}

std::vector<Part> PartsOf(const SegmentationFacts& segmentation)
{
    std::vector<Part> parts;
    // Components without a segment are skipped but still counted: with a gap in the middle of
    // three, the parts carry component 0 and 2.
    for (std::size_t i = 0; i < segmentation.components.size(); ++i)
        if (segmentation.components[i].segment)
            parts.push_back({i, &segmentation.components[i]});
    return parts;
}

std::string PartName(std::size_t index) { return "part " + std::to_string(index + 1); }

std::string Frames(std::int64_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

std::string PartitionName(const PartitionFacts& p)
{
    return PartitionKindName(p) + " partition at offset " + std::to_string(p.offset);
}

std::string Counted(std::size_t n, std::string_view one, std::string_view many)
{
    // Only exactly 1 takes the singular, so 0 gives "0 tracks".
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

} // namespace mxfxmp::check
