/*
 * Judges the facts read from one MXF file against a fixed table of rules and collects what they
 * find. JudgeFile walks the table in order and gives each rule a FindingSink bound to that rule's
 * id and severity, and the rule appends its findings through it to one shared list. Rules read the
 * facts as const and keep no state, so each guards its own preconditions: where its subject is
 * missing it returns silently and leaves the gap to the rule that reports it. The item rules count
 * what they judged and what broke, and add one PASS when nothing broke. The helpers at the top
 * choose the metadata copy, items and parts that the rules share.
 */
#include "check/CheckRules.hpp"

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "check/Timecode.hpp"
#include "check/Utf16Text.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/ISO639Codes.hpp"
#include "mapping/ShimName.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace mxfxmp::check {

namespace {

namespace Types = MXF::SDK::Types;
using XMP_PLUGIN::AS11Framework;
using XMP_PLUGIN::AS11ItemRule;
using XMP_PLUGIN::AS11ItemType;
using XMP_PLUGIN::AS11Requirement;

// ---- What the rules look at ----------------------------------------------------------------

const MetadataCopyFacts* ValuesCopy(const FileFacts& facts)
{
    // A fatal error rules out a copy before values() is asked, and a copy that was found but not
    // decoded counts as none, so callers get either fully usable metadata or null.
    const MetadataCopyFacts* copy = facts.fatal.empty() ? facts.values() : nullptr;
    return copy && copy->decoded ? copy : nullptr;
}

// The copy when it carries AS-11 descriptive metadata at all.
const MetadataCopyFacts* AS11Copy(const FileFacts& facts)
{
    // The usual first step of a metadata rule. Null makes such a rule return without a finding;
    // JudgeAS11Present is the one that turns the missing core framework into a failure.
    const MetadataCopyFacts* copy = ValuesCopy(facts);
    return copy && copy->hasCore ? copy : nullptr;
}

// Null also when the core framework is there but the UK DPP one is not, so rules on UK DPP items
// stay silent then. JudgeUKDPPPresent reports the missing framework if the shim calls for it.
const MetadataCopyFacts* UKDPPCopy(const FileFacts& facts)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    return copy && copy->hasUKDPP ? copy : nullptr;
}

// Looks in one framework's list by the name in the item's rule, so every entry must have its rule
// set. A hit may still be an item the file lacks: check `present` and `value`. The pointer leads
// into the caller's list and lives no longer than that.
const ItemFacts* FindItem(const std::vector<ItemFacts>& items, std::string_view name)
{
    for (const ItemFacts& item : items)
        if (item.rule->itemName == name)
            return &item;
    return nullptr;
}

// Searches both frameworks, core first, because a rule names the flag it depends on by property
// path without saying which list holds it.
const ItemFacts* FindItemByPath(const MetadataCopyFacts& copy, std::string_view path)
{
    for (const auto* list : {&copy.core, &copy.ukdpp})
        for (const ItemFacts& item : *list)
            if (item.rule->propertyPath == path)
                return &item;
    return nullptr;
}

// Accepts null so that a lookup can be passed straight in, as in IntegerOf(FindItem(...)). A
// missing item and an item without a decoded value both come out as no number, and the callers
// skip both.
std::optional<std::int64_t> IntegerOf(const ItemFacts* item)
{
    return item && item->value ? IntegerValue(*item->value) : std::nullopt;
}

// The items of the frameworks the copy carries.
std::vector<const ItemFacts*> PresentFrameworkItems(const MetadataCopyFacts& copy)
{
    std::vector<const ItemFacts*> items;
    for (const ItemFacts& item : copy.core)
        items.push_back(&item);
    // Without this test a file that lacks the UK DPP framework would get a missing-item finding
    // for each of its required items, on top of the one about the framework itself.
    if (copy.hasUKDPP)
        for (const ItemFacts& item : copy.ukdpp)
            items.push_back(&item);
    return items;
}

// An empty `ukdpp` means that a name was read but is not recognised as a UK DPP shim. That differs
// from having no name at all, for which ShimOf returns nothing.
struct Shim {
    std::string name; // as the file has it
    std::optional<XMP_PLUGIN::ShimIdentity> ukdpp;
};

// Gives no result when ShimName is absent, undecoded or not a text. JudgeShim relies on the
// distinction: no name is left to the required-items rule, while an unrecognised name is a WARN.
std::optional<Shim> ShimOf(const MetadataCopyFacts& copy)
{
    const ItemFacts* name = FindItem(copy.core, "ShimName");
    const std::u16string* text = name && name->value ? TextValue(*name->value) : nullptr;
    if (!text)
        return std::nullopt;
    Shim shim;
    shim.name = Utf16ToDisplayUtf8(*text);
    shim.ukdpp = XMP_PLUGIN::ClassifyShimName(shim.name);
    return shim;
}

// True for placeholder names too, since ClassifyShimName gives them an identity with `placeholder`
// set. The UK DPP rules therefore still run on a file whose shim name was never filled in.
bool IsUKDPPShim(const MetadataCopyFacts& copy)
{
    const auto shim = ShimOf(copy);
    return shim && shim->ukdpp;
}

// Borrows its facts from the segmentation it was built from, which must outlive it.
struct Part {
    std::size_t component = 0; // index in the sequence
    const SegmentFacts* facts = nullptr;
};

// Keeps the components marked as segments, in sequence order, and drops the rest. With components
// segment, filler, segment the result has two entries, from components 0 and 2, which the findings
// call part 1 and part 2. The entries point into the argument, so never pass a temporary.
std::vector<Part> PartsOf(const SegmentationFacts& segmentation)
{
    std::vector<Part> parts;
    for (std::size_t i = 0; i < segmentation.components.size(); ++i)
        if (segmentation.components[i].segment)
            parts.push_back({i, &segmentation.components[i]});
    return parts;
}

// Turns the 0-based index into the 1-based number people use: index 0 is "part 1".
std::string PartName(std::size_t index) { return "part " + std::to_string(index + 1); }

