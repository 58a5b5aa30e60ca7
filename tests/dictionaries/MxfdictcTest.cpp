// The dictionary compiler as the build runs it: exit status, messages, and no output
// file at all when the sources are wrong.

#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The status is the compiler's exit code, or -1 if it did not end by exiting; errors holds its
// standard error alone.
struct CompilerRun {
    int status;
    std::string errors;
};

// The arguments go to the shell as they are, so callers put each path in single quotes themselves.
CompilerRun mxfdictc(const std::string& arguments, const mxfxmp::test::ScratchDir& dir) {
    const fs::path compiler = mxfxmp::test::binaryDir() / "bin" / "mxfdictc";
    const std::string command = "'" + compiler.string() + "' " + arguments + " 2>'" + (dir / "stderr").string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, mxfxmp::test::readFile(dir / "stderr")};
}

const char* kSource = "type UUID UUID\n"
                      "set Base 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.01.00\n"
                      "  item InstanceUID 06.0e.2b.34.01.01.01.01.01.01.15.02.00.00.00.00 3c0a UUID req\n";

} // namespace

TEST(Mxfdictc, CompilesSourcesInOrderIntoALoadableFile) {
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / "a.dict", kSource);
    // Leaf names Base as its parent, and Base is defined in a.dict, which therefore comes first on
    // the command line.
    mxfxmp::test::writeFile(dir / "b.dict", "set Leaf 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.0f.00 parent Base\n");
    const CompilerRun run = mxfdictc("-o '" + (dir / "out.bin").string() + "' '" + (dir / "a.dict").string() + "' '" +
                                 (dir / "b.dict").string() + "'",
                             dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    MXF::SDK::MetaMetadata::Dictionary d;
    MXF::SDK::MetaMetadata::Loading::BinaryLoader().load(dir / "out.bin", d);
    ASSERT_NE(d.findSetByName("Leaf"), nullptr);
    // Leaf declares no item of its own: the one property counted is InstanceUID, inherited from
    // Base.
    EXPECT_EQ(d.properties(*d.findSetByName("Leaf")).size(), 1u);
}

TEST(Mxfdictc, AFaultySourceFailsWithItsPlaceAndWritesNothing) {
    mxfxmp::test::ScratchDir dir;
    // The key differs from that of the first Base in its fifteenth byte, so the repeated name
    // alone makes this a second definition.
    mxfxmp::test::writeFile(dir / "bad.dict", std::string(kSource) + "set Base 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.0f.00\n");
    const fs::path out = dir / "out.bin";
    const CompilerRun run = mxfdictc("-o '" + out.string() + "' '" + (dir / "bad.dict").string() + "'", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("bad.dict:4: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("defined twice"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".tmp"));

    EXPECT_EQ(mxfdictc("-o '" + out.string() + "' '" + (dir / "missing.dict").string() + "'", dir).status, 1);
    // Exit status 1 stands for sources that cannot be compiled, 2 for a command line without -o.
    EXPECT_EQ(mxfdictc("'" + (dir / "bad.dict").string() + "'", dir).status, 2) << "no output named";
    EXPECT_FALSE(fs::exists(out));
}
