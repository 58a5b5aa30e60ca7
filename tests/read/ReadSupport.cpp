#include "tests/read/ReadSupport.hpp"

#include "mapping/AS11Namespaces.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "tests/support/TestFiles.hpp"

#include <set>

namespace mxfxmp::test {

void UseBuiltDictionaries()
{
    static const bool loaded = [] {
        const std::string dir = (binaryDir() / "bin" / "Dictionaries").string() + "/";
        Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", orvcore::utility::ConvertUTF8ToUTF16(dir));
        return XMP_PLUGIN::LoadSharedDictionary();
    }();
    (void)loaded;
}

std::filesystem::path WriteFixture(const std::filesystem::path& dir, const fixtures::FixtureOptions& options,
                                   const std::string& name)
{
    const std::filesystem::path path = dir / name;
    fixtures::writeFixture(options, path);
    return path;
}

const char* NamespaceOf(const std::string& path)
{
    if (path.rfind("as11c:", 0) == 0)
        return XMP_PLUGIN::kAS11CoreNS;
    if (path.rfind("as11u:", 0) == 0)
        return XMP_PLUGIN::kAS11UKDPPNS;
    if (path.rfind("as11s:", 0) == 0)
        return XMP_PLUGIN::kAS11StructuralNS;
    if (path.rfind("dc:", 0) == 0)
        return xmp_ns::kDC;
    return "";
}

std::optional<std::string> Text(const SXMPMeta& meta, const char* path)
{
    std::string value;
    if (!meta.ReadText(NamespaceOf(path), path, &value))
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::string>> Items(const SXMPMeta& meta, const char* path)
{
    const char* ns = NamespaceOf(path);
    if (!meta.DoesPropertyExist(ns, path))
        return std::nullopt;
    std::vector<std::string> items;
    const XMP_Index count = meta.ArrayItemCount(ns, path);
    for (XMP_Index i = 1; i <= count; ++i) {
        std::string item;
        meta.ReadArrayItem(ns, path, i, &item);
        items.push_back(item);
    }
    return items;
}

std::vector<std::string> AS11PropertyNames(const SXMPMeta& meta)
{
    std::set<std::string> names;
    meta.ListProperties([&](const char* ns, const char* path, const char*, XMP_OptionBits) {
        const std::string uri = ns ? ns : "";
        if (uri != XMP_PLUGIN::kAS11CoreNS && uri != XMP_PLUGIN::kAS11UKDPPNS && uri != XMP_PLUGIN::kAS11StructuralNS)
            return;
        std::string top = path;
        top = top.substr(0, top.find_first_of("[/"));
        names.insert(top);
    });
    return {names.begin(), names.end()};
}

} // namespace mxfxmp::test
