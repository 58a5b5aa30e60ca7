// Read tracks and markers from arbitrary packets; whatever reads must store into a packet that
// serialises, parses and reads back to the same tracks.

#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reads tracks from the input into one document, stores them into a fresh packet and compares them
// with what a second document reads back. XMP and temporal errors during the first read mean
// refused input and return 0; once that read has succeeded, an XMP or standard exception aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    orvtemporalxmp::XMPDocOpsTemporal doc;
    try {
        SXMPMeta meta;
        meta.ParsePacket(reinterpret_cast<const char*>(data), static_cast<XMP_StringLen>(size));
        doc.OpenXMP(meta, "", 0);
    } catch (const XMP_Error&) {
        return 0;
    } catch (const orvtemporalxmp::TemporalError&) {
        return 0;
    }
    SXMPMeta stored;
    // Declared outside the try block so that the mismatch report can still print it.
    std::string packet;
    orvtemporalxmp::XMPDocOpsTemporal back;
    try {
        doc.StoreXMP(stored);
        stored.SerializePacket(&packet, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat);
        SXMPMeta reread;
        reread.ParsePacket(packet);
        back.OpenXMP(reread, "", 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "temporal_fuzz: tracks that were read could not be stored and read back: %s\n", e.what());
        std::abort();
    } catch (const XMP_Error& e) {
        std::fprintf(stderr, "temporal_fuzz: %s\n", e.GetErrMsg());
        std::abort();
    }
    // The four-iterator form compares lengths too, so a lost or added track counts as a change
    // even when the others match.
    if (!std::equal(doc.TrackListIteratorBegin(), doc.TrackListIteratorEnd(), back.TrackListIteratorBegin(),
                    back.TrackListIteratorEnd())) {
        std::fprintf(stderr, "temporal_fuzz: the tracks changed on the way\n%s\n", packet.c_str());
        std::abort();
    }
    return 0;
}
