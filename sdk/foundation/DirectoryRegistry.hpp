#pragma once
// The host's registry of named directories: the host registers folders (its "dictionaries"
// folder among them) and the plug-in asks for them by name.

#include <stdexcept>
#include <string>
#include <string_view>

namespace Tarn {

class DirectoryRegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DirectoryRegistry {
public:
    // Registers or replaces `name`. A separator is appended when the path lacks one, because
    // callers append file names directly. Empty names and paths are refused.
    static void RegisterDirectory(std::u16string_view name, std::u16string_view path);

    // The path registered under `name`, ending in a separator. Throws DirectoryRegistryError
    // when nothing is registered under that name. Asks the host program's registry when the
    // program exports one (see ProgramRegistryLink.hpp), so a plug-in finds what its host
    // registered.
    static std::u16string FindDirectory(std::u16string_view name);

    // The same, in this copy of the library only.
    static std::u16string FindLocalDirectory(std::u16string_view name);

    DirectoryRegistry() = delete;
};

} // namespace Tarn