std::string Frames(std::int64_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

// The offset shown counts from the start of the file, run-in included, unlike the offsets in the
// random index pack.
std::string PartitionName(const PartitionFacts& p)
{
    return PartitionKindName(p) + " partition at offset " + std::to_string(p.offset);
}

// ---- Structure of the file ---------------------------------------------------------------

void JudgeMXF(const FileFacts& facts, FindingSink& sink)
{
    // The fatal error is reported here. The rules that need partitions or metadata test `fatal`
    // themselves and stay silent, so one unreadable file does not give a string of follow-on
    // failures.
    if (!facts.fatal.empty()) {
        sink.Broken("file", "", facts.fatal);
        return;
    }
    // The number found is still shown as the value, because a broken chain of links may have
    // yielded some partitions before it stopped.
    if (!facts.partitionWalkError.empty()) {
        sink.Broken("partitions", std::to_string(facts.partitions.size()) + " found",
                    "the partitions must link back to the header partition: " + facts.partitionWalkError);
        return;
    }
    sink.Pass("partitions", std::to_string(facts.partitions.size()), "every partition links back to the header");
}

void JudgeJournal(const FileFacts& facts, FindingSink& sink)
{
    // Does not look at `fatal`: a leftover journal matters just as much when the file itself can
    // no longer be read, and may explain why.
    const JournalFacts& j = facts.journal;
    if (!j.present) {
        sink.Pass("undo journal", "none", "no update of the file was interrupted");
        return;
    }
    const std::string value = j.name + ", " + std::to_string(j.size) + " bytes";
    // A journal with a problem cannot roll the file back, so this message must not offer the
    // rollback that the one below does.
    if (!j.problem.empty()) {
        sink.Broken("undo journal", value,
                    "an update of the file was interrupted and its journal cannot undo it (" + j.problem +
                        "): the file may hold half of that update");
        return;
    }
    // The count of ranges is added when it is known: 1 gives "(1 byte range)", 3 gives "(3 byte
    // ranges)", and no count adds nothing.
    sink.Broken("undo journal", value,
                "an update of the file was interrupted: the file may hold half of it until mxfxmp read or set "
                "rolls it back from the journal" +
                    (j.ranges ? " (" + std::to_string(*j.ranges) + (*j.ranges == 1 ? " byte range)" : " byte ranges)")
                              : std::string()));
}

void JudgeAS11Present(const FileFacts& facts, FindingSink& sink)
{
    // A file that could not be read may well be AS-11, so nothing is said about its framework.
    if (!facts.fatal.empty())
        return;
    if (AS11Copy(facts)) {
        sink.Pass("AS-11 core framework", "present", "an AS-11 file carries the AS-11 core framework");
        return;
    }
    sink.Broken("AS-11 core framework", "absent", "the file carries no AS-11 core framework: it is not an AS-11 file");
}

void JudgeFinalMetadata(const FileFacts& facts, FindingSink& sink)
{
    if (!facts.fatal.empty())
        return;
    if (facts.copies.empty()) {
        sink.Broken("header metadata", "absent", "the file carries no header metadata");
        return;
    }
    const MetadataCopyFacts* copy = facts.values();
    // Copies exist but none can supply values. The last copy stands for them in the message;
    // back() is valid because the empty list was handled above.
    if (!copy) {
        const MetadataCopyFacts& last = facts.copies.back();
        sink.Broken("header metadata", PartitionName(facts.partitions[last.partition]),
                    "the header metadata cannot be decoded: " + last.error);
        return;
    }
    const std::string where = PartitionName(facts.partitions[copy->partition]);
    // The order matters: an error in the chosen copy is reported before its partition's status, so
    // a copy in a final partition cannot pass while it carries an error.
    if (!copy->error.empty())
        sink.Broken("header metadata", where, copy->error);
    else if (facts.valuesCopyIsFinal)
        sink.Pass("header metadata", where, "the final header metadata is in a closed, complete partition");
    else
        sink.Broken("header metadata", where,
                    "no closed, complete partition carries header metadata: its values may not be final");
}

// The rule's own severity is WARN, so a header or footer that is open or incomplete is a warning.
// The empty-list test protects front() and back().
void JudgePartitionStatus(const FileFacts& facts, FindingSink& sink)
{
    if (!facts.fatal.empty() || facts.partitions.empty())
        return;
    const PartitionFacts& header = facts.partitions.front();
    if (header.closed() && header.complete())
        sink.Pass("header partition", PartitionStatusName(header), "closed and complete");
    else
        sink.Broken("header partition", PartitionStatusName(header), "a delivery's header partition is closed and complete");
    const PartitionFacts& last = facts.partitions.back();
    // Calls Report with Fail, since a missing footer is worse than the WARN that Broken would give
    // under this rule. Where the header is the only partition, front() and back() are the same one
    // and the footer is absent.
    if (!last.isFooter()) {
        sink.Report(Verdict::Fail, "footer partition", "absent",
                    "the file has no footer partition: it was not finished");
        return;
    }
    if (last.closed() && last.complete())
        sink.Pass("footer partition", PartitionStatusName(last), "closed and complete");
    else
        sink.Broken("footer partition", PartitionStatusName(last), "a delivery's footer partition is closed and complete");
}

// Compares both ways: first each partition needs an entry with its offset and BodySID, then each
// entry must name the start of a partition. One direction alone would miss either unlisted
// partitions or entries that lead nowhere.
void JudgeRIP(const FileFacts& facts, FindingSink& sink)
{
    if (!facts.fatal.empty())
        return;
    if (!facts.rip.present) {
        sink.Broken("random index pack", "absent", "the file ends with a random index pack listing every partition");
        return;
    }
    bool broken = false;
    for (const PartitionFacts& p : facts.partitions) {
        // Entries count from the header partition, while `offset` counts from the start of the
        // file. With a run-in of 8 bytes, a partition at 5008 is looked up as 5000. The
        // subtraction is unsigned, so it relies on no partition starting inside the run-in.
        const std::uint64_t relative = p.offset - facts.runIn;
        const auto it = std::find_if(facts.rip.entries.begin(), facts.rip.entries.end(),
                                     [&](const RIPEntry& e) { return e.byteOffset == relative; });
        if (it == facts.rip.entries.end()) {
            sink.Broken("random index pack", "no entry for offset " + std::to_string(relative),
                        "the random index pack lists every partition; it misses the " + PartitionName(p));
            broken = true;
        } else if (it->bodySID != p.bodySID) {
            sink.Broken("random index pack", "BodySID " + std::to_string(it->bodySID),
                        "its entry for the " + PartitionName(p) + " must give the partition's BodySID " +
                            std::to_string(p.bodySID));
            broken = true;
        }
    }
    // The reverse check, with the same shift by the run-in. An entry left over from an earlier
    // layout of the file would show up here.
    for (const RIPEntry& e : facts.rip.entries) {
        const bool known = std::any_of(facts.partitions.begin(), facts.partitions.end(), [&](const PartitionFacts& p) {
            return p.offset - facts.runIn == e.byteOffset;
        });
        if (!known) {
            sink.Broken("random index pack", "entry for offset " + std::to_string(e.byteOffset),
                        "the random index pack names an offset where no partition starts");
            broken = true;
        }
    }
    if (!broken)
        sink.Pass("random index pack", std::to_string(facts.rip.entries.size()) + " entries",
                  "it lists every partition");
}

// ---- Items ---------------------------------------------------------------------------------

// A required text that holds nothing is as good as missing.
bool IsEmptyText(const ItemFacts& item)
{
    // False for a value that is not a text and for one that could not be decoded. The latter is
    // the business of JudgeTypes, not an empty item.
    const std::u16string* text = item.value ? TextValue(*item.value) : nullptr;
    return text && text->empty();
}

void JudgeRequired(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        if (item->rule->requirement != AS11Requirement::Required)
            continue;
        ++judged;
        // Absent and empty are told apart in the finding: a missing item has no value to show, an
        // empty one shows a pair of quotes. An item that is present but undecodable passes here
        // and is reported by JudgeTypes.
        if (!item->present) {
            sink.Broken(ItemName(*item->rule), "", "a required item, missing");
            ++broken;
        } else if (IsEmptyText(*item)) {
            sink.Broken(ItemName(*item->rule), "\"\"", "a required item, present but empty");
            ++broken;
        }
    }
    if (broken == 0)
        sink.Pass("required items", std::to_string(judged), "every required item is present");
}

