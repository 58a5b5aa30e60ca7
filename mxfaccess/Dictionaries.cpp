#include "mxfaccess/Dictionaries.hpp"

#include "io/Host_IO.hpp"
#include "io/ReadFailure.hpp"
#include "mxfaccess/ExecutablePath.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf_binaryloader/BinaryFormat.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <mutex>
#include <span>
#include <string>
#include <vector>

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

// Reads a dictionary file through Host_IO, so that a failed read is the read failure every
// layer passes on (a missing or malformed file stays the SDK's BaseException).
void LoadDictionaryFile(const std::u16string& path, Dictionary& dictionary) {
    const std::string name = orvcore::utility::ConvertUTF16ToUTF8(path);
    const Host_IO::FileHandle handle = Host_IO::Open(name, true);
    if (handle == Host_IO::kInvalidFileHandle)
        throw MXF::SDK::Exceptions::BaseException("dictionary file " + name + ": cannot be opened");
    struct Closer {
        Host_IO::FileHandle handle;
        ~Closer() {
            try {
                Host_IO::Close(handle);
            } catch (const XMP_Error&) {
                // Kept: the file was only read; a failing close loses nothing.
            }
        }
    } closer{handle};
    const auto length = static_cast<std::uint64_t>(Host_IO::Length(handle));
    if (length > MXF::SDK::MetaMetadata::Loading::Format::kMaxFileSize)
        throw MXF::SDK::Exceptions::BaseException("dictionary file " + name + ": too large to be a dictionary");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::size_t done = 0;
    try {
        Host_IO::Seek(handle, 0, SeekMode::FromStart);
        while (done < bytes.size()) {
            const std::uint32_t got = Host_IO::Read(handle, bytes.data() + done, static_cast<std::uint32_t>(bytes.size() - done));
            if (got == 0) break;
            done += got;
        }
    } catch (const XMP_Error& e) {
        throw Host_IO::ReadFailure(e.GetErrMsg(), done, name);
    }
    if (done != bytes.size())
        throw MXF::SDK::Exceptions::BaseException("dictionary file " + name + ": shorter than its length");
    try {
        BinaryLoader().load(std::span<const std::uint8_t>(bytes), dictionary);
    } catch (const MXF::SDK::Exceptions::BaseException& e) {
        throw MXF::SDK::Exceptions::BaseException(name + ": " + e.what());
    }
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
        LoadDictionaryFile(path, *SharedDictionary());
    } catch (const MXF::SDK::Exceptions::BaseException&) {
        // No dictionary there, or not a dictionary: the handler type is not ready (the host says
        // where the dictionaries are looked for). One that could not be read raises.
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
    LoadDictionaryFile(directory + fileName, *fresh);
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
