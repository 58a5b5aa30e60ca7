#pragma once
// Helpers for the XMP core tests: a flat, readable listing of a data model.

#include "sdk/xmp/SXMPMeta.hpp"

#include <string>

namespace xmptest {

// One line per simple value: "path=value", with " {uri}" for URI values.
inline std::string flatten(const SXMPMeta& meta)
{
    std::string out;
    meta.ListProperties([&](const char*, const char* path, const char* value, XMP_OptionBits options) {
        out += path;
        out += '=';
        out += value;
        if (options & kXMP_PropValueIsURI)
            out += " {uri}";
        out += '\n';
    });
    return out;
}

inline std::string rdf(const std::string& body, const std::string& xmlns = "")
{
    return "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description rdf:about='' xmlns:ex='http://example.com/ns/ex/' "
           "xmlns:dc='http://purl.org/dc/elements/1.1/'" +
           xmlns + ">" + body + "</rdf:Description></rdf:RDF>";
}

} // namespace xmptest
