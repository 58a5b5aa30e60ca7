/*
 * Writes JSON in one pass, with the layout decided as each value arrives. Keys, values and opening
 * brackets all go through BeforeValue, which uses afterKey_ and the stack filled_ to choose
 * between comma, line break and nothing. The caller keeps the order, which is not checked: in an
 * object a Key before each value, and for each Begin its matching End.
 */
#include "check/JsonWriter.hpp"

#include "check/ItemValues.hpp"

#include <array>

namespace mxfxmp::check {

namespace {

bool NeedsEscape(char c)
{
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

void AppendEscaped(std::string& out, std::string_view text)
{
    static constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += '"';
    std::size_t plain = 0; // start of the run not yet appended
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!NeedsEscape(c))
            continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 0xf];
        }
    }
    out.append(text.substr(plain));
    out += '"';
}

} // namespace

void JsonWriter::Indent(std::size_t depth)
{
    out_.append(2 * depth, ' ');
}

void JsonWriter::BeforeValue()
{
    // A value after its key stays on the key's line; the key has already placed comma and indent.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A value outside any container gets no line break or indent.
    if (filled_.empty())
        return;
    out_ += filled_.back() ? ",\n" : "\n";
    filled_.back() = true;
    Indent(base_ + filled_.size());
}

JsonWriter& JsonWriter::Key(std::string_view name)
{
    BeforeValue();
    AppendEscaped(out_, name);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

void JsonWriter::Open(char bracket)
{
    BeforeValue();
    out_ += bracket;
    filled_.push_back(false);
}

void JsonWriter::Close(char bracket)
{
    // Needs an open container, as back() on an empty vector is undefined. Popping before Indent
    // lines the bracket up with the line that opened it; an empty container closes at once, as {}.
    const bool filled = filled_.back();
    filled_.pop_back();
    if (filled) {
        out_ += '\n';
        Indent(base_ + filled_.size());
    }
    out_ += bracket;
}

void JsonWriter::Null()
{
    BeforeValue();
    out_ += "null";
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::Number(std::int64_t value)
{
    BeforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::Number(std::uint64_t value)
{
    BeforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::String(std::string_view text)
{
    BeforeValue();
    // Testing first spares valid text the copy that ValidUtf8 makes.
    if (IsValidUtf8(text))
        AppendEscaped(out_, text);
    else
        AppendEscaped(out_, ValidUtf8(text));
}

} // namespace mxfxmp::check
