// mxfxmp list: every property the plug-in maps to an AS-11 item or to an element of an embedded
// document, with its rules and the shims whose files carry it. The data is the plug-in's own
// tables, linked in, never a copy of them.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/PacketJson.hpp"
#include "host/PropertyNames.hpp"
#include "host/StandardOutput.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/DocumentProperties.hpp"
#include "mapping/ShimProfile.hpp"

namespace mxfxmp::host {

namespace {

namespace m = XMP_PLUGIN;

// `names` and `shim` narrow the list one after the other. `namesOnly` wins when `json` is set too.
struct ListOptions {
    std::vector<std::string> names; // only these; all when empty
    std::string shim;               // only the properties of this shim's files
    bool json = false;
    bool namesOnly = false;
};

// One listed property, of either kind, as the outputs show it.
struct Listed {
    std::string name;
    std::string kind;
    std::string need;
    std::string item;
    std::string allowed;
    // Pointers into the plug-in's profile table; RunList compares them by address, so they must
    // not point to copies.
    std::vector<const m::ShimProfile*> shims;
    // Complete only at the end of AllProperties, which adds the "shims" member.
    Json json;
};

// The profiles whose files carry what `carries` says; the unknown shim's files may carry anything.
template <class Carries>
std::vector<const m::ShimProfile*> ShimsThat(Carries carries)
{
    // Keeps the order of the profile table, which ShimsText needs to find neighbours. The pointers
    // stay good as long as ShimProfiles() refers to lasting storage.
    std::vector<const m::ShimProfile*> out;
    for (const m::ShimProfile& profile : m::ShimProfiles())
        if (profile.id == m::ShimProfileId::AS11Unknown || carries(profile.carriage)) out.push_back(&profile);
    return out;
}

// "UK DPP HD, UK DPP SD, X1-X4": runs of neighbouring profiles shortened.
std::string ShimsText(const std::vector<const m::ShimProfile*>& shims)
{
    // Comparing the counts is enough because a profile is in the list at most once.
    if (shims.size() == m::ShimProfiles().size()) return "all";
    std::string text;
    // `i` is the first profile of a run and `j` its last; the next run starts at j + 1.
    for (std::size_t i = 0; i < shims.size();) {
        std::size_t j = i;
        // A run grows while the ids follow on by one. It must start at a key beginning with 'x'
        // and stops before the unknown shim, so the other profiles are written out singly.
        while (j + 1 < shims.size() && static_cast<int>(shims[j + 1]->id) == static_cast<int>(shims[j]->id) + 1 &&
               shims[j + 1]->id != m::ShimProfileId::AS11Unknown && shims[i]->key[0] == 'x')
            ++j;
        const auto label = [](const m::ShimProfile* p) {
            return p->id == m::ShimProfileId::AS11Unknown ? std::string("other") : std::string(p->key);
        };
        // Three or more neighbours are joined by a dash, two by a comma: x1, x2, x3, x4 give
        // "x1-x4", while x1, x2 give "x1,x2". There is no space after the commas, which keeps the
        // column narrow.
        text += (text.empty() ? "" : ",") + label(shims[i]) + (j > i + 1 ? "-" + label(shims[j]) : j > i ? "," + label(shims[j]) : "");
        i = j + 1;
    }
    return text;
}

// A conditional rule is spelt out with its property and values: property P with the values 1 and 2
// gives "when P=1|2".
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
    // Reached only by a value outside the enumerators above; the function must still return
    // something.
    return "optional";
}

std::string Item(const m::AS11ItemRule& rule)
{
    return std::string(m::AS11FrameworkName(rule.framework)) + " " + std::string(rule.itemName) + " (" +
           std::string(m::AS11ItemTypeName(rule.type)) + ")";
}

// Unlike the plain members, the limits (values, texts, range, textLimit, language) are written
// only when the rule has them, so a missing member means that the rule sets no such limit.
Json PropertyJson(const m::AS11PropertyInfo& info)
{
    const m::AS11ItemRule& rule = *info.rule;
    Json item = Json::object();
    item["name"] = info.propertyPath;
    item["kind"] = m::AS11ValueKindName(info.kind);
    // False for a conditional item as well; expectedWhen is what tells it from an optional one.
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
    // 0 stands for no limit and is not written.
    if (rule.textLimit != 0)
        item["textLimit"] = rule.textLimit;
    if (rule.language == m::AS11LanguageRule::ISO6392)
        item["language"] = "ISO 639-2";
    return item;
}

// Columns padded to their widest cell; the last one is not.
std::string Table(const std::vector<std::vector<std::string>>& rows)
{
    // The first pass finds the widths, the second pads to them. Widths are added as columns turn
    // up, so rows may differ in length.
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
            // Two spaces part the columns: a cell of 4 in a column 8 wide is followed by 8 - 4 + 2
            // = 6 spaces.
            if (c + 1 < row.size())
                line.append(widths[c] - row[c].size() + 2, ' ');
        }
        // Empty cells at the end of a row leave the padding of the cells before them, which is cut
        // off here.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + '\n';
    }
    return text;
}

