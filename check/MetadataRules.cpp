// The descriptive metadata a shim asks for: its frameworks, each once; the segmentation track;
// the specification labels; the shim's name; the UK DPP layout and picture ratio lists; the
// embedded XML document and its schema.

#include "check/ItemValues.hpp"
#include "check/ProfileJudges.hpp"
#include "check/RuleSupport.hpp"
#include "mapping/AS11ItemRules.hpp"

#include <algorithm>

namespace mxfxmp::check {

namespace {

using XMP_PLUGIN::ShimDocument;

constexpr std::string_view kProgrammesNamespace = "http://www.amwa.tv/projects/rules/01/block/DM_Programmes/";
constexpr std::string_view kCommercialsNamespace = "http://www.amwa.tv/projects/rules/01/block/DM_Commercials_Promos/";
// The payload scheme of AS-11 XML documents (DM_XML_Document).
constexpr UniversalLabel kAS11XmlScheme(
    {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x08, 0x01, 0x04, 0x01, 0x00, 0x00});
constexpr std::uint64_t kMaxDocumentBytes = 65535; // a UTF-8 text-based set's item holds no more

// Gives exactly one finding for a framework, judged by its number of sets alone. One set passes,
// zero is shown as "absent", and a higher count is shown as it is, so two sets read "2 sets". The
// core and UK DPP rules both come through here, so their wording stays alike.
void JudgeFrameworkCount(std::size_t sets, const std::string& name, FindingSink& sink)
{
    if (sets == 1)
        sink.Pass(name, "present");
    else if (sets == 0)
        sink.Broken(name, "absent", "the shim's file carries exactly one " + name);
    else
        sink.Broken(name, std::to_string(sets) + " sets", "exactly one " + name);
}

// A document without a scheme does not count as an AS-11 one; the optional is tested before it is
// dereferenced. WantedDocuments and the duplicate count in JudgeDocument both rest on this test.
bool IsAS11Document(const DocumentFacts& d)
{
    return d.scheme && *d.scheme == kAS11XmlScheme;
}

// The track number tells apart documents that share a root element. A root "Programme" on track 5
// becomes "Programme (track 5)"; a document without a root name falls back to "XML document".
std::string DocumentName(const DocumentFacts& d)
{
    std::string name = d.rootName.empty() ? std::string("XML document") : d.rootName;
    if (d.trackID)
        name += " (track " + std::to_string(*d.trackID) + ")";
    return name;
}

// The documents the profile asks for.
std::vector<const DocumentFacts*> WantedDocuments(const FileFacts& facts, ShimDocument kind)
{
    // The pointers lead into `facts.documents`, so they hold only while that list is alive and
    // unchanged. The documents keep the order they have there.
    std::vector<const DocumentFacts*> out;
    for (const DocumentFacts& d : facts.documents) {
        if (!IsAS11Document(d))
            continue;
        // A description that is present decides, even when the root element is in another
        // namespace; the root's namespace only stands in for a missing description. JudgeDocument
        // later compares the two for the documents chosen here.
        const std::string_view ns = d.description ? std::string_view(*d.description) : std::string_view(d.rootNamespace);
        // ProgrammesOrBroadcaster takes a document of any namespace, as the scheme has been
        // checked above. None fits no arm, so it yields an empty list.
        const bool wanted = kind == ShimDocument::ProgrammesOrBroadcaster ||
                            (kind == ShimDocument::Programmes && ns == kProgrammesNamespace) ||
                            (kind == ShimDocument::CommercialsPromos && ns == kCommercialsNamespace);
        if (wanted)
            out.push_back(&d);
    }
    return out;
}

// Finishes the sentence "the file carries ..." in JudgeDocument, which is why each text brings its
// own article. None leaves the switch and gets the general wording at the end.
std::string WantedName(ShimDocument kind)
{
    switch (kind) {
    case ShimDocument::Programmes: return "a Programmes_DM document";
    case ShimDocument::CommercialsPromos: return "a Commercials_Promos_DM document";
    case ShimDocument::ProgrammesOrBroadcaster: return "a Programmes_DM or broadcaster's XML document";
    case ShimDocument::None: break;
    }
    return "an XML document";
}

} // namespace

// Without an AS-11 copy no finding is made at all, neither a pass nor a fault. The same holds for
// the UK DPP rule below.
void JudgeCoreFramework(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    if (const MetadataCopyFacts* copy = AS11Copy(c.facts))
        JudgeFrameworkCount(copy->coreSets, "AS-11 core framework", sink);
}

void JudgeUKDPPFramework(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    if (const MetadataCopyFacts* copy = AS11Copy(c.facts))
        JudgeFrameworkCount(copy->ukdppSets, "UK DPP framework", sink);
}

// An unreadable segmentation or an absent track ends the judgement at once, since nothing further
// could be said about the parts. The later checks do not exclude each other, so they gather their
// findings and the pass is given only when none of them spoke.
void JudgeSegmentationTrack(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(c.facts);
    if (!copy)
        return;
    const SegmentationFacts& s = copy->segmentation;
    // Comes before `trackFound`, so that a segmentation that failed to read is reported with its
    // error and not as an absent track.
    if (!s.error.empty()) {
        sink.Broken("AS_11_Segmentation", "", "the segmentation cannot be read: " + s.error);
        return;
    }
    if (!s.trackFound) {
        sink.Broken("AS_11_Segmentation", "absent", "the material package has an \"AS_11_Segmentation\" track");
        return;
    }
    // From here on findings add up: two tracks of which one is an event track can give two
    // findings in one run. Each branch that reports must set this flag, or a pass would follow the
    // fault.
    bool broken = false;
    if (s.tracks > 1) {
        sink.Broken("AS_11_Segmentation", std::to_string(s.tracks) + " tracks", "exactly one segmentation track");
        broken = true;
    }
    if (s.eventTrack) {
        sink.Broken("AS_11_Segmentation", "an event track", "the segmentation is a timeline track of DM segments and fillers");
        broken = true;
    }
    const std::vector<Part> parts = PartsOf(s);
    if (parts.empty()) {
        sink.Broken("AS_11_Segmentation", "no parts", "the segmentation holds at least one DM segment");
        broken = true;
    }
    // Gives one finding for each part at fault, so three parts of which two lack the framework
    // give two findings. With no parts the loop does nothing, and the flag set above already holds
    // back the pass.
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].facts->hasSegmentationFramework) {
            sink.Broken(PartName(i), "no AS-11 segmentation framework", "every DM segment refers to an AS-11 segmentation framework");
            broken = true;
        }
    if (!broken)
        sink.Pass("AS_11_Segmentation", Counted(parts.size(), "part", "parts"));
}

