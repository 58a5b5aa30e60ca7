// Stands in for a plug-in: a module with its own copy of the foundation library that asks for
// the "dictionaries" directory.

#include <string>

#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"

extern "C" __attribute__((visibility("default"))) const char* ProbeDictionariesDirectory()
{
    static std::string found;
    try {
        found = orvcore::utility::ConvertUTF16ToUTF8(
            Tarn::DirectoryRegistry::FindDirectory(u"dictionaries"));
    } catch (const std::exception& e) {
        found = std::string("error: ") + e.what();
    }
    return found.c_str();
}