void JudgeUKDPPPresent(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    // A file with another shim, or with no shim name, is not judged, because only the UK DPP shims
    // call for this framework.
    if (!copy || !IsUKDPPShim(*copy))
        return;
    if (copy->hasUKDPP)
        sink.Pass("UK DPP framework", "present", "a UK DPP shim's file carries the UK DPP framework");
    else
        sink.Broken("UK DPP framework", "absent", "a UK DPP shim's file carries the UK DPP framework");
}

void JudgeConditional(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const TimelineClock clock = ClockOf(facts.timeline);
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        const AS11ItemRule& rule = *item->rule;
        if (rule.requirement != AS11Requirement::Conditional)
            continue;
        // The item depends on a flag elsewhere in the metadata. A null result is fine, as
        // IntegerOf takes it, and once `flag` holds a number `condition` cannot be null, so the
        // message below may dereference it.
        const ItemFacts* condition = FindItemByPath(*copy, rule.conditionProperty);
        const auto flag = IntegerOf(condition);
        if (!flag)
            continue;
        // The rule lists the flag values that call for the item. If the flag holds another value
        // the item is not expected, and nothing is said even when it is present.
        const bool expected =
            std::find(rule.conditionValues.begin(), rule.conditionValues.end(), *flag) != rule.conditionValues.end();
        if (!expected)
            continue;
        ++judged;
        if (!item->present) {
            sink.Broken(ItemName(rule), "",
                        "expected because " + ItemName(*condition->rule) + " is " + DisplayValue(*condition, clock));
            ++broken;
        }
    }
    // Items whose flag does not call for them are not counted, so a file in which no flag is set
    // passes with "0".
    if (broken == 0)
        sink.Pass("conditional items", std::to_string(judged), "every item its flag calls for is present");
}

void JudgeTypes(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        if (!item->present)
            continue;
        ++judged;
        // Present without a value means that decoding failed. The decoder's error takes the place
        // of the value in the finding, as there is nothing else to show.
        if (!item->value) {
            sink.Broken(ItemName(*item->rule), item->error,
                        "an item holds a value of its type: " +
                            std::string(XMP_PLUGIN::AS11ItemTypeName(item->rule->type)));
            ++broken;
        }
    }
    if (broken == 0)
        sink.Pass("item types", std::to_string(judged), "every item holds a value of its type");
}

void JudgeTexts(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        const std::u16string* text = item->value ? TextValue(*item->value) : nullptr;
        if (!text)
            continue;
        ++judged;
        const std::string shown = Utf16ToDisplayUtf8(*text);
        // The two checks below are independent, so one text can give two findings, one for a
        // broken surrogate pair and one for its length.
        if (const auto at = FindUnpairedSurrogate(*text)) {
            sink.Broken(ItemName(*item->rule), shown,
                        "a text is valid UTF-16; unit " + std::to_string(*at) + " is half of a surrogate pair");
            ++broken;
        }
        const std::uint32_t limit = item->rule->textLimit;
        // A limit of 0 means that the item has none. The size is counted in UTF-16 units, so a
        // character outside the basic plane, stored as a surrogate pair, takes up two.
        if (limit != 0 && text->size() > limit) {
            sink.Broken(ItemName(*item->rule), shown,
                        std::to_string(text->size()) + " characters; at most " + std::to_string(limit) + " allowed");
            ++broken;
        }
    }
    if (broken == 0)
        sink.Pass("texts", std::to_string(judged), "every text is valid and within its length limit");
}