// Checks that the profile's labels are all among those of the Preface. Labels beyond the wanted
// ones are not objected to, and the order does not matter.
void JudgeSpecificationIdentifiers(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    // The labels belong in the header partition's Preface; its copy is read when there is one.
    const MetadataCopyFacts* copy = nullptr;
    // Only a decoded copy of partition 0 counts. When the header's copy could not be decoded,
    // `copy` stays null and the copy chosen by ValuesCopy is judged in its place.
    for (const MetadataCopyFacts& m : c.facts.copies)
        if (m.partition == 0 && m.decoded)
            copy = &m;
    if (!copy)
        copy = ValuesCopy(c.facts);
    if (!copy)
        return;
    const auto& have = copy->claims.specificationLabels;
    std::string missing;
    // Collects every absent label before reporting, so one finding names them all, parted by
    // commas. A profile without labels leaves `missing` empty and passes.
    for (const UniversalLabel& wanted : c.judged.profile->specificationLabels)
        if (std::find(have.begin(), have.end(), wanted) == have.end())
            missing += (missing.empty() ? "" : ", ") + wanted.toString();
    const std::string value = have.empty() ? std::string("none") : Counted(have.size(), "label", "labels");
    if (missing.empty())
        sink.Pass("Preface SpecificationIdentifiers", value);
    else
        sink.Broken("Preface SpecificationIdentifiers", value, "the Preface lists " + missing);
}

