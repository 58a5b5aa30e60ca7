#include "tests/check/CheckSupport.hpp"

#include "tests/support/TestFiles.hpp"

namespace mxfxmp::check::test {

const DictionaryHandle& Dictionary()
{
    static const DictionaryHandle dictionary =
        LoadCheckDictionary(mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / "mxf_file_as11.bin");
    return dictionary;
}

CheckResult CheckBytes(const std::string& bytes, const std::string& name,
                       const std::function<void(const std::filesystem::path& media)>& beside)
{
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / name, bytes);
    if (beside)
        beside(dir / name);
    return CheckFile(dir / name, name, Dictionary());
}

} // namespace mxfxmp::check::test
