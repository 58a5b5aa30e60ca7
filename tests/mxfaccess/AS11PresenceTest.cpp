// The AS-11 presence scan over top-level KLV packets.

#include "mxfaccess/AS11Presence.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace XMP_PLUGIN;
namespace fs = std::filesystem;
namespace as11 = MXF::SDK::Metadata::AS11;

namespace {

// Writes files made of a fill packet followed by a framework set and checks whether the scan
// reports AS-11 metadata. The fill's size decides where the framework's key begins, which lets the
// tests place it on either side of the scan limit. Other tests alter the key or damage the file,
// and unreadable input has to give false rather than an error. A last test runs the scan on
// complete interop files.
const std::uint8_t kFillKey[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                                   0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};

const std::uint8_t kSegmentationFrameworkKey[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                                    0x0d, 0x01, 0x07, 0x01, 0x0b, 0x02, 0x01, 0x00};

// Copies exactly 16 bytes from a bare pointer, so the caller must pass a full key.
void appendKey(std::string& out, const std::uint8_t* key) { out.append(reinterpret_cast<const char*>(key), 16); }

// A KLV packet with a 4-byte BER length and `valueSize` zero bytes.
void appendPacket(std::string& out, const std::uint8_t* key, std::size_t valueSize) {
    appendKey(out, key);
    // 0x83 says that three length bytes follow, highest first. A value of 40 bytes is written as
    // 83 00 00 28, and sizes above 0xFFFFFF do not fit.
    out += '\x83';
    out += static_cast<char>((valueSize >> 16) & 0xFF);
    out += static_cast<char>((valueSize >> 8) & 0xFF);
    out += static_cast<char>(valueSize & 0xFF);
    out.append(valueSize, '\0');
}

// Fill so that the next packet starts at `offset`.
std::string fillUpTo(std::size_t offset) {
    std::string out;
    // The key and length take 20 bytes, so offset 100 needs a value of 80. An offset below 20
    // would wrap around to a huge unsigned size.
    appendPacket(out, kFillKey, offset - 20);
    return out;
}

// The temporary string lives until the end of the full expression, so the pointer stays valid
// during the call.
bool scan(const fs::path& path) { return HasAS11Framework(path.u16string().c_str()); }

} // namespace

// Only the position of the key's first byte counts. One byte before the limit is still found,
// although the other 15 key bytes lie beyond it, while a key exactly at the limit is not.
TEST(AS11Presence, FindsAFrameworkSetStartingBeforeTheScanLimitOnly) {
    mxfxmp::test::ScratchDir dir;
    const struct {
        const char* what;
        std::size_t frameworkAt;
        const std::uint8_t* key;
        bool found;
    } cases[] = {
        {"core framework early", 100, as11::CoreMetadataKeys::as11coreFramework.data(), true},
        {"UK DPP framework alone", 100, as11::UKDPPMetadataKeys::ukdpp_framework.data(), true},
        {"core framework starting one byte before the limit", kAS11ScanLimit - 1,
         as11::CoreMetadataKeys::as11coreFramework.data(), true},
        {"core framework starting at the limit", kAS11ScanLimit, as11::CoreMetadataKeys::as11coreFramework.data(), false},
        {"only the segmentation framework", 100, kSegmentationFrameworkKey, true},
    };
    for (const auto& c : cases) {
        std::string bytes = fillUpTo(c.frameworkAt);
        // The value is 40 zero bytes with no real properties, so the key alone must decide the
        // answer.
        appendPacket(bytes, c.key, 40);
        mxfxmp::test::writeFile(dir / "f.mxf", bytes);
        EXPECT_EQ(scan(dir / "f.mxf"), c.found) << c.what;
    }
}

TEST(AS11Presence, KeysCompareWithoutTheirVersionByte) {
    mxfxmp::test::ScratchDir dir;
    std::array<std::uint8_t, 16> key = as11::UKDPPMetadataKeys::ukdpp_framework.bytes();
    // Changes the version byte in a local copy, and the scan must still match the key.
    key[7] = 0x0d;
    std::string bytes = fillUpTo(64);
    appendPacket(bytes, key.data(), 8);
    mxfxmp::test::writeFile(dir / "f.mxf", bytes);
    EXPECT_TRUE(scan(dir / "f.mxf"));
}

TEST(AS11Presence, AnythingUnreadableIsAbsent) {
    mxfxmp::test::ScratchDir dir;
    std::string framework;
    appendPacket(framework, as11::CoreMetadataKeys::as11coreFramework.data(), 40);
    std::string lyingFill = fillUpTo(64);
    // Index 17 is the highest length byte, after the 16 key bytes and 0x83. The length goes from
    // 44 to 8,323,116 in a file of 124 bytes, so the intact framework at offset 64 must not be
    // reached.
    lyingFill[17] = '\x7f'; // the fill now claims far more bytes than the file has
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not KLV at all", std::string(4096, 'x') + framework},
        {"a key cut short", framework.substr(0, 10)},
        {"a length running past the end before the framework", lyingFill + framework},
    };
    // In the second case a whole framework follows 4096 bytes of text, so the scan must not hunt
    // for a key at arbitrary offsets.
    for (const auto& c : cases) {
        mxfxmp::test::writeFile(dir / "f.mxf", c.bytes);
        EXPECT_FALSE(scan(dir / "f.mxf")) << c.what;
    }
    EXPECT_FALSE(scan(dir / "missing.mxf"));
    EXPECT_FALSE(scan(dir.path())) << "a folder";
    EXPECT_FALSE(HasAS11Framework(nullptr));
}

// The plain OP1a file is the one negative case, which shows that ordinary MXF structure is not
// taken for AS-11.
TEST(AS11PresenceInterop, MatchesWhatTheInteropFilesCarry) {
    MXFXMP_REQUIRE_INTEROP();
    const struct {
        const char* file;
        bool as11;
    } files[] = {
        {"a_ukdpp_full_3parts_1080i50.mxf", true},
        {"c_core_only_1080i50.mxf", true},
        {"d_plain_op1a_1080i50.mxf", false},
        {"e_d10_ukdpp_sd_2parts.mxf", true},
        {"g2_ukdpp_single_pass_footer_metadata.mxf", true},
    };
    for (const auto& f : files) EXPECT_EQ(scan(mxfxmp::test::interopDir() / f.file), f.as11) << f.file;
}
