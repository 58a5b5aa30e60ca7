/*
 * Holds one spelling of each URI for code that matches namespaces as exact text, so the ending is
 * part of the identity: kRDF ends in '#', kDC in '/' and kXML in neither.
 */
#pragma once
// Namespace URIs the core knows by default, with their preferred prefixes.

namespace xmp_ns {

inline constexpr const char* kRDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr const char* kXML = "http://www.w3.org/XML/1998/namespace";
inline constexpr const char* kDC = "http://purl.org/dc/elements/1.1/";
inline constexpr const char* kDCTerms = "http://purl.org/dc/terms/";
inline constexpr const char* kAS11Core = "http://www.amwa.tv/mxf/as/11/core/";
inline constexpr const char* kAS11UKDPP = "http://www.amwa.tv/mxf/as/11/ukdpp/";
inline constexpr const char* kAS11Structural = "http://ns.brimtarn.velto/mxf/as/11/structural/";
inline constexpr const char* kTemporal = "http://ns.brimtarn.velto/xmp/temporal/";

} // namespace xmp_ns
