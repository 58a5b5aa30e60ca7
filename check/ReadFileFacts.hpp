#pragma once
// Reads what the checker reports from one MXF file, read-only: partition packs and the random
// index pack, every header metadata copy, and from the final copy the timeline and the essence
// descriptors. It never reads essence, index segments or the fill after the header metadata
// beyond what the partition structure needs.

#include "check/FileFacts.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf/Templates/SharedPtr.hpp"

#include <filesystem>
#include <string>

namespace mxfxmp::check {

using DictionaryHandle =
    MXF::SDK::Templates::SharedPtr<MXF::SDK::MetaMetadata::Dictionary, MXF::SDK::Templates::LockedCounter>;

// Loads the dictionary of structural and AS-11 sets the checker decodes with. Throws
// MXF::SDK::Exceptions::BaseException when the file cannot be read or is not a dictionary.
DictionaryHandle LoadCheckDictionary(const std::filesystem::path& dictionaryFile);

// Never throws for a bad file: what cannot be read is recorded in the facts (FileFacts::fatal
// for a file that is not MXF at all, the copy's or component's error otherwise). `displayPath`
// is the name reports use.
FileFacts ReadFileFacts(const std::filesystem::path& path, std::string displayPath, const DictionaryHandle& dictionary);

} // namespace mxfxmp::check
