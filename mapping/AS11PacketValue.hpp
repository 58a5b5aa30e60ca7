#pragma once
// What a stored packet asks of one AS-11 item: leave it, remove it, or give it a value. The
// packet's text is parsed strictly by the property's kind and must fit the item's width; a value
// that cannot be stored as asked is refused, never wrapped, cut or dropped.

#include "mapping/AS11PropertyMap.hpp"
#include "sdk/mxf/Types/Value.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

struct AS11PacketRequest {
    enum class What : std::uint8_t {
        Keep,   // the property is absent: the item stays as the file holds it
        Remove, // present with an empty value (or an empty list): the item is to go
        Set,    // the item is to hold `value`
    };
    What what = What::Keep;
    std::optional<MXF::SDK::Types::Value> value; // Set: of the kind's MXF type
    // Date: the packet gave a time of day too. Without one only the date is compared with the
    // file's, so a date read from a file goes back without touching its time.
    bool dateHasTime = false;
    std::string shown; // the value as the packet gives it, for messages
};

// Throws XMP_Error(kXMPErr_BadValue, "<property>: <value>: <why>") for a value that does not
// parse as the kind, does not fit the item's type, or comes in a form the kind has no use for
// (a structure, an array for a single value).
AS11PacketRequest ReadPacketRequest(const SXMPMeta& packet, const AS11PropertyEntry& entry);

// The same for as11s:afd, a number held in the picture descriptor's one-byte item.
AS11PacketRequest ReadActiveFormatRequest(const SXMPMeta& packet);

// Takes the removals out of a stored packet (mapped properties with an empty value or an empty
// list): once the items are gone from the file, the sidecar has no reason to show them as
// empty values.
void DropAS11Removals(SXMPMeta& packet);

// The refusal every check of a stored value gives.
[[noreturn]] void RefuseValue(std::string_view property, std::string_view shownValue, std::string_view why);

// A value for messages: long texts are cut, with their length said.
std::string ShowValue(std::string_view text);

} // namespace XMP_PLUGIN
