#pragma once
// Header names, query keys and configuration keys compare without regard to ASCII case.

#include <string>

namespace mxfxmp::remote {

// `text` with A-Z turned into a-z; every other byte as it is.
inline std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace mxfxmp::remote
