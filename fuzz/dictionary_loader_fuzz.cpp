// Fuzzes the compiled dictionary loader. Each input is tried as it is and once more with
// its length field and checksum made to agree, so that mutations reach the section and
// record checks behind them instead of all stopping at the checksum.

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf_binaryloader/BinaryFormat.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

void tryLoad(std::span<const std::uint8_t> bytes) {
    MXF::SDK::MetaMetadata::Dictionary dictionary;
    try {
        MXF::SDK::MetaMetadata::Loading::BinaryLoader().load(bytes, dictionary);
    } catch (const MXF::SDK::Exceptions::BaseException&) {
        // Refusing is a valid answer; anything else escaping is a finding.
    }
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fmt = MXF::SDK::MetaMetadata::Loading::Format;
    tryLoad(std::span<const std::uint8_t>(data, size));
    if (size < fmt::kHeaderSize + fmt::kTrailerSize || size > fmt::kMaxFileSize) return 0;
    std::vector<std::uint8_t> sealed(data, data + size);
    put32(sealed, 12, static_cast<std::uint32_t>(size));
    put32(sealed, size - 4, fmt::crc32(std::span<const std::uint8_t>(sealed).first(size - 4)));
    tryLoad(sealed);
    return 0;
}
