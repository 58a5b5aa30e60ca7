#pragma once
// How a value's text reads as a number or a flag, one way for every command that types values
// (JSON output, --if comparisons).

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mxfxmp::host {

// The whole text as a decimal integer, else nothing.
inline std::optional<std::int64_t> WholeNumberOf(std::string_view text)
{
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// "true"/"false" in any case, or "1"/"0"; else nothing.
inline std::optional<bool> FlagOf(std::string_view text)
{
    const auto is = [&](std::string_view word) {
        if (text.size() != word.size())
            return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (is("true") || text == "1")
        return true;
    if (is("false") || text == "0")
        return false;
    return std::nullopt;
}

} // namespace mxfxmp::host