// Builds the full list, AS-11 items first and then the document elements, in the order of the
// plug-in's tables. It is used both to check names during parsing and to make the output, so the
// two cannot disagree about what exists.
std::vector<Listed> AllProperties()
{
    std::vector<Listed> out;
    for (const m::AS11PropertyInfo& info : m::ListAS11Properties()) {
        const m::AS11ItemRule& rule = *info.rule;
        // The values follow the order of Listed's fields; the shims are left empty here and set by
        // the switch below.
        Listed l{std::string(info.propertyPath), std::string(m::AS11ValueKindName(info.kind)), Need(rule), Item(rule),
                 m::DescribeAllowedValues(rule), {}, PropertyJson(info)};
        switch (rule.framework) {
        case m::AS11Framework::Core:
            l.shims = ShimsThat([](const m::ShimCarriage& c) { return c.coreFramework; });
            break;
        case m::AS11Framework::UKDPP:
            l.shims = ShimsThat([](const m::ShimCarriage& c) { return c.ukdppFramework; });
            break;
        // An item of another framework is not tied to a carriage flag, so it is listed for all
        // profiles.
        default:
            l.shims = ShimsThat([](const m::ShimCarriage&) { return true; });
        }
        out.push_back(std::move(l));
    }
    for (const m::DocumentSchema* schema : m::DocumentSchemas()) {
        // The root name picks the test below: a schema with a different root is matched against
        // the shims that carry the commercials and promos document.
        const bool programmes = schema->rootName == "Programmes_DM";
        // Worked out once per schema, since all its properties share the answer. A shim that may
        // carry either a programmes or a broadcaster document counts as carrying the programmes
        // one.
        const auto shims = ShimsThat([&](const m::ShimCarriage& c) {
            return programmes ? c.document == m::ShimDocument::Programmes ||
                                    c.document == m::ShimDocument::ProgrammesOrBroadcaster
                              : c.document == m::ShimDocument::CommercialsPromos;
        });
        for (const m::DocumentPropertyInfo& info : m::ListDocumentProperties(*schema)) {
            const m::DocumentElementRule& rule = *info.rule;
            // A type without a case below is listed as Text, so a new value type falls there
            // without a compile error unless it is given its own name.
            std::string kind;
            switch (rule.type) {
            case m::DocumentValueType::Empty: kind = "Empty"; break;
            case m::DocumentValueType::Timecode: kind = "Timecode"; break;
            case m::DocumentValueType::Duration: kind = "Duration"; break;
            case m::DocumentValueType::Date: kind = "Date"; break;
            case m::DocumentValueType::Year: kind = "Year"; break;
            case m::DocumentValueType::DateTime: kind = "DateTime"; break;
            case m::DocumentValueType::Boolean: kind = "Boolean"; break;
            case m::DocumentValueType::Float: kind = "Number"; break;
            case m::DocumentValueType::Language: kind = "Language"; break;
            default: kind = "Text";
            }
            // The first that applies wins: required, optional, the choice the element belongs to,
            // and last the parent it depends on. The JSON below still gives choice and within
            // whenever they are set, even if this column shows something else.
            const std::string need = info.required   ? std::string("required")
                                     : info.optional ? std::string("optional")
                                     : !info.choice.empty() ? info.choice
                                                            : "when " + info.within;
            const std::string item = std::string(schema->name) + " " + std::string(rule.name) + " (" +
                                     std::string(rule.typeName) + ")";
            Json json = Json::object();
            json["name"] = info.path;
            json["kind"] = kind;
            json["required"] = info.required;
            if (!info.choice.empty()) json["choice"] = info.choice;
            if (!info.within.empty()) json["within"] = info.within;
            json["item"] = Json{{"document", schema->name}, {"namespace", rule.ns}, {"element", rule.name},
                                {"type", rule.typeName}};
            json["allowed"] = m::DescribeDocumentValue(rule);
            if (!rule.allowed.empty())
                json["texts"] = std::vector<std::string>(rule.allowed.begin(), rule.allowed.end());
            // `shims` is copied because the schema's next property needs it too; `json` is
            // finished with and can be moved.
            out.push_back({info.path, kind, need, item, m::DescribeDocumentValue(rule), shims, std::move(json)});
        }
    }
    // Done in one place for both kinds, which also makes "shims" the last member of the object in
    // either case.
    for (Listed& l : out) {
        Json keys = Json::array();
        for (const m::ShimProfile* p : l.shims) keys.push_back(p->key);
        l.json["shims"] = std::move(keys);
    }
    return out;
}

