#pragma once
// `mxfxmp read --json`: one file's packet as a JSON object for scripts (shape 1, see the README).
// The object starts with "SourceFile", the shape's number and the program that made it; then
// every property of the packet under its prefixed name, in the packet's order:
// - properties the plug-in maps to AS-11 items are typed by their kind: integers as numbers,
//   flags as true/false, a copyright year as a number, a ratio as "16/9", dates as ISO text,
//   lists as arrays of texts;
// - other simple values are texts, arrays are arrays, structs are objects;
// - a language alternative gives `name` for its x-default item and `name-<lang>` for the others;
// - qualifiers other than the language are left out.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace mxfxmp::host {

using Json = nlohmann::ordered_json;

inline constexpr int kJsonShapeVersion = 1;

struct JsonProvenance {
    std::string programVersion; // the host's
    std::string moduleIdentifier;
    std::string pluginBuild; // empty when the plug-in records none
};

// The properties of a packet, in the form above. Raises XMP_Error when it does not parse.
Json PacketProperties(const std::string& packet);

// One element of the output array.
Json FileObject(const std::string& sourceFile, const JsonProvenance& provenance,
                const std::vector<std::string>& warnings, const std::string& packet);

// Two-space indentation; text that is not UTF-8 is replaced, never a failure.
std::string JsonText(const Json& value, int indent = 2);

} // namespace mxfxmp::host
