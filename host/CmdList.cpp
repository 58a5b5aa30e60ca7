// mxfxmp list: every property the plug-in maps to an AS-11 item.

#include <CLI/CLI.hpp>

#include <memory>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PacketJson.hpp"
#include "host/StandardOutput.hpp"
#include "mapping/AS11PropertyMap.hpp"

namespace mxfxmp::host {

namespace {

struct ListOptions {
    bool json = false;
    bool names = false;
};

int RunList(const ListOptions& options)
{
    const auto& map = XMP_PLUGIN::GetAS11PropertyMap();
    Json list = Json::array();
    std::string text;
    for (const auto* entries : {&map.core, &map.ukdpp}) {
        for (const auto& entry : *entries) {
            const std::string kind(XMP_PLUGIN::AS11ValueKindName(entry.kind));
            if (options.names) {
                text += std::string(entry.propertyPath) + "\n";
                continue;
            }
            Json item = Json::object();
            item["name"] = entry.propertyPath;
            item["kind"] = kind;
            list.push_back(std::move(item));
            text += std::string(entry.propertyPath) + "  " + kind + "\n";
        }
    }
    if (options.json && !options.names)
        text = JsonText(list) + "\n";
    WriteStdout(text);
    return kExitSuccess;
}

} // namespace

void SetupList(CLI::App& app, const GlobalOptions&, CommandRun& chosen)
{
    auto options = std::make_shared<ListOptions>();
    CLI::App* list = app.add_subcommand("list", "List every property the plug-in maps to an AS-11 item");
    list->add_flag("--json", options->json, "Print one JSON array, an object per property");
    list->add_flag("--names", options->names, "Print the names only, one a line");
    list->callback([&chosen, options] {
        chosen = [options] { return RunList(*options); };
    });
}

} // namespace mxfxmp::host