// Filters by shim, then by name, then formats. The text is written in one go at the end, so an
// unknown shim or name throws before anything is printed.
int RunList(const ListOptions& options)
{
    std::vector<Listed> properties = AllProperties();
    if (!options.shim.empty()) {
        const m::ShimProfile* profile = m::FindShimProfile(options.shim);
        if (!profile) {
            std::string keys;
            for (const m::ShimProfile& p : m::ShimProfiles()) keys += (keys.empty() ? "" : ", ") + std::string(p.key);
            throw HostError("--shim " + options.shim, "no such shim; one of " + keys);
        }
        // Compares addresses: FindShimProfile must return a pointer into the same table that
        // ShimsThat walked.
        std::erase_if(properties, [&](const Listed& l) {
            return std::find(l.shims.begin(), l.shims.end(), profile) == l.shims.end();
        });
    }
    // The output follows the order of the names on the command line, not that of the tables, and a
    // name given twice is listed twice.
    if (!options.names.empty()) {
        std::vector<Listed> chosen;
        for (const auto& name : options.names) {
            // Takes the first match in the list already narrowed by --shim. A name may match
            // exactly or through SameDocumentProperty.
            const auto found = std::find_if(properties.begin(), properties.end(), [&](const Listed& l) {
                return l.name == name || m::SameDocumentProperty(l.name, name);
            });
            // Every name was checked while the command line was read; --shim may leave it out.
            if (found == properties.end())
                throw HostError(name, "not a property of the files of shim " + options.shim);
            // Copied, not moved: the same name may be asked for again, and a moved entry would no
            // longer be found.
            chosen.push_back(*found);
        }
        properties = std::move(chosen);
    }
    std::string text;
    if (options.namesOnly) {
        for (const auto& l : properties) text += l.name + '\n';
    } else if (options.json) {
        Json list = Json::array();
        for (const auto& l : properties) list.push_back(l.json);
        text = JsonText(list) + '\n';
    } else {
        // The headings are an ordinary row, so they count towards the column widths.
        std::vector<std::vector<std::string>> rows{{"PROPERTY", "SHIMS", "KIND", "NEEDED", "MXF ITEM", "ALLOWED"}};
        for (const auto& l : properties) rows.push_back({l.name, ShimsText(l.shims), l.kind, l.need, l.item, l.allowed});
        text = Table(rows);
    }
    WriteStdout(text);
    return kExitSuccess;
}

} // namespace

// Registers the command; nothing is listed until `chosen` is run. The options are shared between
// the parser, the callback and the stored run, so they outlast this function.
void SetupList(CLI::App& app, const GlobalOptions&, CommandRun& chosen)
{
    auto options = std::make_shared<ListOptions>();
    CLI::App* list = app.add_subcommand(
        "list", "List every property the plug-in maps to an AS-11 item or an element of an embedded "
                "document: the shims whose files carry it, kind, whether a delivery needs it, the MXF item, "
                "the allowed values");
    list->add_option("NAME", options->names, "Only these properties, e.g. as11u:psePass");
    list->add_option("--shim", options->shim,
                     "Only the properties of this shim's files: ukdpp-hd, ukdpp-sd, x1 ... x9, as11 (a shim not known)");
    list->add_flag("--json", options->json, "Print one JSON array, an object per property");
    list->add_flag("--names", options->namesOnly, "Print the names only, one a line");
    list->footer("SHIMS are the shims whose files carry the item (\"other\": AS-11 files of no published shim); "
                 "KIND is the property's form in the packet; NEEDED says whether an AS-11 delivery must "
                 "hold the item (or when it is expected). [n] in a path stands for an item of a list: [1], [2] ...");
    list->callback([&chosen, options] {
        // A misspelt name is bad usage, as anywhere else.
        const auto properties = AllProperties();
        // Checked against the whole list, whatever --shim says: a real property that the shim does
        // not carry is left for RunList to report.
        for (const auto& name : options->names)
            if (std::none_of(properties.begin(), properties.end(), [&](const Listed& l) {
                    return l.name == name || m::SameDocumentProperty(l.name, name);
                }))
                throw CLI::ValidationError(name, "no such property" + NearestNamesText(name));
        // Set last, so a name that fails the check leaves `chosen` as it was.
        chosen = [options] { return RunList(*options); };
    });
}

} // namespace mxfxmp::host
