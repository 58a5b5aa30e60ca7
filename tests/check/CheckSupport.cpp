/*
 * Each check goes through Check, which registers the dictionaries before CheckFile runs;
 * CheckBytes first writes its bytes to a scratch file.
 */
#include "tests/check/CheckSupport.hpp"

#include "sdk/foundation/DirectoryRegistry.hpp"
#include "tests/support/TestFiles.hpp"

namespace mxfxmp::check::test {

void UseBuildDictionaries()
{
    // The initialiser runs on the first call only, even with concurrent callers.
    static const bool registered = [] {
        // The empty last component ends the path in a separator.
        Tarn::DirectoryRegistry::RegisterDirectory(
            u"dictionaries", (mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / "").u16string());
        return true;
    }();
    (void)registered;
}

CheckReport Check(const std::filesystem::path& path, const std::string& shown, const CheckOptions& options)
{
    UseBuildDictionaries();
    return CheckFile(path, shown, options);
}

CheckReport CheckBytes(const std::string& bytes, const std::string& name,
                       const std::function<void(const std::filesystem::path& media)>& beside, const CheckOptions& options)
{
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / name, bytes);
    // Calling an empty std::function would throw; the media file already exists here.
    if (beside)
        beside(dir / name);
    return Check(dir / name, name, options);
}

} // namespace mxfxmp::check::test
