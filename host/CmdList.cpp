// mxfxmp list: every property the plug-in maps to an AS-11 item, with the item's rules. The data
// is the plug-in's own table, linked in, never a copy of it.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PacketJson.hpp"
#include "host/PropertyNames.hpp"
#include "host/StandardOutput.hpp"
#include "mapping/AS11ItemRules.hpp"

namespace mxfxmp::host {

namespace {

namespace m = XMP_PLUGIN;

struct ListOptions {
    std::vector<std::string> names; // only these; all when empty
    bool json = false;
    bool namesOnly = false;
};

std::string Need(const m::AS11ItemRule& rule)
{
    switch (rule.requirement) {
    case m::AS11Requirement::Required: return "required";
    case m::AS11Requirement::Optional: return "optional";
    case m::AS11Requirement::Conditional: {
        std::string values;
        for (const std::int64_t value : rule.conditionValues)
            values += (values.empty() ? "" : "|") + std::to_string(value);
        return "when " + std::string(rule.conditionProperty) + "=" + values;
    }
    }
    return "optional";
}

std::string Item(const m::AS11ItemRule& rule)
{
    return std::string(m::AS11FrameworkName(rule.framework)) + " " + std::string(rule.itemName) + " (" +
           std::string(m::AS11ItemTypeName(rule.type)) + ")";
}

Json PropertyJson(const m::AS11PropertyInfo& info)
{
    const m::AS11ItemRule& rule = *info.rule;
    Json item = Json::object();
    item["name"] = info.propertyPath;
    item["kind"] = m::AS11ValueKindName(info.kind);
    item["required"] = rule.requirement == m::AS11Requirement::Required;
    if (rule.requirement == m::AS11Requirement::Conditional)
        item["expectedWhen"] = Json{{"property", rule.conditionProperty},
                                    {"values", std::vector<std::int64_t>(rule.conditionValues.begin(),
                                                                         rule.conditionValues.end())}};
    item["item"] = Json{{"framework", m::AS11FrameworkName(rule.framework)},
                        {"name", rule.itemName},
                        {"type", m::AS11ItemTypeName(rule.type)}};
    item["allowed"] = m::DescribeAllowedValues(rule);
    if (!rule.namedValues.empty()) {
        Json values = Json::array();
        for (const auto& named : rule.namedValues)
            values.push_back(Json{{"value", named.value}, {"name", named.name}});
        item["values"] = std::move(values);
    }
    if (!rule.allowedTexts.empty())
        item["texts"] = std::vector<std::string>(rule.allowedTexts.begin(), rule.allowedTexts.end());
    if (rule.range)
        item["range"] = Json{{"min", rule.range->min}, {"max", rule.range->max}};
    if (rule.textLimit != 0)
        item["textLimit"] = rule.textLimit;
    if (rule.language == m::AS11LanguageRule::ISO6392)
        item["language"] = "ISO 639-2";
    return item;
}

// Columns padded to their widest cell; the last one is not.
std::string Table(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c)
                widths.push_back(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size())
                line.append(widths[c] - row[c].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + '\n';
    }
    return text;
}

int RunList(const ListOptions& options)
{
    std::vector<m::AS11PropertyInfo> properties = m::ListAS11Properties();
    if (!options.names.empty()) {
        std::vector<m::AS11PropertyInfo> chosen;
        for (const auto& name : options.names) {
            const auto found = std::find_if(properties.begin(), properties.end(),
                                            [&](const auto& info) { return info.propertyPath == name; });
            chosen.push_back(*found); // every name was checked while the command line was read
        }
        properties = std::move(chosen);
    }
    std::string text;
    if (options.namesOnly) {
        for (const auto& info : properties) text += std::string(info.propertyPath) + '\n';
    } else if (options.json) {
        Json list = Json::array();
        for (const auto& info : properties) list.push_back(PropertyJson(info));
        text = JsonText(list) + '\n';
    } else {
        std::vector<std::vector<std::string>> rows{{"PROPERTY", "KIND", "NEEDED", "MXF ITEM", "ALLOWED"}};
        for (const auto& info : properties)
            rows.push_back({std::string(info.propertyPath), std::string(m::AS11ValueKindName(info.kind)),
                            Need(*info.rule), Item(*info.rule), m::DescribeAllowedValues(*info.rule)});
        text = Table(rows);
    }
    WriteStdout(text);
    return kExitSuccess;
}

} // namespace

void SetupList(CLI::App& app, const GlobalOptions&, CommandRun& chosen)
{
    auto options = std::make_shared<ListOptions>();
    CLI::App* list = app.add_subcommand(
        "list", "List every property the plug-in maps to an AS-11 item: kind, whether a delivery needs "
                "it, the MXF item, the allowed values");
    list->add_option("NAME", options->names, "Only these properties, e.g. as11u:psePass");
    list->add_flag("--json", options->json, "Print one JSON array, an object per property");
    list->add_flag("--names", options->namesOnly, "Print the names only, one a line");
    list->footer("KIND is the property's form in the packet; NEEDED says whether an AS-11 delivery must "
                 "hold the item (or when it is expected).");
    list->callback([&chosen, options] {
        // A misspelt name is bad usage, as anywhere else.
        const auto properties = m::ListAS11Properties();
        for (const auto& name : options->names)
            if (std::none_of(properties.begin(), properties.end(),
                             [&](const auto& info) { return info.propertyPath == name; }))
                throw CLI::ValidationError(name, "no such property" + NearestNamesText(name));
        chosen = [options] { return RunList(*options); };
    });
}

} // namespace mxfxmp::host