// Goes from the name to the version and stops at the first fault, so a file gets at most one
// finding from this rule. A version is therefore judged only once the name is known to be right.
void JudgeShimNameVersion(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(c.facts);
    if (!copy)
        return;
    const XMP_PLUGIN::ShimProfile& profile = *c.judged.profile;
    const auto& claims = copy->claims;
    if (!claims.shimName) {
        sink.Broken("Core ShimName", "absent", "ShimName \"" + std::string(profile.shimName) + "\"");
        return;
    }
    // The one-line form is for showing only; the comparison below uses the value as it stands in
    // the file, so differences in white space or line breaks still count.
    const std::string name = OneLine(*claims.shimName);
    // Tested before the comparison so that a name not yet filled in gets its own message and not
    // that of a wrong shim name.
    if (c.judged.placeholder) {
        sink.Broken("Core ShimName", name, "a placeholder shim name: the programme metadata has not been filled in");
        return;
    }
    if (*claims.shimName != profile.shimName) {
        sink.Broken("Core ShimName", name, "ShimName \"" + std::string(profile.shimName) + "\"");
        return;
    }
    // The wanted version is put together from the two numbers, 1 and 1 giving "1.1". The
    // comparison itself is made on the numbers, not on this text.
    const std::string wanted = std::to_string(profile.versionMajor) + "." + std::to_string(profile.versionMinor);
    if (!claims.shimVersion) {
        sink.Broken("Core ShimVersion", "absent", "ShimVersion " + wanted);
        return;
    }
    if (claims.shimVersion->major != profile.versionMajor || claims.shimVersion->minor != profile.versionMinor) {
        sink.Broken("Core ShimVersion", FormatVersion(*claims.shimVersion), "ShimVersion " + wanted);
        return;
    }
    sink.Pass("Core ShimName", name + " " + wanted);
}

