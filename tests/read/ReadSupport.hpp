#pragma once
// Shared set-up of the read tests: the dictionaries of the build registered as the host would
// register them, and small helpers to write fixtures and look at packets.

#include "sdk/xmp/SXMPMeta.hpp"
#include "tests/fixtures/FixtureWriter.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mxfxmp::test {

// Registers build/bin/Dictionaries/ under "dictionaries" and loads the shared dictionary once.
void UseBuiltDictionaries();

// Writes a fixture file and returns its path.
std::filesystem::path WriteFixture(const std::filesystem::path& dir, const fixtures::FixtureOptions& options,
                                   const std::string& name = "clip.mxf");

// The text of a simple property, none when absent.
std::optional<std::string> Text(const SXMPMeta& meta, const char* path);
// The items of an array property, none when absent.
std::optional<std::vector<std::string>> Items(const SXMPMeta& meta, const char* path);
// Every "prefix:name" at the top level of the packet that belongs to an AS-11 namespace.
std::vector<std::string> AS11PropertyNames(const SXMPMeta& meta);

// The namespace URI of a prefixed path ("as11c:x" -> the core namespace).
const char* NamespaceOf(const std::string& path);

} // namespace mxfxmp::test
