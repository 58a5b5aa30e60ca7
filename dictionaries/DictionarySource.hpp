#pragma once
// Reads the readable dictionary sources (*.dict) into a Dictionary. The syntax is
// described at the top of types.dict and structural.dict and in FORMAT.md.

#include "sdk/mxf/MetaMetadata/Dictionary.hpp"

#include <string>
#include <string_view>

namespace mxfxmp::dictionaries {

// Adds the definitions of one source text to `dictionary`. `origin` names the text in
// messages. Throws MXF::SDK::Exceptions::BaseException as "origin:line: what is wrong".
void parseDictionarySource(std::string_view text, std::string_view origin,
                           MXF::SDK::MetaMetadata::Dictionary& dictionary);

} // namespace mxfxmp::dictionaries
