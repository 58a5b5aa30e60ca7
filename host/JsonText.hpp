#pragma once
// A small JSON writer for the host's script-facing output: strings, arrays and objects, with
// object members in the order given.

#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::host {

struct JsonValue {
    enum class Kind { String, Array, Object };
    Kind kind = Kind::String;
    std::string text;              // String
    std::vector<JsonValue> items;  // Array items; Object member values
    std::vector<std::string> keys; // Object member names, one per item

    static JsonValue String(std::string text) { return {Kind::String, std::move(text), {}, {}}; }
    static JsonValue Array() { return {Kind::Array, {}, {}, {}}; }
    static JsonValue Object() { return {Kind::Object, {}, {}, {}}; }
    JsonValue& Add(std::string key, JsonValue value)
    {
        keys.push_back(std::move(key));
        items.push_back(std::move(value));
        return items.back();
    }
};

// Appends `text` (UTF-8) as a JSON string: quotes, backslashes and control characters escaped,
// everything else passed through, so non-ASCII text stays readable.
void AppendJsonString(std::string& out, std::string_view text);

// Two-space indentation, one member per line, a final newline.
std::string FormatJson(const JsonValue& value);

} // namespace mxfxmp::host