void JudgeValues(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const TimelineClock clock = ClockOf(facts.timeline);
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        const AS11ItemRule& rule = *item->rule;
        const auto n = IntegerOf(item);
        // Items without a decoded number, and numbers that the rule does not restrict, are left
        // out of the count as well as the check.
        if (!n || (rule.namedValues.empty() && !rule.range))
            continue;
        ++judged;
        // An empty list of named values, or an absent range, restricts nothing and counts as met.
        // Where a rule has both, the number must satisfy both. The range includes its two ends.
        const bool named = rule.namedValues.empty() ||
                           std::any_of(rule.namedValues.begin(), rule.namedValues.end(),
                                       [&](const XMP_PLUGIN::AS11NamedValue& v) { return v.value == *n; });
        const bool inRange = !rule.range || (*n >= rule.range->min && *n <= rule.range->max);
        if (!named || !inRange) {
            sink.Broken(ItemName(rule), DisplayValue(*item, clock),
                        "allowed: " + XMP_PLUGIN::DescribeAllowedValues(rule));
            ++broken;
        }
    }
    if (broken == 0)
        sink.Pass("numbers and enumerations", std::to_string(judged), "every number is one the item allows");
}

void JudgeLanguages(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        const std::u16string* text = item->value ? TextValue(*item->value) : nullptr;
        // Applies to items whose rule asks for an ISO 639-2 code; other texts are skipped and not
        // counted.
        if (!text || item->rule->language != XMP_PLUGIN::AS11LanguageRule::ISO6392)
            continue;
        ++judged;
        const std::string code = Utf16ToDisplayUtf8(*text);
        if (!XMP_PLUGIN::IsISO6392Code(code)) {
            sink.Broken(ItemName(*item->rule), "\"" + code + "\"",
                        "an ISO 639-2 language code: three lower-case letters, \"zxx\" for no linguistic content");
            ++broken;
        }
    }
    if (broken == 0)
        sink.Pass("language codes", std::to_string(judged), "every language is an ISO 639-2 code");
}

// The Gregorian rule: 2024 and 2000 are leap years, 1900 and 2023 are not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsCalendarDate(const Types::Timestamp& t)
{
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it is used as an index into kDays below. A timestamp of all
    // zeros fails here too, because its year is 0.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1)
        return false;
    // February gets its extra day in leap years: 29 February 2024 passes with 28 + 1 days, 29
    // February 2023 does not.
    const int days = kDays[t.month - 1] + (t.month == 2 && IsLeapYear(t.year) ? 1 : 0);
    // The last field counts steps of 1/250 s, so 249 is the highest value within a second. Leap
    // seconds (second 60) are refused.
    return t.day <= days && t.hour < 24 && t.minute < 60 && t.second < 60 && t.quarterMilliseconds < 250;
}

void JudgeDates(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        // Selects by the type of the decoded value, not by the rule, so an item that failed to
        // decode is skipped here and left to JudgeTypes.
        const auto* t = item->value ? item->value->getIf<Types::Timestamp>() : nullptr;
        if (!t)
            continue;
        ++judged;
        if (!IsCalendarDate(*t)) {
            sink.Broken(ItemName(*item->rule), DisplayValue(*item->value), "a date of the calendar");
            ++broken;
        }
    }
    if (broken == 0)
        sink.Pass("dates", std::to_string(judged), "every date is a date of the calendar");
}

// ---- Shim --------------------------------------------------------------------------------

void JudgeShim(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const auto shim = ShimOf(*copy);
    if (!shim)
        return; // no shim name: the required-items rule says so
    if (!shim->ukdpp) {
        // Warns instead of using the rule's FAIL: a shim that is not known here may be perfectly
        // valid, but its own rules cannot be applied.
        sink.Report(Verdict::Warn, "Core ShimName", shim->name,
                    "not a UK DPP shim (\"UK DPP HD\", \"UK DPP SD\"): only the AS-11 core rules are applied");
        return;
    }
    // Comes before the version check, so a file that was never filled in gets this one finding and
    // no complaint about its version.
    if (shim->ukdpp->placeholder) {
        sink.Broken("Core ShimName", shim->name,
                    "a placeholder shim name: the programme metadata has not been filled in");
        return;
    }
    // A version that is absent and one that is not a version type are treated alike. After that
    // the match is exact: 1.0 and 1.2 both fail.
    const ItemFacts* version = FindItem(copy->core, "ShimVersion");
    const auto* v = version && version->value ? version->value->getIf<Types::VersionType>() : nullptr;
    if (!v) {
        sink.Broken("Core ShimVersion", "", "the UK DPP shims are version 1.1");
        return;
    }
    if (v->major != 1 || v->minor != 1) {
        sink.Broken("Core ShimVersion", FormatVersion(*v), "the UK DPP shims are version 1.1");
        return;
    }
    sink.Pass("Core ShimName", shim->name + " " + FormatVersion(*v), "a UK DPP shim, version 1.1");
}

// The essence as the shim's table states it: the frame size and rate.
struct FrameShape {
    // Each field stays empty when the file does not give it. An empty field never equals a
    // required size or rate, so missing facts fail the comparison instead of slipping through.
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height; // lines of the whole frame
    std::optional<Rational> rate;
};

FrameShape ShapeOf(const FileFacts& facts)
{
    FrameShape shape;
    if (const auto& p = facts.essence.picture) {
        shape.width = FrameWidth(*p);
        shape.height = FrameHeight(*p);
        shape.rate = p->sampleRate;
    }
    // The picture's own rate wins. The timeline's edit rate stands in when there is no picture
    // descriptor or it has no rate.
    if (!shape.rate)
        shape.rate = facts.timeline.editRate;
    return shape;
}

// Unknown parts show as "?". A rate with denominator 1 is shown as a whole number, so 25/1 gives
// "1920x1080 at 25 Hz".
std::string Describe(const FrameShape& shape)
{
    const auto n = [](const std::optional<std::uint32_t>& v) { return v ? std::to_string(*v) : std::string("?"); };
    std::string rate = "?";
    if (shape.rate)
        rate = shape.rate->denominator == 1 ? std::to_string(shape.rate->numerator) : FormatRational(*shape.rate);
    return n(shape.width) + "x" + n(shape.height) + " at " + rate + " Hz";
}

