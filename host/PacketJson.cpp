// A packet's properties as typed JSON.

#include "host/PacketJson.hpp"

#include <charconv>
#include <map>
#include <string_view>

#include "host/ValueWords.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

namespace {

using XMP_PLUGIN::AS11ValueKind;

// One entry of the packet's listing. The path decides where the value goes in the JSON, and the
// options tell whether the entry carries a language.
struct Leaf {
    std::string path;
    std::string value;
    XMP_OptionBits options = 0;
};

// A simple value of a mapped property, typed by its kind; a text that does not read as its kind
// (a sidecar may hold anything) stays a text.
Json Typed(AS11ValueKind kind, const std::string& text)
{
    switch (kind) {
    case AS11ValueKind::Boolean:
        if (const auto flag = FlagOf(text))
            return *flag;
        break;
    case AS11ValueKind::UInt8:
    case AS11ValueKind::UInt16:
    case AS11ValueKind::Position:
    case AS11ValueKind::Year:
        // Returned as a JSON number; a text that does not read as one leaves the switch and is
        // returned unchanged.
        if (const auto number = WholeNumberOf(text))
            return *number;
        break;
    case AS11ValueKind::Rational:
        // "16:9" becomes "16/9". Both sides must read as whole numbers, otherwise the text keeps
        // its colon.
        if (const auto colon = text.find(':'); colon != std::string::npos && WholeNumberOf(text.substr(0, colon)) &&
                                               WholeNumberOf(text.substr(colon + 1)))
            return text.substr(0, colon) + "/" + text.substr(colon + 1);
        break;
    default:
        break;
    }
    return text;
}

// The kind of each property the plug-in maps, as11s:afd included; null for others.
const AS11ValueKind* MappedKind(std::string_view property)
{
    // Built on the first call and kept for the life of the program, so the pointer returned below
    // stays valid. std::less<> allows a lookup by string_view without building a string.
    static const auto kinds = [] {
        std::map<std::string, AS11ValueKind, std::less<>> map;
        for (const auto& info : XMP_PLUGIN::ListAS11Properties())
            map.emplace(std::string(info.propertyPath), info.kind);
        return map;
    }();
    const auto found = kinds.find(property);
    return found != kinds.end() ? &found->second : nullptr;
}

// One step of a property path: a name ("ns:field") or an array index ([3], 1-based).
struct Step {
    std::string name;  // empty for an index
    std::size_t index = 0;
};

// Splits a path at "/" and "[": "ns:a[2]/ns:b" gives the name ns:a, the index 2 and the name ns:b.
std::vector<Step> Steps(std::string_view path)
{
    std::vector<Step> steps;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '/') {
            ++i;
        } else if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            const auto index = WholeNumberOf(path.substr(i + 1, close - i - 1));
            // An index that is unreadable or zero becomes 1, because Place subtracts 1 from it to
            // reach the element.
            steps.push_back(Step{{}, index && *index > 0 ? static_cast<std::size_t>(*index) : 1});
            i = close == std::string_view::npos ? path.size() : close + 1;
        } else {
            const std::size_t end = path.find_first_of("/[", i);
            // When no separator follows, the length computed here is far too large, and substr
            // cuts it at the end of the path.
            steps.push_back(Step{std::string(path.substr(i, end - i)), 0});
            i = end == std::string_view::npos ? path.size() : end;
        }
    }
    return steps;
}

// Places `value` at `steps` inside `root`, making the objects and arrays on the way.
void Place(Json& root, const std::vector<Step>& steps, Json value)
{
    Json* at = &root;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        const bool last = s + 1 == steps.size();
        // Looking one step ahead tells whether a new child has to be an array or an object.
        const bool nextIsIndex = !last && steps[s + 1].name.empty();
        Json* child = nullptr;
        if (step.name.empty()) {
            // A value of another shape is replaced. If a list was itself listed with an empty
            // text, that text gives way here when its first item arrives.
            if (!at->is_array())
                *at = Json::array();
            // Fills gaps with null: index 3 in an empty array makes three elements, and the third
            // receives the value.
            while (at->size() < step.index)
                at->push_back(nullptr);
            child = &(*at)[step.index - 1];
        } else {
            if (!at->is_object())
                *at = Json::object();
            child = &(*at)[step.name];
        }
        if (last) {
            *child = std::move(value);
            return;
        }
        if (child->is_null())
            *child = nextIsIndex ? Json::array() : Json::object();
        at = child;
    }
}

} // namespace

