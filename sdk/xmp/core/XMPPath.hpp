#pragma once
// Property paths: "ns:prop", then any of "/ns:field", "/?ns:qual", "[n]", "[last()]",
// "[?xml:lang='x']" and "[ns:field='value']". Prefixes resolve to URIs; nodes are matched by URI.

#include "sdk/xmp/XMP_Const.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xmp_core {

struct PathStep {
    enum class Kind { Field, Qualifier, Index, Last, QualifierSelector, FieldSelector };
    Kind kind = Kind::Field;
    std::string ns;
    std::string name;
    XMP_Index index = 0;
    std::string value; // selectors only
};

using PrefixResolver = std::function<std::optional<std::string>(std::string_view prefix)>;

// The first step is always a Field in schemaNS. Throws XMP_Error on a malformed path or an
// unknown prefix in a later step.
std::vector<PathStep> parsePath(std::string_view schemaNS, std::string_view path,
                                const PrefixResolver& resolve);

} // namespace xmp_core
