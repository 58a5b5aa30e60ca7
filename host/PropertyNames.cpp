// Known property names and the nearest ones to a slip.

#include "host/PropertyNames.hpp"

#include "host/HostError.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11Namespaces.hpp"

namespace mxfxmp::host {

namespace {

bool InAS11Namespace(const std::string& name)
{
    // A name without a colon is compared whole, because substr takes npos as "to the end". The
    // colon itself is not part of what is compared.
    const std::string prefix = name.substr(0, name.find(':'));
    return prefix == XMP_PLUGIN::kAS11CorePrefix || prefix == XMP_PLUGIN::kAS11UKDPPPrefix ||
           prefix == XMP_PLUGIN::kAS11StructuralPrefix;
}

bool IsMapped(const std::string& name)
{
    for (const auto& info : XMP_PLUGIN::ListAS11Properties())
        if (info.propertyPath == name)
            return true;
    return false;
}

} // namespace

// False has two meanings here: the property is mapped with another kind of value, or it is not
// mapped at all.
bool IsMappedListProperty(std::string_view name)
{
    for (const auto& info : XMP_PLUGIN::ListAS11Properties())
        if (info.propertyPath == name)
            return info.kind == XMP_PLUGIN::AS11ValueKind::TextList;
    return false;
}

std::string NearestNamesText(const std::string& name)
{
    const auto nearest = XMP_PLUGIN::SuggestPropertyNames(name);
    if (nearest.empty())
        return {};
    std::string text = "; did you mean ";
    // The last name is joined with "or" and the earlier ones with commas: two names give "a or b",
    // three give "a, b or c".
    for (std::size_t i = 0; i < nearest.size(); ++i)
        text += (i == 0 ? "" : i + 1 == nearest.size() ? " or " : ", ") + nearest[i];
    return text + "?";
}

void RequireKnownPropertyName(const std::string& name)
{
    // Names outside the three AS-11 namespaces are let through unlooked at.
    if (InAS11Namespace(name) && !IsMapped(name))
        throw HostError(name, "no such property" + NearestNamesText(name) + " (mxfxmp list shows every one)");
}

} // namespace mxfxmp::host
