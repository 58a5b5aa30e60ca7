#pragma once
// Paths and scratch files shared by the test executables.

#include <filesystem>
#include <string>

namespace mxfxmp::test {

// Folder of MXF files written by an independent tool; empty when it is not there.
std::filesystem::path interopDir();

// The folder of the independent tool's AS-11 X-shim files beside it (../interop-x); empty when
// it is not there.
std::filesystem::path interopXDir();

// The build tree the test was built in (dictionaries, host and plug-in live there).
std::filesystem::path binaryDir();

// A fresh folder removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);

// Text in single quotes for a POSIX shell.
std::string ShellQuote(const std::string& text);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace mxfxmp::test

// Interop tests carry the ctest label "interop" and skip with a message when the folder is absent.
#define MXFXMP_REQUIRE_INTEROP()                                                                   \
    do {                                                                                           \
        if (::mxfxmp::test::interopDir().empty())                                                  \
            GTEST_SKIP() << "interop folder not found (set MXFXMP_INTEROP_DIR)";                   \
    } while (0)

#define MXFXMP_REQUIRE_INTEROP_X()                                                                 \
    do {                                                                                           \
        if (::mxfxmp::test::interopXDir().empty())                                                 \
            GTEST_SKIP() << "interop-x folder not found beside MXFXMP_INTEROP_DIR";                \
    } while (0)
