// Header metadata parse and re-serialise, with the round trip as oracle: whatever parses must
// serialise back to exactly the bytes it came from (trailing fill aside), and parse again.
// An input that starts with a partition pack is taken as a file: the fuzzed bytes are then
// the ones after the pack and its fill, so seeds can be ordinary MXF files.

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Packs/PartitionPack.hpp"
#include "sdk/mxf/Utils/Fill.hpp"

#include "sdk/mxf_binaryloader/BinaryLoader.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The compiled AS-11 dictionary beside the fuzzer (bin/Dictionaries/) when it is there, so that
// items are decoded by type and strong references followed; an empty one otherwise.
MXF::SDK::Metadata::DictionaryHandle Dictionary()
{
    static const MXF::SDK::Metadata::DictionaryHandle dictionary = [] {
        MXF::SDK::Metadata::DictionaryHandle d(new MXF::SDK::MetaMetadata::Dictionary());
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        const auto path = exe.parent_path() / "Dictionaries" / "mxf_file_as11.bin";
        if (!ec && std::filesystem::exists(path, ec)) {
            try {
                MXF::SDK::MetaMetadata::Loading::BinaryLoader().load(path, *d);
            } catch (const MXF::SDK::Exceptions::BaseException&) {
                d.reset(new MXF::SDK::MetaMetadata::Dictionary());
            }
        }
        return d;
    }();
    return dictionary;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace MXF::SDK;
    std::span<const std::uint8_t> input(data, size);
    if (size > 20 && Packs::IsPartitionPackKey(Types::UniversalLabel::FromBytes(input))) {
        try {
            const auto ber = KLV::ParseBerLength(input.subspan(16));
            if (!ber || ber->value > input.size() - 16 - ber->width)
                return 0;
            const auto pack = Packs::PartitionPack::Parse(Types::UniversalLabel::FromBytes(input),
                                                          input.subspan(16 + ber->width, ber->value), ber->width);
            input = input.subspan(16 + ber->width + static_cast<std::size_t>(ber->value));
            if (input.size() > 17 && Utils::IsFillKey(Types::UniversalLabel::FromBytes(input))) {
                const auto fill = KLV::ParseBerLength(input.subspan(16));
                if (!fill || fill->value > input.size() - 16 - fill->width)
                    return 0;
                input = input.subspan(16 + fill->width + static_cast<std::size_t>(fill->value));
            }
            if (pack.headerByteCount() < input.size())
                input = input.first(static_cast<std::size_t>(pack.headerByteCount()));
        } catch (const Exceptions::BaseException&) {
            return 0;
        }
    }
    data = input.data();
    size = input.size();
    Metadata::PartitionMetadataHandle metadata;
    try {
        metadata = Metadata::PartitionMetadata::Parse(input, Dictionary());
    } catch (const Exceptions::BaseException&) {
        return 0;
    }
    const auto written = metadata->serialize(true, 0, true);
    if (written.size() != metadata->serializedSize(true, true))
        std::abort();
    if (written.size() + metadata->trailingFillLength() != size || std::memcmp(written.data(), data, written.size()) != 0)
        std::abort();
    try {
        auto again = Metadata::PartitionMetadata::Parse(written, Dictionary());
        if (again->serialize(true, 0, true) != written)
            std::abort();
    } catch (const Exceptions::BaseException&) {
        std::abort();
    }
    // Every item decodes by its type or is refused; neither may disturb what is written.
    for (Metadata::MetadataSet* set : metadata->sets())
        for (const auto& element : set->elements()) {
            try {
                (void)element->value();
            } catch (const Exceptions::BaseException&) {
            }
        }
    if (metadata->serialize(true, 0, true) != written)
        std::abort();
    return 0;
}
