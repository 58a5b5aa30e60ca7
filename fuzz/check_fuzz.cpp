// The delivery checker on a file of arbitrary bytes: reading its facts, judging every rule and
// writing the reports never crash, never read outside the file and never throw.

#include "check/CheckFile.hpp"
#include "check/CheckHtml.hpp"
#include "check/CheckText.hpp"
#include "host/CmdCheckJson.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const mxfxmp::check::DictionaryHandle& Dictionary()
{
    static const mxfxmp::check::DictionaryHandle dictionary =
        mxfxmp::check::LoadCheckDictionary(MXFXMP_FUZZ_AS11_DICTIONARY);
    return dictionary;
}

// One file per fuzzing process, rewritten for every input: the checker reads paths.
const fs::path& InputFile()
{
    static const fs::path file = fs::temp_directory_path() / ("mxfxmp-check-fuzz-" + std::to_string(::getpid()) + ".mxf");
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            std::abort();
    }
    const mxfxmp::check::CheckResult result = mxfxmp::check::CheckFile(InputFile(), "fuzz.mxf", Dictionary());
    if (result.facts.opened && result.facts.bytesRead > 2 * size + 65536)
        std::abort(); // read far more than the file holds
    (void)mxfxmp::check::FormatCheckText(result, {true});
    (void)mxfxmp::host::CheckResultJson(result).dump(2);
    (void)mxfxmp::check::FormatCheckHtml(result, {});
    return 0;
}
