// A plug-in with the real frame, exports and manifest but a stand-in handler, so the host's
// driving of every request can be checked without the MXF handler. Its answers are derived
// from the file names, so a test can see each one came through the API table.

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/CreatorRegistry.hpp"
#include "plugin/HandlerRegistration.hpp"
#include "plugin/PluginBase.hpp"
#include "plugin/PluginCreator.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StubHandler : public XMP_PLUGIN::PluginBase {
public:
    using PluginBase::PluginBase;
    static constexpr std::uint32_t kHonouredOpenFlags = ::kOpenFlag_PrivateMask;

    // The packet is the sidecar's content; a sidecar holding "fail" makes the read fail. A file
    // <media>.delay holding a number of milliseconds makes the read take that long.
    void ReadPacket(XMP_FileRef*, std::string& packet) override
    {
        if (const std::string delay = Slurp(filePath + ".delay"); !delay.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(delay)));
        std::ofstream(filePath + ".flags") << openFlags;
        SendReports(filePath + ".on-read");
        packet = Slurp(filePath + ".xmp");
        if (packet == "fail")
            throw XMP_Error(11, "Failure opening MXF XMP file");
    }

    // Records what arrived, and how.
    void StorePacket(XMP_FileRef*, bool safeUpdate, std::string_view packet) override
    {
        std::ofstream(filePath + ".stored", std::ios::binary)
            << (safeUpdate ? "safe\n" : "in place\n") << packet;
        SendReports(filePath + ".on-store");
    }

    // Each block of the file ("CODE\nmessage...", blocks ended by a line "%%") goes to the
    // host's notifier.
    void SendReports(const std::string& file) const
    {
        std::string text = Slurp(file);
        while (!text.empty()) {
            const std::size_t end = text.find("%%\n");
            const std::string block = text.substr(0, end);
            text = end == std::string::npos ? std::string() : text.substr(end + 3);
            const std::size_t line = block.find('\n');
            NotifyHost(std::stoi(block.substr(0, line)), line == std::string::npos ? "" : block.substr(line + 1));
        }
    }

    void FillMetadataFiles(std::vector<std::string>& files) override
    {
        files.push_back(filePath + ".xmp");
    }

    void GetAssociatedResources(std::vector<std::string>& resources) override
    {
        FillMetadataFiles(resources);
        resources.push_back(filePath);
    }

    bool IsMetadataWritable() override { return (openFlags & 0x1) != 0; }

    static bool MatchFileFormat(const char* path) { return Slurp(path).size() >= 16; }
    static bool MatchFolderFormat(const char*, const char*, const char*, const char*)
    {
        return false;
    }
    static bool InitializeHandlerType() { return true; }
    static void TerminateHandlerType() {}
};

} // namespace

namespace XMP_PLUGIN {
void RegisterHandlerCreators()
{
    CreatorRegistry::Register(
        std::make_unique<PluginCreator<StubHandler>>("velto.brimtarn.xmp.MXF"));
}
} // namespace XMP_PLUGIN
