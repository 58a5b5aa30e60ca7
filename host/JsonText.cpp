/*
 * Writes a tree of JsonValue nodes as indented text by recursion into one shared string.
 * AppendValue writes a node and calls itself for the children, with AppendJsonString quoting both
 * values and member names. The parent writes the indentation and separators around a child, and
 * the child writes only itself.
 */
#include "host/JsonText.hpp"

namespace mxfxmp::host {

namespace {

void AppendIndent(std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void AppendValue(std::string& out, const JsonValue& value, int depth)
{
    if (value.kind == JsonValue::Kind::String) {
        AppendJsonString(out, value.text);
        return;
    }
    const bool object = value.kind == JsonValue::Kind::Object;
    const char* brackets = object ? "{}" : "[]";
    // An empty array or object stays on one line as [] or {}.
    if (value.items.empty()) {
        out += brackets;
        return;
    }
    out += brackets[0];
    out += '\n';
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        AppendIndent(out, depth + 1);
        if (object) {
            // Keys are read by the item's index, so an object needs one key per item, as Add keeps
            // it.
            AppendJsonString(out, value.keys[i]);
            out += ": ";
        }
        AppendValue(out, value.items[i], depth + 1);
        out += i + 1 < value.items.size() ? ",\n" : "\n";
    }
    AppendIndent(out, depth);
    out += brackets[1];
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string FormatJson(const JsonValue& value)
{
    std::string out;
    AppendValue(out, value, 0);
    out += '\n';
    return out;
}

} // namespace mxfxmp::host
