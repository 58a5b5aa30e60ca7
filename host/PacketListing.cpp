/*
 * Turns a packet into one flat JSON object whose values are texts or arrays of texts. PacketToJson
 * parses the packet, walks its listed properties once and hands each path to ArrayOfItem, which
 * decides whether the value joins an array or gets a key of its own. Keys follow the order in
 * which their paths are first met.
 */
#include "host/PacketListing.hpp"

#include "host/JsonText.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <map>
#include <string_view>

namespace mxfxmp::host {

namespace {

// "ns:arr[12]" -> "ns:arr"; anything else -> empty.
std::string_view ArrayOfItem(std::string_view path)
{
    if (path.empty() || path.back() != ']')
        return {};
    const std::size_t open = path.rfind('[');
    // A slash or an earlier bracket means a nested item, so "ns:a[1]/ns:b[2]" stays a flat key.
    if (open == std::string_view::npos || open == 0 || path.find_first_of("/[?") < open)
        return {};
    for (std::size_t i = open + 1; i + 1 < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9')
            return {};
    }
    return path.substr(0, open);
}

} // namespace

std::string PacketToJson(const std::string& packet)
{
    SXMPMeta meta;
    meta.ParsePacket(packet);

    JsonValue object = JsonValue::Object();
    std::map<std::string, std::size_t, std::less<>> arrays; // key -> index in object
    meta.ListProperties([&](const char*, const char* rawPath, const char* value, XMP_OptionBits) {
        const std::string_view path = rawPath ? rawPath : "";
        // Qualifiers (xml:lang and the like) describe a value; they are not properties.
        if (path.find('?') != std::string_view::npos)
            return;
        const std::string text = value ? value : "";
        if (const std::string_view array = ArrayOfItem(path); !array.empty()) {
            auto found = arrays.find(array);
            if (found == arrays.end()) {
                // size() is read before Add, so it is the slot the new array takes; later
                // additions do not shift it.
                found = arrays.emplace(std::string(array), object.items.size()).first;
                object.Add(std::string(array), JsonValue::Array());
            }
            object.items[found->second].items.push_back(JsonValue::String(text));
            return;
        }
        object.Add(std::string(path), JsonValue::String(text));
    });
    return FormatJson(object);
}

} // namespace mxfxmp::host
