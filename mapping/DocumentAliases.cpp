/*
 * Moves values between shared AS-11 properties and the elements of an XML document, driven by one
 * table. On import, Applies selects the rows for the document's root and missing frameworks,
 * Locate finds the element, and its text goes into the aliased property. On store, AliasValue
 * rebuilds the text the element would hold, and a difference from the document is written to the
 * document's own property in the packet. The document itself is only read here. Document and map
 * must belong together, because one element index is used in both.
 */
#include "mapping/DocumentAliases.hpp"

#include "mapping/AS11Namespaces.hpp"
#include "mapping/AS11PacketValue.hpp"
#include "mapping/AS11TextForms.hpp"
#include "mapping/DocumentImport.hpp"

#include <optional>

namespace XMP_PLUGIN {

namespace {

// The table's spans point into these arrays, so they need static storage and must stay in step
// with the element names.
constexpr std::string_view kTitle1[] = {"Programmes_DomainSpecific_DM", "Title_1"};
constexpr std::string_view kTitle2[] = {"Programmes_DomainSpecific_DM", "Title_2"};
constexpr std::string_view kTitle3[] = {"Programmes_DomainSpecific_DM", "Title_3"};
constexpr std::string_view kSynopsis[] = {"Programmes_DomainSpecific_DM", "Synopsis"};
constexpr std::string_view kGenre[] = {"Programmes_DomainSpecific_DM", "Genre"};
constexpr std::string_view kCompletion[] = {"Programmes_DomainSpecific_DM", "Completion_Date"};
constexpr std::string_view kCopyright[] = {"Programmes_DomainSpecific_DM", "Copyright_Year"};
constexpr std::string_view kOriginator[] = {"Programmes_DomainSpecific_DM", "Originator"};
constexpr std::string_view kDistributor[] = {"Programmes_DomainSpecific_DM", "Distributor"};
constexpr std::string_view kEmail[] = {"Programmes_DomainSpecific_DM", "Contact_Email"};
constexpr std::string_view kTelephone[] = {"Programmes_DomainSpecific_DM", "Contact_Telephone_Number"};
constexpr std::string_view kVideoComments[] = {"Content_Details", "Video_Comments"};
constexpr std::string_view kAudioComments[] = {"Content_Details", "Audio_Comments"};
// The wildcard takes the first child of its parent, whatever its name, and the search for the last
// step goes on inside that child.
constexpr std::string_view kAdvertTitle[] = {"Commercials_Promos_DomainSpecific_DM", "*", "Title"};
constexpr std::string_view kAdvertOriginator[] = {"Commercials_Promos_DomainSpecific_DM", "*", "Originator"};

constexpr const char* C = kAS11CoreNS;
constexpr const char* U = kAS11UKDPPNS;

// A property may have one row for each document kind, as as11c:programmeTitle does; the root name
// then decides. Within one kind no property is repeated, so no two rows compete for the same
// property. The optional last two values are list and date, in that order.
constexpr DocumentAlias kAliases[] = {
    {C, "as11c:seriesTitle", "Programmes_DM", kTitle1},
    {C, "as11c:programmeTitle", "Programmes_DM", kTitle2},
    {C, "as11c:episodeTitleNumber", "Programmes_DM", kTitle3},
    {U, "as11u:synopsis", "Programmes_DM", kSynopsis},
    {U, "as11u:genre", "Programmes_DM", kGenre},
    {U, "as11u:completionDate", "Programmes_DM", kCompletion, false, true},
    {U, "as11u:copyrightYear", "Programmes_DM", kCopyright},
    {U, "as11u:originator", "Programmes_DM", kOriginator},
    {U, "as11u:distributor", "Programmes_DM", kDistributor, true},
    {U, "as11u:contactEmail", "Programmes_DM", kEmail},
    {U, "as11u:contactTelephoneNumber", "Programmes_DM", kTelephone},
    {U, "as11u:videoComments", "Programmes_DM", kVideoComments, true},
    {U, "as11u:audioComments", "Programmes_DM", kAudioComments, true},
    {C, "as11c:programmeTitle", "Commercials_Promos_DM", kAdvertTitle},
    {U, "as11u:originator", "Commercials_Promos_DM", kAdvertOriginator},
    {U, "as11u:videoComments", "Commercials_Promos_DM", kVideoComments, true},
    {U, "as11u:audioComments", "Commercials_Promos_DM", kAudioComments, true},
};

bool Applies(const DocumentAlias& alias, const XmlDocument& document, FrameworksPresent frameworks)
{
    if (document.root().name.local != alias.document) return false;
    // This compares addresses and not text, which works because the rows take their namespace from
    // the same constant through C.
    return alias.ns == kAS11CoreNS ? !frameworks.core : !frameworks.ukdpp;
}

// Where the alias's element is, or would be: the element when the document holds it, else the
// packet path it would take under the deepest element there is on its way.
struct Place {
    // Set together with path when the element exists. When it is empty, path alone tells whether
    // the element could be added.
    std::optional<std::size_t> element;
    std::optional<std::string> path; // the document's own property; nothing when not even its parent is there
};

Place Locate(const DocumentAlias& alias, const XmlDocument& document, const DocumentMap& map)
{
    // Index 0 is the root, whose name Applies has already checked, so the steps start with its
    // children.
    std::size_t at = 0;
    for (std::size_t i = 0; i < alias.steps.size(); ++i) {
        const XmlElement& e = document.elements[at];
        std::optional<std::size_t> next;
        for (const std::size_t child : e.children) {
            const std::string_view local = document.elements[child].name.local;
            if (alias.steps[i] == "*" || local == alias.steps[i]) {
                // The first match wins and the search does not go back to a later sibling, even if
                // a deeper step then fails.
                next = child;
                break;
            }
        }
        if (!next) {
            // Only the last step may be missing: the element is added under its parent.
            if (i + 1 != alias.steps.size() || !map.elements[at].structure) return {};
            // The new element takes its parent's namespace. The path uses the prefix that
            // registration returns, which need not be the one written in the document. A missing
            // Synopsis thus gets its parent's path, a slash, that prefix and ":Synopsis".
            const XmpNamespace ns = RegisterXmlNamespace(e.name.ns, e.name.prefix);
            return {std::nullopt, map.elements[at].path + "/" + ns.prefix + ":" + std::string(alias.steps[i])};
        }
        at = *next;
    }
    // An element mapped to a structure or an array has no single text to exchange, so it counts as
    // having no place.
    if (map.elements[at].structure || map.elements[at].arrayPath) return {};
    return {at, map.elements[at].path};
}

// The alias's value in the packet as the element would hold it; nothing when the packet has none.
std::optional<std::string> AliasValue(const DocumentAlias& alias, const SXMPMeta& packet)
{
    std::string value;
    XMP_OptionBits options = 0;
    if (!packet.ReadText(alias.ns, alias.property, &value, &options)) return std::nullopt;
    // Arrays are handled before the composite test below, because the composite mask covers arrays
    // as well.
    if (options & kXMP_PropValueIsArray) {
        std::vector<std::optional<std::string>> items;
        // XMP array indexes start at 1. An item that cannot be read is kept as nullopt, so the
        // later items do not move up.
        for (XMP_Index i = 1, n = packet.ArrayItemCount(alias.ns, alias.property); i <= n; ++i) {
            std::string item;
            items.push_back(packet.ReadArrayItem(alias.ns, alias.property, i, &item) ? std::optional(item) : std::nullopt);
        }
        return JoinTextList(items);
    }
    if (options & kXMP_PropCompositeMask) return std::nullopt;
    if (alias.date) {
        // A date read from a UK DPP file may carry its time of day; the document holds the date.
        if (const auto t = value.find('T'); t != std::string::npos) value.resize(t);
    }
    return value;
}

} // namespace

std::span<const DocumentAlias> DocumentAliases()
{
    return kAliases;
}

void ImportDocumentAliases(const XmlDocument& document, const DocumentMap& map, FrameworksPresent frameworks,
                           SXMPMeta& packet)
{
    for (const DocumentAlias& alias : kAliases) {
        if (!Applies(alias, document, frameworks)) continue;
        // The removal comes before the lookup so that it also happens when no element is found.
        // For a list it also clears old items, to which AppendItem would otherwise add.
        packet.RemoveProperty(alias.ns, alias.property);
        const Place place = Locate(alias, document, map);
        if (!place.element) continue;
        const std::string& text = document.elements[*place.element].text;
        if (!alias.list) {
            packet.WriteText(alias.ns, alias.property, text);
            continue;
        }
        // An empty element gives no items, so a list property stays absent, whereas a plain one is
        // written as empty text.
        for (const std::string& item : SplitTextList(text))
            packet.AppendItem(alias.ns, alias.property, kXMP_PropArrayIsOrdered, item);
    }
}

void ApplyDocumentAliases(const XmlDocument& document, const DocumentMap& map, FrameworksPresent frameworks,
                          SXMPMeta& packet)
{
    // Once one alias has got past the import step, later ones skip it, so the document is imported
    // at most once in a call.
    bool imported = false;
    for (const DocumentAlias& alias : kAliases) {
        if (!Applies(alias, document, frameworks)) continue;
        const std::optional<std::string> wanted = AliasValue(alias, packet);
        // A property absent from the packet asks for no change; to remove the element the property
        // must be present and empty.
        if (!wanted) continue;
        const Place place = Locate(alias, document, map);
        const std::optional<std::string> held =
            place.element ? std::optional(document.elements[*place.element].text) : std::nullopt;
        // Equal to the document's text means the alias was not changed, so a new value under the
        // document's own name stands. An empty value for a missing element needs no work either.
        if (wanted == held || (!held && wanted->empty())) continue;
        // Reached only for a real change, so an unchanged alias without a place raises no error.
        // The code below dereferences path and relies on this throwing.
        if (!place.path)
            RefuseValue(alias.property, *wanted, "the file's " + std::string(alias.document) +
                                                     " document has no place for it");
        const char* ns = map.ns.c_str();
        // A packet of another shim's file holds no document: the file's own is changed.
        if (!imported && !packet.DoesPropertyExist(ns, map.rootPath.c_str())) ImportDocument(document, map, packet);
        imported = true;
        std::string own;
        const bool ownGiven = packet.ReadText(ns, place.path->c_str(), &own);
        // It is a conflict only when the own property differs from both the document and the
        // alias. With "A" in the document and "B" in the alias, an own value of "A" is
        // overwritten, "B" agrees, and "C" is refused. A missing element counts as empty text
        // here.
        if (ownGiven && own != held.value_or("") && own != *wanted)
            RefuseValue(alias.property, *wanted,
                        "the packet gives " + *place.path + " another new value (" + ShowValue(own) + "); give one");
        // An empty alias removes the document's own property instead of leaving an empty one.
        if (wanted->empty())
            packet.RemoveProperty(ns, place.path->c_str());
        else
            packet.WriteText(ns, place.path->c_str(), *wanted);
    }
}

} // namespace XMP_PLUGIN
