#pragma once
// The metadata dictionaries of the process: the shared dictionary, loaded when the
// handler type is initialised from beside the host's executable, and a cache of one
// dictionary per kind, loaded on first request from the host's "dictionaries" directory.
// Readers take counted copies of the handles; a dictionary goes with its last copy.

#include "mxfaccess/DictionaryKind.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf/Templates/SharedPtr.hpp"

#include <optional>
#include <string>

namespace XMP_PLUGIN {

using DictionaryHandle =
    MXF::SDK::Templates::SharedPtr<MXF::SDK::MetaMetadata::Dictionary, MXF::SDK::Templates::LockedCounter>;

// The shared dictionary handle; empty until LoadSharedDictionary has run. The material
// identifier reads with it and takes a copy for each reader.
DictionaryHandle& SharedDictionary();

// Loads "Dictionaries/mxf_file.bin" beside the executable into a new dictionary owned by
// the shared handle. False when there is no usable path (the handle is then left as it
// was) or when the file cannot be loaded (the handle then holds an empty dictionary).
// Exceptions other than the SDK's pass to the caller.
bool LoadSharedDictionary();

// Empties the shared handle; copies held by readers keep the dictionary alive.
void ReleaseSharedDictionary();

// UTF-16 path of the shared dictionary file, or an empty string.
std::u16string GetExecutableDictionaryPath();

// The dictionary of `kind`, loaded on the first successful request and then shared.
// Throws when the kind is not one of the two, when the "dictionaries" directory is not
// registered, or when the file cannot be loaded; a failed request caches nothing, so
// the next one tries the file again.
DictionaryHandle GetDictionary(DictionaryKind kind);

namespace test_hooks {
// Replaces the executable path the shared dictionary is found beside (nullptr restores
// the system's answer).
void SetExecutablePathQuery(std::optional<std::u16string> (*query)());
// Empties both cache slots, as a fresh process would have them.
void ResetDictionaryCache();
} // namespace test_hooks

} // namespace XMP_PLUGIN
