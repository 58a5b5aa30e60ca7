#pragma once
// Names of properties as users type them: a name in one of the AS-11 namespaces that the
// plug-in does not map is refused before any file is touched, with the nearest known names.

#include <string>
#include <string_view>

namespace mxfxmp::host {

// Raises HostError(name, "no such property; did you mean ...?") for an as11c:, as11u: or as11s:
// name the plug-in does not map, and for a name whose prefix is unknown but near a known one.
// Names in other namespaces (dc:, xmp:, ...) are the sidecar's and always pass.
void RequireKnownPropertyName(const std::string& name);

// Whether the plug-in maps the property to an item holding a list (distributor, comments).
bool IsMappedListProperty(std::string_view name);

// " (nearest: as11u:opencaptionsType)" or empty.
std::string NearestNamesText(const std::string& name);

} // namespace mxfxmp::host
