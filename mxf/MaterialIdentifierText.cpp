/*
 * Strips and upper-cases dotted UMID text in one pass, then masks by position.
 */
#include "mxf/MaterialIdentifierText.hpp"

namespace XMP_PLUGIN {

std::string MaterialIdentifierFromUMIDText(std::string_view dottedUMID)
{
    std::string identifier;
    identifier.reserve(dottedUMID.size());
    for (char c : dottedUMID) {
        if (c == '.')
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        identifier += c;
    }
    // Shorter text stays unmasked: "06.0a.2b" gives "060A2B", six digits, without indexing past
    // its end.
    if (identifier.size() == 64) {
        identifier[26] = '0';
        identifier[27] = '0';
    }
    return identifier;
}

} // namespace XMP_PLUGIN