// Multiplies instead of dividing, so 50/2 counts as 25 Hz, while 30000/1001 does not (30000
// against 25025). The 64-bit product cannot overflow, and the test on the denominator keeps out
// 0/0, which would otherwise satisfy the equation.
bool Is25Hz(const std::optional<Rational>& rate)
{
    return rate && rate->denominator > 0 && std::int64_t{rate->numerator} == std::int64_t{25} * rate->denominator;
}

void JudgeShimEssence(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    const auto shim = copy ? ShimOf(*copy) : std::nullopt;
    if (!shim || !shim->ukdpp)
        return;
    const FrameShape shape = ShapeOf(facts);
    // Any recognised shim whose plain name is not "UK DPP HD" is judged as SD, so a further UK DPP
    // shim would need a branch of its own.
    const bool hd = shim->ukdpp->plainName == "UK DPP HD";
    bool fits;
    std::string needs;
    if (hd) {
        fits = shape.width == 1920u && shape.height == 1080u && Is25Hz(shape.rate);
        needs = "UK DPP HD needs 1920x1080 at 25 Hz";
    } else {
        // 625-line pictures have 576 active lines; D-10 stores 608 with the VBI.
        const auto& p = facts.essence.picture;
        // With frame layout 1 the two fields are stored separately and the stored height is that
        // of one field: 304 x 2 = 608. The test on 576 alone would refuse such pictures.
        const bool stored608 =
            p && p->storedHeight && p->frameLayout && *p->frameLayout == 1 && *p->storedHeight * 2 == 608;
        fits = (shape.height == 576u || stored608) && Is25Hz(shape.rate);
        needs = "UK DPP SD needs 625 lines (576 active) at 25 Hz";
    }
    if (fits)
        sink.Pass("essence", Describe(shape), needs);
    else
        sink.Broken("essence", Describe(shape), needs);
}

// ---- Segmentation --------------------------------------------------------------------------

void JudgeSegmentationPresent(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const SegmentationFacts& s = copy->segmentation;
    // A segmentation that cannot be read is reported before its track is looked for, as
    // `trackFound` says little in that case. The other part rules return silently when there are
    // no parts and rely on this rule to say so.
    if (!s.error.empty()) {
        sink.Broken("AS_11_Segmentation", "", "the segmentation cannot be read: " + s.error);
        return;
    }
    if (!s.trackFound) {
        sink.Broken("AS_11_Segmentation", "absent", "the material package has an \"AS_11_Segmentation\" track");
        return;
    }
    const std::size_t parts = PartsOf(s).size();
    if (parts == 0)
        sink.Broken("AS_11_Segmentation", "no parts", "the segmentation holds at least one part");
    else
        sink.Pass("AS_11_Segmentation", std::to_string(parts) + (parts == 1 ? " part" : " parts"),
                  "the programme's parts are on an \"AS_11_Segmentation\" track");
}

void JudgePartNumbers(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const std::vector<Part> parts = PartsOf(copy->segmentation);
    if (parts.empty())
        return;
    bool broken = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SegmentFacts& seg = *parts[i].facts;
        // The tests form one chain, so a part gets at most one finding. The framework comes first
        // because without it there is no PartNumber to speak of.
        if (!seg.hasSegmentationFramework) {
            sink.Broken(PartName(i), "", "every part carries an AS-11 segmentation framework");
            broken = true;
        } else if (!seg.partNumber) {
            sink.Broken(PartName(i), "", "every part has a PartNumber");
            // The number must match the place on the timeline. For two parts numbered 1 and 3, the
            // second is reported with "PartNumber 3", as 2 was expected.
            broken = true;
        } else if (*seg.partNumber != i + 1) {
            sink.Broken(PartName(i), "PartNumber " + std::to_string(*seg.partNumber),
                        "parts are numbered 1 to " + std::to_string(parts.size()) + " in timeline order");
            broken = true;
        }
    }
    if (!broken)
        sink.Pass("parts", "1-" + std::to_string(parts.size()), "numbered 1 to N in timeline order");
}

void JudgePartTotal(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const std::vector<Part> parts = PartsOf(copy->segmentation);
    if (parts.empty())
        return;
    bool broken = false;
    std::optional<std::uint16_t> total;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SegmentFacts& seg = *parts[i].facts;
        if (!seg.hasSegmentationFramework)
            continue; // the part-number rule reports it
        if (!seg.partTotal) {
            sink.Broken(PartName(i), "", "every part has a PartTotal");
            broken = true;
        } else if (!total) {
            // The first PartTotal found becomes the reference that later parts are compared with,
            // so a mismatch is reported on the later part.
            total = seg.partTotal;
        } else if (*seg.partTotal != *total) {
            sink.Broken(PartName(i), "PartTotal " + std::to_string(*seg.partTotal),
                        "PartTotal is the same in every part; part 1 says " + std::to_string(*total));
            broken = true;
        }
    }
    // Equal totals can still be wrong together: two parts that both say 3 agree with each other
    // and fail here.
    if (total && *total != parts.size()) {
        sink.Broken("PartTotal", std::to_string(*total),
                    "PartTotal is the number of parts: " + std::to_string(parts.size()));
        broken = true;
    }
    if (copy->hasUKDPP) {
        const ItemFacts* declared = FindItem(copy->ukdpp, "TotalNumberOfParts");
        const auto n = IntegerOf(declared);
        // Compares with PartTotal first and with the counted parts otherwise, giving one finding
        // at most. If UK DPP says 3 while PartTotal and the count are 4, only the first branch
        // reports. The second still works when no part has a PartTotal.
        if (n && total && *n != *total) {
            sink.Broken("UKDPP TotalNumberOfParts", std::to_string(*n),
                        "equal to the parts' PartTotal " + std::to_string(*total));
            broken = true;
        } else if (n && *n != static_cast<std::int64_t>(parts.size())) {
            sink.Broken("UKDPP TotalNumberOfParts", std::to_string(*n),
                        "equal to the number of parts: " + std::to_string(parts.size()));
            broken = true;
        }
    }
    if (!broken)
        sink.Pass("PartTotal", std::to_string(parts.size()),
                  copy->hasUKDPP ? "the same in every part and equal to the UK DPP TotalNumberOfParts"
                                 : "the same in every part and equal to the number of parts");
}

