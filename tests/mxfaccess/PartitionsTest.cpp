// The partition walk against the partition lists of files written by an independent tool.

#include "mxfaccess/Dictionaries.hpp"
#include "mxfaccess/Partitions.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using namespace XMP_PLUGIN;
namespace fs = std::filesystem;
using MXF::SDK::DataIO::File::FileDataSource;
using MXF::SDK::MXFIO::Reader2;

namespace {

// Partition offsets as the file's KLV map lists them.
std::vector<std::uint64_t> partitionsInKlvMap(const fs::path& klvmap) {
    const std::regex line(R"(^\s*(\d+)\s+Partition )");
    std::vector<std::uint64_t> out;
    std::ifstream in(klvmap);
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_search(text, m, line)) out.push_back(std::stoull(m[1]));
    return out;
}

} // namespace

TEST(CollectPartitionsInterop, FindsEveryPartitionInOffsetOrder) {
    MXFXMP_REQUIRE_INTEROP();
    std::size_t checked = 0;
    for (const auto& entry : fs::directory_iterator(mxfxmp::test::interopDir())) {
        if (entry.path().extension() != ".mxf") continue;
        fs::path klvmap = entry.path();
        klvmap.replace_extension(".klvmap.txt");
        const std::vector<std::uint64_t> expected = partitionsInKlvMap(klvmap);
        ASSERT_GE(expected.size(), 2u) << klvmap;

        FileDataSource source(entry.path(), -1);
        Reader2 reader(source, DictionaryHandle(), 65536);
        PartitionMap map;
        CollectPartitions(reader, map);
        std::vector<std::uint64_t> found;
        for (const auto& [offset, partition] : map) {
            found.push_back(offset);
            EXPECT_EQ(partition->partitionAbsoluteOffset(), offset);
        }
        EXPECT_EQ(found, expected) << entry.path().filename();
        ++checked;
    }
    EXPECT_EQ(checked, 5u);
}

TEST(CollectPartitionsInterop, KeepsEntriesAlreadyInTheMap) {
    MXFXMP_REQUIRE_INTEROP();
    // Header, two body partitions and a footer.
    FileDataSource source(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", -1);
    Reader2 reader(source, DictionaryHandle(), 65536);
    PartitionMap map;
    map.emplace(0, nullptr);
    CollectPartitions(reader, map);
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map.at(0), nullptr);
}

namespace {

void put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A closed, complete partition pack without header metadata; `kind` 2 header, 4 footer.
std::string partitionPack(int kind, std::uint64_t self, std::uint64_t previous, std::uint64_t footer) {
    std::string p = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};
    p += static_cast<char>(kind);
    p += '\x04';
    p += '\x00';
    p += '\x83';
    put(p, 88, 3);
    put(p, 1, 2);        // major version
    put(p, 3, 2);        // minor version
    put(p, 1, 4);        // KAG
    put(p, self, 8);
    put(p, previous, 8);
    put(p, footer, 8);
    p.append(8 + 8 + 4 + 8 + 4, '\0'); // header and index byte counts, index SID, body offset, body SID
    const std::uint8_t op1a[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                   0x0d, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00};
    p.append(reinterpret_cast<const char*>(op1a), 16);
    put(p, 0, 4); // no essence containers
    put(p, 16, 4);
    return p;
}

} // namespace

TEST(CollectPartitions, AFileWithoutPartitionsAddsNothing) {
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / "not.mxf", std::string(1000, 'x'));
    FileDataSource source(dir / "not.mxf", -1);
    Reader2 reader(source, DictionaryHandle(), 65536);
    PartitionMap map;
    EXPECT_NO_THROW(CollectPartitions(reader, map));
    EXPECT_TRUE(map.empty());
}

TEST(CollectPartitions, PassesTheReadersRefusalOfABadLinkOn) {
    mxfxmp::test::ScratchDir dir;
    const std::uint64_t footerAt = 108;
    // The footer names itself as its previous partition: a walk that followed it would loop.
    const std::string bytes = partitionPack(2, 0, 0, footerAt) + partitionPack(4, footerAt, footerAt, footerAt);
    ASSERT_EQ(bytes.size(), 2 * footerAt);
    mxfxmp::test::writeFile(dir / "loop.mxf", bytes);
    FileDataSource source(dir / "loop.mxf", -1);
    Reader2 reader(source, DictionaryHandle(), 65536);
    PartitionMap map;
    EXPECT_THROW(CollectPartitions(reader, map), MXF::SDK::Exceptions::BaseException);

    // With a sound link the same two packs are both found.
    mxfxmp::test::writeFile(dir / "good.mxf", partitionPack(2, 0, 0, footerAt) + partitionPack(4, footerAt, 0, footerAt));
    FileDataSource goodSource(dir / "good.mxf", -1);
    Reader2 goodReader(goodSource, DictionaryHandle(), 65536);
    PartitionMap good;
    CollectPartitions(goodReader, good);
    EXPECT_EQ(good.size(), 2u);
}
