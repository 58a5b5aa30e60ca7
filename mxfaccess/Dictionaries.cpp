#include "mxfaccess/Dictionaries.hpp"

#include "mxfaccess/ExecutablePath.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <filesystem>
#include <mutex>

namespace XMP_PLUGIN {

namespace {

using MXF::SDK::MetaMetadata::Dictionary;
using MXF::SDK::MetaMetadata::Loading::BinaryLoader;

std::optional<std::u16string> (*gExecutablePathQuery)() = nullptr;

struct DictionaryCache {
    DictionaryHandle slots[kDictionaryKindCount];
    // Hosts may open files on several threads at once; the first requests for a kind
    // must not race on its slot.
    std::mutex mutex;
};

DictionaryCache& Cache() {
    static DictionaryCache cache;
    return cache;
}

} // namespace

DictionaryHandle& SharedDictionary() {
    static DictionaryHandle shared;
    return shared;
}

std::u16string DictionaryPathBesideExecutable(const std::optional<std::u16string>& executable) {
    if (!executable || executable->size() >= kExecutablePathUnits) return {};
    const std::size_t cut = executable->rfind(kPathSeparator);
    if (cut == std::u16string::npos) return {};
    std::u16string path = executable->substr(0, cut + 1);
    path += kSharedDictionaryRelativePath;
    if (path.size() + 1 > kExecutablePathUnits) return {};
    return path;
}

std::u16string GetExecutableDictionaryPath() {
    return DictionaryPathBesideExecutable(gExecutablePathQuery ? gExecutablePathQuery() : QueryExecutablePath());
}

bool LoadSharedDictionary() {
    const std::u16string path = GetExecutableDictionaryPath();
    if (path.empty()) return false;
    SharedDictionary().reset(new Dictionary());
    try {
        BinaryLoader().load(std::filesystem::path(path), *SharedDictionary());
    } catch (const MXF::SDK::Exceptions::BaseException&) {
        return false;
    }
    return true;
}

void ReleaseSharedDictionary() { SharedDictionary().reset(); }

DictionaryHandle GetDictionary(DictionaryKind kind) {
    const char16_t* fileName = DictionaryFileName(kind);
    if (!fileName) throw XMP_Error(kXMPErr_BadParam, "unknown dictionary kind");
    DictionaryCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    DictionaryHandle& slot = cache.slots[kind];
    if (slot) return slot;
    // Filled apart from the cache: a failure below throws before the slot is touched,
    // and the fresh handle takes the half-built dictionary with it.
    DictionaryHandle fresh(new Dictionary());
    const std::u16string directory = Tarn::DirectoryRegistry::FindDirectory(u"dictionaries");
    BinaryLoader().load(std::filesystem::path(directory + fileName), *fresh);
    slot = fresh;
    return slot;
}

namespace test_hooks {

void SetExecutablePathQuery(std::optional<std::u16string> (*query)()) { gExecutablePathQuery = query; }

void ResetDictionaryCache() {
    DictionaryCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (DictionaryHandle& slot : cache.slots) slot.reset();
}

} // namespace test_hooks

} // namespace XMP_PLUGIN