void JudgeProgrammeDuration(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = UKDPPCopy(facts);
    if (!copy)
        return;
    const std::vector<Part> parts = PartsOf(copy->segmentation);
    const auto declared = IntegerOf(FindItem(copy->ukdpp, "TotalProgrammeDuration"));
    if (!declared || parts.empty())
        return;
    std::int64_t sum = 0;
    for (const Part& part : parts) {
        // The builtin adds into `sum` and returns true on overflow. Both a part without a duration
        // and a sum beyond 64 bits leave no total to compare, so the rule fails and stops. Parts
        // of 15000 and 22500 frames add up to 37500, which is 25 minutes at 25 frames a second.
        if (!part.facts->duration || __builtin_add_overflow(sum, *part.facts->duration, &sum)) {
            sink.Broken("UKDPP TotalProgrammeDuration", Frames(*declared),
                        "the sum of the parts' durations, which cannot be counted: a part has no duration");
            return;
        }
    }
    const TimelineClock clock = ClockOf(facts.timeline);
    const std::string value = Frames(*declared);
    if (sum == *declared)
        sink.Pass("UKDPP TotalProgrammeDuration", value, "the sum of the parts' durations");
    else
        sink.Broken("UKDPP TotalProgrammeDuration", value,
                    "the sum of the parts' durations, which is " + Frames(sum) + " (" +
                        FormatTimecode(sum, clock.base) + ")");
}

void JudgePartsInProgramme(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const SegmentationFacts& s = copy->segmentation;
    const std::vector<Part> parts = PartsOf(s);
    if (parts.empty())
        return;
    const auto length = facts.timeline.duration;
    const TimelineClock clock = ClockOf(facts.timeline);
    bool broken = false;
    // Goes through every component, not just the parts, since a damaged or negative component
    // between two parts is an error as well. Findings here use the component's number, which can
    // differ from the part's.
    for (std::size_t c = 0; c < s.components.size(); ++c) {
        const SegmentFacts& comp = s.components[c];
        if (!comp.error.empty()) {
            sink.Broken("segmentation component " + std::to_string(c + 1), "", comp.error);
            broken = true;
        } else if (comp.duration && *comp.duration < 0) {
            sink.Broken("segmentation component " + std::to_string(c + 1), Frames(*comp.duration),
                        "no component of the segmentation has a negative duration");
            broken = true;
        }
    }
    std::optional<std::int64_t> previousEnd;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SegmentFacts& seg = *parts[i].facts;
        // Without a duration there is no end to compare, so the part is passed over and the end of
        // the one before it is kept.
        if (!seg.duration)
            continue;
        std::int64_t end = 0;
        // An end too large for 64 bits is taken as the largest value, so it still counts as past
        // the programme's end instead of wrapping round to a negative number.
        if (__builtin_add_overflow(seg.offset, *seg.duration, &end))
            end = INT64_MAX;
        const std::string span = FormatTimecode(seg.offset, clock.base) + " + " + Frames(*seg.duration);
        // `end` is the first frame after the part, so a part at 900 with 100 frames just fits a
        // programme of 1000. When the length is unknown, only a negative start can be caught.
        if (seg.offset < 0 || (length && end > *length)) {
            sink.Broken(PartName(i), span,
                        "every part lies inside the programme's " + (length ? Frames(*length) : std::string("timeline")));
            broken = true;
        }
        // A part may start exactly where the one before it ends. The number in the message is the
        // previous part's: with i = 1, part 2 is the one judged and part 1 the one that ends
        // later.
        if (previousEnd && seg.offset < *previousEnd) {
            sink.Broken(PartName(i), span, "parts do not overlap; part " + std::to_string(i) + " ends later");
            broken = true;
        }
        previousEnd = end;
    }
    if (!broken)
        sink.Pass("parts", std::to_string(parts.size()), "inside the programme, without overlaps");
}

// LineUpStart and IdentClockStart: inside the timeline, before the first part.
void JudgeTimelinePosition(const FileFacts& facts, FindingSink& sink, std::string_view itemName)
{
    const MetadataCopyFacts* copy = UKDPPCopy(facts);
    if (!copy)
        return;
    const ItemFacts* item = FindItem(copy->ukdpp, itemName);
    const auto position = IntegerOf(item);
    // Leaves when the item is absent or has no number. Past this point `item` cannot be null,
    // which the lines below depend on.
    if (!position)
        return;
    const TimelineClock clock = ClockOf(facts.timeline);
    const std::string value = DisplayValue(*item, clock);
    const std::string name = ItemName(*item->rule);
    const auto length = facts.timeline.duration;
    // Frames count from 0, so a timeline of 1000 frames allows 0 to 999 and a position equal to
    // the length is outside.
    if (*position < 0 || (length && *position >= *length)) {
        sink.Broken(name, value,
                    "inside the file's timeline: frames 0 to " + (length ? std::to_string(*length - 1) : std::string("?")));
        return;
    }
    const std::vector<Part> parts = PartsOf(copy->segmentation);
    // A position equal to the first part's start also fails, as it must come before. A file
    // without parts skips this test, and the segmentation rule reports the missing parts.
    if (!parts.empty() && *position >= parts.front().facts->offset) {
        const std::int64_t first = parts.front().facts->offset;
        // Shown as a timecode on the file's own clock when its start is known, so that it can be
        // compared with the value, and as a plain frame number otherwise.
        const std::string at = clock.start ? FormatTimecodeAt(*clock.start, first, clock.base) : "frame " + std::to_string(first);
        sink.Broken(name, value, "before the first part, which starts at " + at);
        return;
    }
    sink.Pass(name, value, "inside the timeline, before the first part");
}

// The rule table holds functions of two parameters, so these wrappers supply the name of the item.
void JudgeLineUp(const FileFacts& facts, FindingSink& sink) { JudgeTimelinePosition(facts, sink, "LineUpStart"); }
void JudgeIdentClock(const FileFacts& facts, FindingSink& sink)
{
    JudgeTimelinePosition(facts, sink, "IdentClockStart");
}

// ---- Copies and the picture ------------------------------------------------------------------

