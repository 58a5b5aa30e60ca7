// Parse + serialise throughput of the XMP core on a 1 MB packet, against Expat tokenising the
// same bytes with empty handlers (the floor for a core built on Expat). Prints the ratio.

#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Adds numbered properties until the serialised packet has at least `targetBytes`, mixing simple
// text, ordered arrays and structure fields so that the timing covers more than one kind of node.
std::string buildPacket(std::size_t targetBytes)
{
    SXMPMeta meta;
    for (int i = 0; ; ++i) {
        const std::string n = std::to_string(i);
        // The ampersand here and the angle brackets below must be escaped in XML, so parsing and
        // serialising both have escapes to handle.
        meta.WriteText(xmp_ns::kAS11Core, ("as11c:title" + n).c_str(), "Programme title number " + n + " & more");
        meta.AppendItem(xmp_ns::kAS11UKDPP, ("as11u:list" + n).c_str(), kXMP_PropArrayIsOrdered, "first item " + n);
        meta.AppendItem(xmp_ns::kAS11UKDPP, ("as11u:list" + n).c_str(), kXMP_PropArrayIsOrdered, "second <item>");
        meta.WriteText(xmp_ns::kAS11Structural, ("as11s:box" + n + "/as11s:width").c_str(), "1920");
        meta.WriteText(xmp_ns::kAS11Structural, ("as11s:box" + n + "/as11s:height").c_str(), "1080");
        // Serialising is the only way used here to learn the size, and it costs more as the packet
        // grows, so it is done once in 64 rounds. The result may overshoot by up to that many
        // rounds.
        if (i % 64 == 0) {
            std::string probe;
            meta.SerializePacket(&probe);
            if (probe.size() >= targetBytes)
                return probe;
        }
    }
}

// Keeps the fastest round, the one least disturbed by other load on the machine.
template <class Work>
double bestSeconds(int rounds, Work&& work)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

void XMLCALL noStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL noEnd(void*, const XML_Char*) {}
void XMLCALL noText(void*, const XML_Char*, int) {}

} // namespace

// With a file argument, that file is the packet; otherwise a generated 1 MB one.
int main(int argc, char** argv)
{
    std::string packet;
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        packet.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        packet = buildPacket(1 << 20);
    }
    const double mb = static_cast<double>(packet.size()) / (1 << 20);

    const double expat = bestSeconds(10, [&] {
        // A parser that has been given its final buffer takes no more input, so each round creates
        // its own. The NS variant makes Expat resolve namespaces too.
        XML_Parser p = XML_ParserCreateNS("UTF-8", '\x01');
        XML_SetElementHandler(p, noStart, noEnd);
        XML_SetCharacterDataHandler(p, noText);
        if (XML_Parse(p, packet.data(), static_cast<int>(packet.size()), 1) != XML_STATUS_OK)
            std::fprintf(stderr, "expat failed\n");
        XML_ParserFree(p);
    });
    std::string out;
    const double core = bestSeconds(10, [&] {
        SXMPMeta meta;
        meta.ParsePacket(packet);
        meta.SerializePacket(&out);
    });
    // The ratio divides times, which equals core speed over Expat speed: 0.004 s against 0.010 s
    // gives 0.40. The goal is only printed and does not affect the exit code.
    std::printf("packet %.2f MB\nexpat tokenising   %8.2f MB/s\nparse + serialise  %8.2f MB/s\nratio %.2f (goal >= 0.30)\n",
                mb, mb / expat, mb / core, expat / core);
    return 0;
}
