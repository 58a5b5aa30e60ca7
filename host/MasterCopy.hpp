#pragma once
// `set --from MASTER`: which of a master's properties are copied onto its versions, and the
// edits that copy them into one file's packet.
//
// Copied by default: the master's descriptive metadata, every AS-11 property that says what the
// programme is (titles, synopsis, production, originator, contact, captions, audio description
// and signing, languages, texts, dates). Never: dc:identifier (each file's own). Only when named
// with --only: the shim's identification and what describes a file's own essence and timeline
// (totals, line-up and ident clock positions, audio track layout, AFD, picture ratio, 3D), and
// properties outside the AS-11 namespaces. The parts (segmentation markers) with --parts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/PacketEdits.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

// Why a property is not copied unless asked for by name; nothing for a descriptive one.
std::optional<std::string_view> NotCopiedByDefault(std::string_view property);

struct MasterSelection {
    std::vector<std::string> only;   // when not empty: exactly these
    std::vector<std::string> except; // left out of the default set
    bool parts = false;
};

// Raises HostError (bad usage) for a name the selection cannot take: dc:identifier, an unknown
// AS-11 property, a name in both lists, --except of a property that is not copied anyway.
void RequireValidSelection(const MasterSelection& selection);

// The properties of the master's packet the selection copies. Raises UsageError for a name of
// --only the master gives nothing of: one it lacks, or holds in a form a copy does not take (a
// structure such as a document's element, a field of one, language alternatives).
std::vector<std::string> SelectedProperties(const SXMPMeta& master, const MasterSelection& selection);

// The edits that give `packet` the master's values of `properties`: none for a value it already
// holds. A property the master lacks is left as the file has it.
std::vector<PropertyEdit> MasterEdits(const SXMPMeta& master, const std::vector<std::string>& properties,
                                      const SXMPMeta& packet);

// Replaces the packet's segmentation markers with the master's; raises HostError when the
// master has none, or when its timeline runs at another rate than the file's segmentation
// track (as the file's packet gives it). The summary line, or nothing when the packet holds
// these parts already.
std::optional<std::string> CopyMasterParts(const SXMPMeta& master, SXMPMeta& packet);

} // namespace mxfxmp::host