bool SameValue(const ItemFacts& a, const ItemFacts& b)
{
    if (a.present != b.present)
        return false;
    // Two items that are both undecoded count as equal if they failed with the same error. If one
    // decoded and the other did not, they differ.
    if (!a.value || !b.value)
        return a.value.has_value() == b.value.has_value() && a.error == b.error;
    return *a.value == *b.value;
}

bool SameParts(const SegmentationFacts& a, const SegmentationFacts& b)
{
    if (a.trackFound != b.trackFound || a.components.size() != b.components.size())
        return false;
    // Compares component by component, fillers included, so an added filler makes two copies
    // differ even when their parts are the same.
    for (std::size_t i = 0; i < a.components.size(); ++i) {
        const SegmentFacts &x = a.components[i], &y = b.components[i];
        if (x.segment != y.segment || x.offset != y.offset || x.duration != y.duration ||
            x.partNumber != y.partNumber || x.partTotal != y.partTotal)
            return false;
    }
    return true;
}

// `a` is the copy that the report shows and `b` the one compared with it. Each entry gives b's
// value first and a's in brackets.
std::vector<std::string> Differences(const MetadataCopyFacts& a, const MetadataCopyFacts& b)
{
    std::vector<std::string> diffs;
    if (a.hasCore != b.hasCore)
        diffs.push_back("the AS-11 core framework");
    if (a.hasUKDPP != b.hasUKDPP)
        diffs.push_back("the UK DPP framework");
    const auto shown = [](const ItemFacts& item) {
        return item.value ? DisplayValue(*item.value) : item.present ? std::string("(undecodable)") : "(absent)";
    };
    // Items are paired by index, which relies on both copies listing the items of a framework in
    // the same order. The name is taken from `a`; if the lists were ordered differently, unrelated
    // items would be compared.
    for (const auto& [x, y] : {std::pair{&a.core, &b.core}, std::pair{&a.ukdpp, &b.ukdpp}})
        for (std::size_t i = 0; i < x->size() && i < y->size(); ++i)
            if (!SameValue((*x)[i], (*y)[i]))
                diffs.push_back(ItemName(*(*x)[i].rule) + " " + shown((*y)[i]) + " (shown copy: " + shown((*x)[i]) + ")");
    if (!SameParts(a.segmentation, b.segmentation))
        diffs.push_back("the segmentation");
    return diffs;
}

void JudgeCopies(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* reference = AS11Copy(facts);
    if (!reference)
        return;
    bool differ = false;
    for (const MetadataCopyFacts& copy : facts.copies) {
        // The reference is one of the copies in this list, so it is recognised by its address and
        // not compared with itself.
        if (&copy == reference)
            continue;
        const PartitionFacts& p = facts.partitions[copy.partition];
        const std::string where = "copy in the " + PartitionName(p);
        // A copy that cannot be decoded breaks the rule whatever the status of its partition,
        // since nothing shows that it is equal.
        if (!copy.decoded) {
            sink.Broken(where, "", "every copy of the header metadata can be decoded: " + copy.error);
            differ = true;
            continue;
        }
        const std::vector<std::string> diffs = Differences(*reference, copy);
        if (diffs.empty())
            continue;
        differ = true;
        std::string list;
        // Names the first eight differences and counts the others: with 11, eight are listed,
        // followed by "; and 3 more".
        for (std::size_t i = 0; i < diffs.size() && i < 8; ++i)
            list += (i ? "; " : "") + diffs[i];
        if (diffs.size() > 8)
            list += "; and " + std::to_string(diffs.size() - 8) + " more";
        // An open partition's metadata may be provisional; a closed one's claims to be final.
        sink.Report(p.closed() ? Verdict::Fail : Verdict::Warn, where, list,
                    std::string("every copy of the AS-11 metadata is equal") +
                        (p.closed() ? "" : " (this partition is open: its copy may be provisional)"));
    }
    // The count includes the reference, so a file with a single copy passes with "1".
    if (!differ)
        sink.Pass("metadata copies", std::to_string(facts.copies.size()), "every copy of the AS-11 metadata is equal");
}

void JudgeAFDPresent(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy || !IsUKDPPShim(*copy))
        return;
    const auto& p = facts.essence.picture;
    if (!p) {
        sink.Broken("picture descriptor", "absent", "the file package describes its picture");
        return;
    }
    // Absent and present but undecodable are separate failures: the first means that the writer
    // left the property out, the second that its value is not the single byte expected.
    if (!p->activeFormat.present)
        sink.Broken("Picture ActiveFormatDescriptor", "absent", "the picture descriptor carries the AFD byte");
    else if (!p->activeFormat.value)
        sink.Broken("Picture ActiveFormatDescriptor", p->activeFormat.error, "the AFD is one byte");
    else
        sink.Pass("Picture ActiveFormatDescriptor", DisplayValue(*p->activeFormat.value), "present");
}

void JudgeAFDAspect(const FileFacts& facts, FindingSink& sink)
{
    const auto afd = ActiveFormatOf(facts);
    // Applies to any AS-11 file that has an AFD, whatever its shim; a missing AFD is left to
    // JudgeAFDPresent. The next line dereferences the picture, so ActiveFormatOf must give a
    // result only when there is one.
    if (!afd || !AS11Copy(facts))
        return;
    const auto& ratio = facts.essence.picture->aspectRatio;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02x", afd->byte);
    const std::string value = std::string("AFD ") + std::to_string(afd->code) + " (" + byte + ", " +
                              (afd->wideFrame ? "16:9" : "4:3") + " frame)";
    // A zero denominator has to be stopped here, because 0/0 would satisfy both comparisons below.
    if (!ratio || ratio->denominator == 0) {
        sink.Broken("Picture AspectRatio", "absent", "the picture descriptor gives the frame's aspect ratio");
        return;
    }
    // Cross-multiplied in 64 bits, so unreduced ratios match too: 1920/1080 gives 17280 on both
    // sides and counts as 16:9.
    const bool wide = std::int64_t{ratio->numerator} * 9 == std::int64_t{ratio->denominator} * 16;
    const bool narrow = std::int64_t{ratio->numerator} * 3 == std::int64_t{ratio->denominator} * 4;
    if (!wide && !narrow) {
        sink.Broken("Picture AspectRatio", FormatRational(*ratio), "a coded frame is 16:9 or 4:3");
        return;
    }
    const std::string message = "the AFD's frame flag agrees with the descriptor's aspect ratio " + FormatRational(*ratio);
    // Exactly one of `wide` and `narrow` is true by now, so comparing `wide` alone also covers
    // 4:3: a 4:3 descriptor passes when the flag is not set.
    if (wide == afd->wideFrame)
        sink.Pass("Picture ActiveFormatDescriptor", value, message);
    else
        sink.Broken("Picture ActiveFormatDescriptor", value, message);
}

