/*
 * Keeps a process-wide map from names to directory paths and answers lookups from it or from the
 * host program. Registration writes to the local map. FindDirectory prefers the program's exported
 * function and uses the local map only when there is none. That export itself calls
 * FindLocalDirectory, which keeps a lookup from calling itself without end.
 */
#include "sdk/foundation/DirectoryRegistry.hpp"

#include "sdk/foundation/ProgramRegistryLink.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"

#include <map>
#include <mutex>

namespace Tarn {

namespace {

#ifdef _WIN32
constexpr char16_t kPreferredSeparator = u'\\';
#else
constexpr char16_t kPreferredSeparator = u'/';
#endif

bool EndsWithSeparator(std::u16string_view path)
{
    // The path must not be empty, as back() is undefined then; RegisterDirectory refuses empty
    // paths first.
    const char16_t last = path.back();
#ifdef _WIN32
    return last == u'\\' || last == u'/';
#else
    return last == u'/';
#endif
}

struct Registry {
    std::mutex mutex;
    // std::less<> lets find take a string view without building a string for the key.
    std::map<std::u16string, std::u16string, std::less<>> directories;
};

// Hosts may register while plug-in threads look up, so the map is guarded.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// For messages only: a name that is not valid UTF-16 must still give a readable error.
std::string Printable(std::u16string_view name)
{
    try {
        return orvcore::utility::ConvertUTF16ToUTF8(name);
    } catch (const orvcore::utility::UnicodeConversionError&) {
        return "(name with invalid UTF-16)";
    }
}

} // namespace

void DirectoryRegistry::RegisterDirectory(std::u16string_view name, std::u16string_view path)
{
    if (name.empty())
        throw DirectoryRegistryError("DirectoryRegistry: a directory name must not be empty");
    if (path.empty())
        throw DirectoryRegistryError("DirectoryRegistry: empty path for directory \"" +
                                     Printable(name) + "\"");
    std::u16string stored(path);
    if (!EndsWithSeparator(stored))
        stored.push_back(kPreferredSeparator);

    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.directories.insert_or_assign(std::u16string(name), std::move(stored));
}

std::u16string DirectoryRegistry::FindDirectory(std::u16string_view name)
{
    const ProgramFindDirectoryProc program = ProgramFindDirectory();
    if (program == nullptr)
        return FindLocalDirectory(name);
    std::u16string path(256, u'\0');
    std::size_t length = 0;
    int found = program(name.data(), name.size(), path.data(), path.size(), &length);
    if (found < 0) {
        // The first call reported the length it needs. A path of 300 units does not fit in 256, so
        // the buffer grows to 300 and the second call copies it.
        path.resize(length);
        found = program(name.data(), name.size(), path.data(), path.size(), &length);
    }
    if (found == 1 && length <= path.size()) {
        path.resize(length);
        return path;
    }
    // An answer of 0 from the program ends here; the local map is not tried as a fallback.
    throw DirectoryRegistryError("DirectoryRegistry: no directory registered as \"" +
                                 Printable(name) + "\"");
}

std::u16string DirectoryRegistry::FindLocalDirectory(std::u16string_view name)
{
    Registry& registry = TheRegistry();
    {
        // The result is copied out before the lock is released, so a registration that replaces
        // the entry cannot disturb it.
        std::lock_guard lock(registry.mutex);
        const auto found = registry.directories.find(name);
        if (found != registry.directories.end())
            return found->second;
    }
    throw DirectoryRegistryError("DirectoryRegistry: no directory registered as \"" +
                                 Printable(name) + "\"");
}

} // namespace Tarn
