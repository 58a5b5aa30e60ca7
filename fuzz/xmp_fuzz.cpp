// Parse arbitrary bytes as a packet; whatever parses must serialise, in the compact and the
// default form, into text that parses back to the same data model and serialises identically.

#include "sdk/xmp/SXMPMeta.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what, const std::string& text)
{
    std::fprintf(stderr, "xmp_fuzz: %s\n%s\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    SXMPMeta meta;
    try {
        meta.ParsePacket(reinterpret_cast<const char*>(data), static_cast<XMP_StringLen>(size));
    } catch (const XMP_Error&) {
        return 0; // refusing input is fine; crashing or hanging is not
    }
    for (const XMP_OptionBits options : {XMP_OptionBits{0}, XMP_OptionBits{kXMP_OmitPacketWrapper | kXMP_UseCompactFormat}}) {
        std::string first, second;
        try {
            meta.SerializePacket(&first, options);
        } catch (const XMP_Error& e) {
            broken("a parsed packet failed to serialise", e.GetErrMsg());
        }
        SXMPMeta back;
        try {
            back.ParsePacket(first);
        } catch (const XMP_Error& e) {
            broken(e.GetErrMsg(), first);
        }
        if (!back.SameDataModel(meta))
            broken("the round trip changed the data model", first);
        back.SerializePacket(&second, options);
        if (second != first)
            broken("serialising is not deterministic", second);
    }
    return 0;
}