// The row order is the order of the findings in a report. Each row gives the id, the verdict that
// Broken reports, a description and the function to run. A new rule needs its function above and a
// row here; the array takes its size from the rows.
constexpr std::array kRules{
    CheckRule{"mxf", Verdict::Fail, "the file is MXF and its partitions link back to the header", JudgeMXF},
    CheckRule{"journal", Verdict::Fail, "no interrupted update left its undo journal beside the file", JudgeJournal},
    CheckRule{"as11", Verdict::Fail, "the file carries the AS-11 core framework", JudgeAS11Present},
    CheckRule{"final-metadata", Verdict::Fail, "a closed, complete partition carries decodable header metadata",
              JudgeFinalMetadata},
    CheckRule{"shim", Verdict::Fail, "the shim is UK DPP HD or SD, version 1.1, not a placeholder (other shims: WARN)",
              JudgeShim},
    CheckRule{"ukdpp", Verdict::Fail, "a UK DPP shim's file carries the UK DPP framework", JudgeUKDPPPresent},
    CheckRule{"required", Verdict::Fail, "required items are present and not empty", JudgeRequired},
    CheckRule{"conditional", Verdict::Fail,
              "items are present when their flag calls for them (captions, 3D, audio description, signing)",
              JudgeConditional},
    CheckRule{"type", Verdict::Fail, "every item holds a value of its type", JudgeTypes},
    CheckRule{"text", Verdict::Fail, "texts are valid UTF-16 and within their length limits", JudgeTexts},
    CheckRule{"value", Verdict::Fail, "numbers lie in their range and enumerations hold a defined value", JudgeValues},
    CheckRule{"language", Verdict::Fail, "languages are ISO 639-2 codes", JudgeLanguages},
    CheckRule{"date", Verdict::Fail, "dates are dates of the calendar", JudgeDates},
    CheckRule{"segmentation", Verdict::Fail, "the material package has an AS_11_Segmentation track with parts",
              JudgeSegmentationPresent},
    CheckRule{"part-number", Verdict::Fail, "parts are numbered 1 to N in timeline order", JudgePartNumbers},
    CheckRule{"part-total", Verdict::Fail, "PartTotal is the same in every part and equals TotalNumberOfParts",
              JudgePartTotal},
    CheckRule{"programme-duration", Verdict::Fail, "TotalProgrammeDuration is the sum of the parts' durations",
              JudgeProgrammeDuration},
    CheckRule{"part-span", Verdict::Fail, "every part lies inside the programme, without overlaps",
              JudgePartsInProgramme},
    CheckRule{"line-up", Verdict::Fail, "LineUpStart lies inside the timeline, before the first part", JudgeLineUp},
    CheckRule{"ident-clock", Verdict::Fail, "IdentClockStart lies inside the timeline, before the first part",
              JudgeIdentClock},
    CheckRule{"shim-essence", Verdict::Fail, "UK DPP HD is 1920x1080 at 25 Hz, UK DPP SD 625 lines at 25 Hz",
              JudgeShimEssence},
    CheckRule{"partition-status", Verdict::Warn,
              "header and footer partitions are closed and complete (a missing footer: FAIL)", JudgePartitionStatus},
    CheckRule{"rip", Verdict::Fail, "a random index pack lists every partition", JudgeRIP},
    CheckRule{"copies", Verdict::Fail,
              "every copy of the AS-11 metadata is equal (a copy in an open partition: WARN)", JudgeCopies},
    CheckRule{"afd", Verdict::Fail, "the picture descriptor of a UK DPP file carries the AFD byte", JudgeAFDPresent},
    CheckRule{"afd-aspect", Verdict::Fail, "the AFD's 16:9 frame flag agrees with the descriptor's aspect ratio",
              JudgeAFDAspect},
};

} // namespace

std::string_view VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass: return "PASS";
    case Verdict::Warn: return "WARN";
    case Verdict::Fail: return "FAIL";
    }
    return "?";
}

// Always a PASS, whatever the rule's severity.
void FindingSink::Pass(std::string item, std::string value, std::string message)
{
    Report(Verdict::Pass, std::move(item), std::move(value), std::move(message));
}

// The verdict comes from the rule's row, so the same call gives a WARN under "partition-status"
// and a FAIL under "rip". Changing a rule's severity needs no change in its function.
void FindingSink::Broken(std::string item, std::string value, std::string message)
{
    Report(rule_.severity, std::move(item), std::move(value), std::move(message));
}

// Pass and Broken both end here. Rules call it directly when one case needs a verdict other than
// the rule's own, such as a missing footer or an unknown shim.
void FindingSink::Report(Verdict verdict, std::string item, std::string value, std::string message)
{
    out_.push_back({rule_.id, verdict, std::move(item), std::move(value), std::move(message)});
}

// The span points at a constant table with static lifetime, so it stays valid for the whole run.
std::span<const CheckRule> CheckRules() { return kRules; }

// Every rule runs, even after a fatal error, so each must cope with facts that are largely empty.
// The sink refers to the local list and lives for one rule, which keeps a rule's findings together
// and in table order.
std::vector<Finding> JudgeFile(const FileFacts& facts)
{
    std::vector<Finding> findings;
    for (const CheckRule& rule : kRules) {
        FindingSink sink(rule, findings);
        rule.judge(facts, sink);
    }
    return findings;
}

} // namespace mxfxmp::check
