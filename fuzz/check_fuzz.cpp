// The delivery checker on a file of arbitrary bytes: reading its facts, judging every rule and
// writing the reports never crash, never read outside the file and never throw.

#include "check/CheckReport.hpp"
#include "check/ReportFormats.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "check/CheckHtml.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The checker finds its dictionary where the host registers it.
void RegisterDictionaries()
{
    static const bool registered = [] {
        Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries",
                                                   (fs::path(MXFXMP_FUZZ_AS11_DICTIONARY).parent_path() / "").u16string());
        return true;
    }();
    (void)registered;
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
    RegisterDictionaries();
    namespace ck = mxfxmp::check;
    // The packet too, as the HTML page reads it: the plug-in's import on whatever decoded.
    ck::CheckOptions options;
    options.packet = true;
    const ck::CheckReport report = ck::CheckFile(InputFile(), "fuzz.mxf", options);
    if (report.facts.opened && report.facts.bytesRead > 2 * size + 65536)
        std::abort(); // read far more than the file holds
    for (const ck::ReportFormat format :
         {ck::ReportFormat::Text, ck::ReportFormat::Json, ck::ReportFormat::JUnit, ck::ReportFormat::Csv})
        (void)ck::FormatReport(report, format, ck::ReportOptions{true, true});
    (void)ck::FormatCheckHtml(report, {});
    return 0;
}
