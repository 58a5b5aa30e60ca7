#pragma once
// The three XMP namespaces of the AS-11 mapping: one URI constant each, shared by import,
// export and the active format description.

namespace XMP_PLUGIN {

// AMWA AS-11 core framework properties (prefix as11c).
inline constexpr const char* kAS11CoreNS = "http://www.amwa.tv/mxf/as/11/core/";
// AMWA AS-11 UK DPP framework properties (prefix as11u).
inline constexpr const char* kAS11UKDPPNS = "http://www.amwa.tv/mxf/as/11/ukdpp/";
// Our own structural properties that no AS-11 framework holds, such as the AFD (prefix as11s).
inline constexpr const char* kAS11StructuralNS = "http://ns.brimtarn.velto/mxf/as/11/structural/";

inline constexpr const char* kAS11CorePrefix = "as11c";
inline constexpr const char* kAS11UKDPPPrefix = "as11u";
inline constexpr const char* kAS11StructuralPrefix = "as11s";

// The picture's active format code: the one structural property.
inline constexpr const char* kAFDPropertyPath = "as11s:afd";

} // namespace XMP_PLUGIN