// Stays silent when there is no core copy or the item yields no integer; this rule only compares a
// value that is there.
void JudgeAudioTrackLayout(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const MetadataCopyFacts* copy = CoreCopy(c.facts);
    const ItemFacts* item = copy ? FindItem(copy->core, "AudioTrackLayout") : nullptr;
    // The item may be null here. The dereferences further down rely on a layout being found only
    // for an item that exists.
    const auto layout = IntegerOf(item);
    if (!layout)
        return;
    const auto& allowed = rule.parameters.values;
    const std::string value = DisplayValue(*item, ClockOf(c.facts.timeline));
    if (std::find(allowed.begin(), allowed.end(), *layout) != allowed.end())
        sink.Pass(ItemName(*item->rule), value);
    else {
        // Builds the list as a sentence: values 1, 2 and 3 read "A (1), B (2) or C (3)", and two
        // values read "A (1) or B (2)". The separator goes before each entry, so the last one is
        // known by `i + 1` reaching the size.
        std::string list;
        for (std::size_t i = 0; i < allowed.size(); ++i)
            list += (i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ") +
                    std::string(XMP_PLUGIN::AS11ValueName(*item->rule, allowed[i])) + " (" + std::to_string(allowed[i]) + ")";
        sink.Broken(ItemName(*item->rule), value, "the shim allows " + list);
    }
}

// Makes no finding when the copy, the item or a rational value is missing.
void JudgePictureRatio(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const MetadataCopyFacts* copy = UKDPPCopy(c.facts);
    const ItemFacts* item = copy ? FindItem(copy->ukdpp, "PictureRatio") : nullptr;
    const auto* ratio = item && item->value ? item->value->getIf<MXF::SDK::Types::Rational>() : nullptr;
    if (!ratio)
        return;
    // Ratios are compared by cross-multiplying, so one that is not reduced still matches: 32/18
    // fits 16/9 as 32 * 9 and 16 * 18 are both 288. Widening to 64 bits first keeps the products
    // from overflowing. The zero test is needed because 0/0 would make both products zero and
    // match every entry.
    const bool listed = std::any_of(rule.parameters.ratios.begin(), rule.parameters.ratios.end(), [&](const auto& r) {
        return std::int64_t{ratio->numerator} * r.denominator == std::int64_t{r.numerator} * ratio->denominator &&
               ratio->denominator != 0;
    });
    if (listed)
        sink.Pass(ItemName(*item->rule), FormatRational(*ratio));
    else
        sink.Broken(ItemName(*item->rule), FormatRational(*ratio), "4/3, 14/9, 15/9, 16/9, 37/20, 21/9 or 12/5");
}

// Puts every wanted document through all the checks, so one document can give several findings.
// The single pass at the end is given only when no document had a fault.
void JudgeDocument(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const ShimDocument kind = c.judged.profile->carriage.document;
    const std::vector<const DocumentFacts*> documents = WantedDocuments(c.facts, kind);
    if (documents.empty()) {
        sink.Broken("embedded XML document", "absent", "the file carries " + WantedName(kind) + " (DM_XML_Document scheme)");
        return;
    }
    bool broken = false;
    // Reporting goes through this helper so that a fault cannot be added without also clearing the
    // way to the pass.
    const auto fault = [&](const DocumentFacts& d, const std::string& value, const std::string& message) {
        sink.Broken(DocumentName(d), value, message);
        broken = true;
    };
    for (const DocumentFacts* d : documents) {
        // The track kind is named first: a document off a static track is reported as such
        // whatever its number of segments, and the count is shown only when the track is right.
        if (!d->staticTrack || d->segments != 1)
            fault(*d, d->staticTrack ? Counted(d->segments, "DM segment", "DM segments") : "not on a static track",
                  "a text-based DM framework on a static DM track with exactly one DM segment");
        if (d->carriage != "UTF-8 set")
            fault(*d, d->carriage, "in the UTF-8 text data of a UTF-8 text-based set of the header metadata");
        if (d->mimeType != "application/xml")
            fault(*d, "\"" + OneLine(d->mimeType) + "\"", "MIME type \"application/xml\"");
        if (d->byteOrderMark)
            fault(*d, "a byte order mark", "UTF-8 without a byte order mark");
        if (!d->validUtf8)
            fault(*d, "not UTF-8", "a UTF-8 document");
        if (d->size > kMaxDocumentBytes)
            fault(*d, std::to_string(d->size) + " bytes", "at most 65535 bytes");
        if (!d->wellFormed)
            fault(*d, "not well-formed", "a complete, well-formed XML document with one root: " + d->parseError);
        // The namespaces are compared only for a well-formed document, because the root's
        // namespace comes from the parse; a document that failed it has already been reported
        // above.
        if (!d->description)
            fault(*d, "no TextDataDescription", "TextDataDescription names the root element's namespace");
        else if (d->wellFormed && *d->description != d->rootNamespace)
            fault(*d, "\"" + OneLine(*d->description) + "\"",
                  "TextDataDescription is the root element's namespace \"" + d->rootNamespace + "\"");
        // Counts over all AS-11 documents of the file, not just the wanted ones. The document
        // itself is among them, so 1 means it is alone and two that share a description each get a
        // finding of "2 documents". Without a description the count is 0 and nothing is reported.
        const auto same = std::count_if(c.facts.documents.begin(), c.facts.documents.end(), [&](const DocumentFacts& o) {
            return IsAS11Document(o) && o.description && d->description && *o.description == *d->description;
        });
        if (same > 1)
            fault(*d, std::to_string(same) + " documents", "one document for each TextDataDescription");
    }
    if (!broken)
        sink.Pass(DocumentName(*documents.front()), std::to_string(documents.front()->size) + " bytes");
}

// Looks at the same documents as JudgeDocument but leaves their absence to it. Unlike there, each
// valid document gets a pass of its own.
void JudgeDocumentValid(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    constexpr std::size_t kShown = 20;
    for (const DocumentFacts* d : WantedDocuments(c.facts, c.judged.profile->carriage.document)) {
        // A malformed document is already a finding of JudgeDocument, and one that was not
        // validated has no result to judge, so both are passed over without a finding.
        if (!d->wellFormed || !d->validated)
            continue;
        if (d->violations.empty()) {
            sink.Pass(DocumentName(*d), d->rootName, "every element and value its schema allows");
            continue;
        }
        // Keeps a badly broken document from flooding the report: 25 violations give 20 findings
        // and a last one reading "and 5 more".
        for (std::size_t i = 0; i < d->violations.size() && i < kShown; ++i)
            sink.Broken(DocumentName(*d), d->violations[i], "the document keeps its schema");
        if (d->violations.size() > kShown)
            sink.Broken(DocumentName(*d), "and " + std::to_string(d->violations.size() - kShown) + " more",
                        "the document keeps its schema");
    }
}

} // namespace mxfxmp::check