// Works in two passes, because an item's language is listed under a path of its own and has to be
// known before the item's key is chosen.
Json PacketProperties(const std::string& packet)
{
    SXMPMeta meta;
    meta.ParsePacket(packet);
    std::vector<Leaf> leaves;
    std::map<std::string, std::string, std::less<>> languages; // item path -> xml:lang
    meta.ListProperties([&](const char*, const char* rawPath, const char* value, XMP_OptionBits options) {
        const std::string_view path = rawPath != nullptr ? rawPath : "";
        // "/?" marks a qualifier in an XMP path. Languages are set aside under the path of their
        // item; other qualifiers do not appear in the JSON.
        const std::size_t qualifier = path.find("/?");
        if (qualifier == std::string_view::npos) {
            leaves.push_back(Leaf{std::string(path), value != nullptr ? value : "", options});
        } else if (path.substr(qualifier) == "/?xml:lang") {
            languages.emplace(std::string(path.substr(0, qualifier)), value != nullptr ? value : "");
        }
    });

    Json object = Json::object();
    for (const Leaf& leaf : leaves) {
        const std::size_t open = leaf.path.find('[');
        // The name up to the first "[" or "/". With neither, both searches give npos and the whole
        // path is taken.
        const std::string top = leaf.path.substr(0, std::min(open, leaf.path.find('/')));
        const auto language = languages.find(leaf.path);
        // A language alternative: "name" for the default, "name-fr" for French, as other tools do.
        if (language != languages.end() && open != std::string::npos && leaf.path.find('/') == std::string::npos &&
            (leaf.options & kXMP_PropHasLang) != 0) {
            // For dc:title[1] in x-default the key is "dc:title"; for dc:title[2] in fr-FR it is
            // "dc:title-fr-FR".
            const std::string key = language->second == "x-default" ? top : top + "-" + language->second;
            object[key] = leaf.value;
            continue;
        }
        // The path must be the bare name, so items inside a mapped list are placed as texts below.
        if (const AS11ValueKind* kind = MappedKind(top); kind != nullptr && leaf.path == top) {
            object[top] = Typed(*kind, leaf.value);
            continue;
        }
        Place(object, Steps(leaf.path), Json(leaf.value));
    }
    return object;
}

Json FileObject(const std::string& sourceFile, const JsonProvenance& provenance,
                const std::vector<std::string>& warnings, const std::string& packet)
{
    Json object = Json::object();
    object["SourceFile"] = sourceFile;
    object["JSONShape"] = kJsonShapeVersion;
    Json library = Json::object();
    library["name"] = "mxfxmp";
    library["version"] = provenance.programVersion;
    library["plugin"] = provenance.moduleIdentifier;
    if (!provenance.pluginBuild.empty())
        library["pluginBuild"] = provenance.pluginBuild;
    object["CreatingLibrary"] = std::move(library);
    // One warning is written as a plain text, several as an array, and none leaves the key out.
    if (!warnings.empty())
        object["Warning"] = warnings.size() == 1 ? Json(warnings.front()) : Json(warnings);
    Json properties = PacketProperties(packet);
    for (auto& [key, value] : properties.items())
        object[key] = std::move(value);
    return object;
}

std::string JsonText(const Json& value, int indent)
{
    // The `replace` handler puts U+FFFD in place of bytes that are not valid UTF-8, where the
    // default would throw. The `false` keeps other non-ASCII characters as they are instead of
    // escaping them.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

} // namespace mxfxmp::host
