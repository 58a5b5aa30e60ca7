/*
 * Judges one file from facts gathered beforehand. kRules pairs each judge with its source, verdict
 * and wording, and FileRules hands that table to the caller. A judge reads the const FileFacts,
 * picks the metadata copy it needs and returns without a finding when its subject does not apply,
 * for instance when there is no UK DPP framework. Otherwise it sends its findings to the
 * FindingSink, in many cases a Pass only after a loop that met no fault. The judges share nothing
 * but the facts and the sink, so a case that one of them skips may be the finding of another.
 */
#include "check/CheckRules.hpp"

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "check/RuleSupport.hpp"
#include "check/Timecode.hpp"
#include "check/TimelineView.hpp"
#include "check/Utf16Text.hpp"
#include "mapping/AS11ItemCheck.hpp"
#include "mapping/AS11ItemRules.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace mxfxmp::check {

namespace {

namespace Types = MXF::SDK::Types;
using XMP_PLUGIN::AS11Framework;
using XMP_PLUGIN::AS11ItemFaultKind;
using XMP_PLUGIN::AS11ItemRule;
using XMP_PLUGIN::AS11Requirement;

// Sources of the rules no shim block states as such.
constexpr std::string_view kCoreAndUKDPPRegisters = "rules01:500F, rules01:510F";
constexpr std::string_view kReferenceLimits = "AS-11 item limits of the reference writer";
constexpr std::string_view kSegmentationRegister = "rules01:505F";
constexpr std::string_view kProgrammeLayout = "UK DPP programme layout (DPP delivery documents, not the shim specifications)";

// ---- Structure of the file ---------------------------------------------------------------

void JudgeMXF(const FileFacts& facts, FindingSink& sink)
{
    // A fatal error is reported here, while several judges below test facts.fatal and stay silent,
    // so the report names the cause and not its consequences.
    if (!facts.fatal.empty()) {
        sink.Broken("file", "", facts.fatal);
        return;
    }
    if (!facts.partitionWalkError.empty()) {
        sink.Broken("partitions", std::to_string(facts.partitions.size()) + " found",
                    "the partitions must link back to the header partition: " + facts.partitionWalkError);
        return;
    }
    sink.Pass("partitions", std::to_string(facts.partitions.size()), "every partition links back to the header");
}

// A journal that can undo the update is a fault as well, since the file may stay half updated
// until the rollback runs. facts.fatal is not tested, so a leftover journal is reported even for a
// file that is otherwise unusable.
void JudgeJournal(const FileFacts& facts, FindingSink& sink)
{
    const JournalFacts& j = facts.journal;
    if (!j.present) {
        sink.Pass("undo journal", "none", "no update of the file was interrupted");
        return;
    }
    const std::string value = j.name + ", " + std::to_string(j.size) + " bytes";
    if (!j.problem.empty()) {
        sink.Broken("undo journal", value,
                    "an update of the file was interrupted and its journal cannot undo it (" + j.problem +
                        "): the file may hold half of that update");
        return;
    }
    sink.Broken("undo journal", value,
                "an update of the file was interrupted: the file may hold half of it until mxfxmp read or set "
                "rolls it back from the journal" +
                    (j.ranges ? " (" + std::to_string(*j.ranges) + (*j.ranges == 1 ? " byte range)" : " byte ranges)")
                              : std::string()));
}

// Without a copy to look in, nothing can be said about AS-11 metadata, so the judge makes no
// finding instead of calling it absent.
void JudgeAS11Present(const FileFacts& facts, FindingSink& sink)
{
    if (!facts.fatal.empty() || !ValuesCopy(facts))
        return;
    if (AS11Copy(facts)) {
        sink.Pass("AS-11 descriptive metadata", "present");
        return;
    }
    sink.Broken("AS-11 descriptive metadata", "absent",
                "the file carries no AS-11 framework and no AS-11 specification label: it is not an AS-11 file");
}

// The tests go from no header metadata at all, through none that can be decoded and a copy with an
// error, to a copy outside a closed, complete partition. The first that applies gives the single
// finding, so a pass means that none of them did.
void JudgeFinalMetadata(const FileFacts& facts, FindingSink& sink)
{
    if (!facts.fatal.empty())
        return;
    if (facts.copies.empty()) {
        sink.Broken("header metadata", "absent", "the file carries no header metadata");
        return;
    }
    const MetadataCopyFacts* copy = facts.values();
    if (!copy) {
        const MetadataCopyFacts& last = facts.copies.back();
        sink.Broken("header metadata", PartitionName(facts.partitions[last.partition]),
                    "the header metadata cannot be decoded: " + last.error);
        return;
    }
    const std::string where = PartitionName(facts.partitions[copy->partition]);
    if (!copy->error.empty())
        sink.Broken("header metadata", where, copy->error);
    else if (facts.valuesCopyIsFinal)
        sink.Pass("header metadata", where, "the final header metadata is in a closed, complete partition");
    else
        sink.Broken("header metadata", where,
                    "no closed, complete partition carries header metadata: its values may not be final");
}

// Joins the profiles as a sentence would: three matches read "A (ShimName), B (labels) and C
// (ShimName and labels)". The brackets show which claim led to each match, so a reader can see
// which statements of the file disagree.
std::string ProfileList(const FileFacts& facts, const std::vector<XMP_PLUGIN::ShimMatch>& matches)
{
    (void)facts;
    std::string list;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const auto& m = matches[i];
        list += (i == 0 ? "" : i + 1 == matches.size() ? " and " : ", ") + std::string(m.profile->name) + " (" +
                (m.byShimName && m.byLabels ? "ShimName and labels" : m.byShimName ? "ShimName" : "labels") + ")";
    }
    return list;
}

std::string ClaimsText(const XMP_PLUGIN::ShimClaims& claims)
{
    std::string text;
    if (claims.shimName)
        text = "ShimName \"" + OneLine(*claims.shimName) + "\"";
    if (!claims.specificationLabels.empty()) {
        text += text.empty() ? "" : ", ";
        text += Counted(claims.specificationLabels.size(), "specification label", "specification labels");
        for (const auto& label : claims.specificationLabels)
            text += " " + label.toString();
    }
    return text.empty() ? std::string("neither a ShimName nor specification labels") : text;
}

// The order of the tests matters: the empty case must return before matches.front() is read, and
// the disagreement must return before the pass, which names a single profile.
void JudgeIdentification(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const XMP_PLUGIN::ShimIdentification id = XMP_PLUGIN::IdentifyShimProfiles(copy->claims);
    // The table gives this rule Fail, so the unmatched case passes an explicit Warn: an unknown
    // shim narrows the rules the file is judged by and is not itself counted as a failure.
    if (id.matches.empty()) {
        sink.Report(Verdict::Warn, "shim", ClaimsText(copy->claims),
                    "no published shim matches what the file says: judged by the rules every shim shares");
        return;
    }
    if (id.Disagrees()) {
        sink.Broken("shim", ProfileList(facts, id.matches),
                    "a file names one shim; it is judged against each of these");
        return;
    }
    const auto& m = id.matches.front();
    sink.Pass("shim", std::string(m.profile->name),
              m.byShimName ? "named by its ShimName" : "named by its specification labels");
}

// Only the last partition of the list is examined, so a footer counts only in that place. The
// rule's verdict in kRules is Warn; a missing footer is graver than an unfinished one and
// overrides it with an explicit Fail.
void JudgeFooter(const FileFacts& facts, FindingSink& sink)
{
    if (!facts.fatal.empty() || facts.partitions.empty())
        return;
    const PartitionFacts& last = facts.partitions.back();
    if (!last.isFooter()) {
        sink.Report(Verdict::Fail, "footer partition", "absent", "the file has no footer partition: it was not finished");
        return;
    }
    if (last.closed() && last.complete())
        sink.Pass("footer partition", PartitionStatusName(last), "closed and complete");
    else
        sink.Broken("footer partition", PartitionStatusName(last), "a delivery's footer partition is closed and complete");
}

// Compares the random index pack with the partitions in both directions. The first loop finds
// partitions without an entry or with the wrong BodySID, the second finds entries that point at no
// partition; a pack with one entry too many would get through the first loop alone. A file without
// a pack gives no finding here.
void JudgeRIPEntries(const FileFacts& facts, FindingSink& sink)
{
    if (!facts.fatal.empty() || !facts.rip.present)
        return;
    bool broken = false;
    for (const PartitionFacts& p : facts.partitions) {
        // Entries count from the header partition and not from the first byte of the file, so the
        // run-in is taken off. With a run-in of 100 bytes, the partition at file offset 5100 is
        // looked up as 5000.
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

bool IsEmptyText(const ItemFacts& item)
{
    // Only a decoded text of length zero counts as empty. A value that is no text gives false, and
    // so does an item that could not be decoded, which JudgeTypes reports.
    const std::u16string* text = item.value ? TextValue(*item.value) : nullptr;
    return text && text->empty();
}

// The list walked here holds absent items too, which is how a missing one can be found. Zero is a
// valid number, so emptiness is tested for texts only.
void JudgeRequired(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = CoreCopy(facts);
    if (!copy)
        return;
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        if (item->rule->requirement != AS11Requirement::Required)
            continue;
        ++judged;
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

// An item is expected when the flag named by conditionProperty holds one of conditionValues: with
// the values 1 and 2, a flag of 1 calls for the item and a flag of 0 does not. An item that is
// present without being called for is no fault here. judged counts only the expected items, so a
// pass showing 0 means that no flag asked for anything.
void JudgeConditional(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = CoreCopy(facts);
    if (!copy)
        return;
    const TimelineClock clock = ClockOf(facts.timeline);
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        const AS11ItemRule& rule = *item->rule;
        if (rule.requirement != AS11Requirement::Conditional)
            continue;
        const ItemFacts* condition = FindItemByPath(*copy, rule.conditionProperty);
        // Without an integer in the flag there is no telling whether the item is expected, so it
        // is passed over. This test also has to come before *condition is read for the message
        // below.
        const auto flag = IntegerOf(condition);
        if (!flag)
            continue;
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
    if (broken == 0)
        sink.Pass("conditional items", std::to_string(judged), "every item its flag calls for is present");
}

// A present item without a value is one that could not be decoded as its type, and item->error
// says why. Absent items are skipped, because JudgeRequired and JudgeConditional decide whether
// absence is a fault.
void JudgeTypes(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = CoreCopy(facts);
    if (!copy)
        return;
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        if (!item->present)
            continue;
        ++judged;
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

// The faults of one kind the item judge finds in the values the file holds.
void JudgeItemValues(const FileFacts& facts, FindingSink& sink, AS11ItemFaultKind kind, std::string_view passed,
                     std::string_view passMessage)
{
    const MetadataCopyFacts* copy = CoreCopy(facts);
    if (!copy)
        return;
    const TimelineClock clock = ClockOf(facts.timeline);
    std::size_t judged = 0, broken = 0;
    for (const ItemFacts* item : PresentFrameworkItems(*copy)) {
        if (!item->value)
            continue;
        const bool text = TextValue(*item->value) != nullptr;
        // Picks the values this kind applies to, so that judged counts only those. A text whose
        // rule has a language is counted under both Text and Language, a Timestamp under Date
        // alone, and whatever is neither text nor Timestamp under Value.
        const bool ofKind = kind == AS11ItemFaultKind::Text       ? text
                            : kind == AS11ItemFaultKind::Language ? text && item->rule->language != XMP_PLUGIN::AS11LanguageRule::None
                            : kind == AS11ItemFaultKind::Date     ? item->value->getIf<Types::Timestamp>() != nullptr
                                                                  : !text && !item->value->getIf<Types::Timestamp>();
        if (!ofKind)
            continue;
        ++judged;
        // The fault returned may be of another kind and is then dropped, because the judge of that
        // kind reports it. A Text fault in a language code thus appears under JudgeTexts and not a
        // second time under JudgeLanguages.
        const auto fault = XMP_PLUGIN::JudgeItemValue(*item->rule, *item->value, XMP_PLUGIN::AS11ItemUse::Check);
        if (fault && fault->kind == kind) {
            sink.Broken(ItemName(*item->rule), DisplayValue(*item, clock), fault->message);
            ++broken;
        }
    }
    if (broken == 0)
        sink.Pass(std::string(passed), std::to_string(judged), std::string(passMessage));
}

// This judge and the next three differ only in the fault kind they pass on and in the wording of
// their pass; the walk over the items is the same.
void JudgeTexts(const FileFacts& facts, FindingSink& sink)
{
    JudgeItemValues(facts, sink, AS11ItemFaultKind::Text, "texts", "every text is valid UTF-16 and within its limit");
}

// Takes what is left once texts and timestamps are set aside, so a value of a newly added type
// would be judged here unless JudgeItemValues sorts it elsewhere.
void JudgeValues(const FileFacts& facts, FindingSink& sink)
{
    JudgeItemValues(facts, sink, AS11ItemFaultKind::Value, "numbers and enumerations",
                    "every number is one the item allows");
}

void JudgeLanguages(const FileFacts& facts, FindingSink& sink)
{
    JudgeItemValues(facts, sink, AS11ItemFaultKind::Language, "language codes", "every language is an ISO 639-2 code");
}

void JudgeDates(const FileFacts& facts, FindingSink& sink)
{
    JudgeItemValues(facts, sink, AS11ItemFaultKind::Date, "dates", "every date is a date of the calendar");
}

// ---- Segmentation --------------------------------------------------------------------------

void JudgePartNumbers(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const std::vector<Part> parts = PartsOf(copy->segmentation);
    if (parts.empty())
        return;
    bool broken = false;
    // The tests form a chain, so a part gets at most one finding, and the later tests may read
    // partNumber because the earlier ones ruled out its absence. Each number is compared with that
    // of the part before and not with a running count: in 1, 2, 4, 5 only the 4 is reported. If
    // the part before has no number, the comparison is skipped and the range test still runs.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SegmentFacts& seg = *parts[i].facts;
        if (!seg.hasSegmentationFramework) {
            sink.Broken(PartName(i), "", "every part carries an AS-11 segmentation framework");
            broken = true;
        } else if (!seg.partNumber) {
            sink.Broken(PartName(i), "", "every part has a PartNumber");
            broken = true;
        } else if (i > 0 && parts[i - 1].facts->partNumber && *seg.partNumber != *parts[i - 1].facts->partNumber + 1) {
            sink.Broken(PartName(i), "PartNumber " + std::to_string(*seg.partNumber),
                        "parts are numbered one after another in timeline order; the part before is " +
                            std::to_string(*parts[i - 1].facts->partNumber));
            broken = true;
        } else if (*seg.partNumber == 0 || (seg.partTotal && *seg.partNumber > *seg.partTotal)) {
            // Reached by a number that is in sequence but out of range, such as 4 with a PartTotal
            // of 3. Without a PartTotal only 0 can be out of range; JudgePartTotal reports the
            // missing total.
            sink.Broken(PartName(i), "PartNumber " + std::to_string(*seg.partNumber),
                        "a part's number lies from 1 to its PartTotal" +
                            (seg.partTotal ? " (" + std::to_string(*seg.partTotal) + ")" : std::string()));
            broken = true;
        }
    }
    // A file may hold some parts of a programme whose other parts are in other files: its first
    // part need not be part 1.
    if (!broken) {
        // Nothing was broken, so every part has a number and the first can be read without a test.
        // As the numbers are consecutive, the last follows from the count: a first part 3 and four
        // parts give "3-6".
        const std::uint16_t first = *parts.front().facts->partNumber;
        sink.Pass("parts", std::to_string(first) + "-" + std::to_string(first + parts.size() - 1),
                  "numbered one after another in timeline order");
    }
}

// Checks PartTotal in three steps: against the other parts, against the number of parts in the
// file and, with a UK DPP framework, against TotalNumberOfParts. One broken flag runs through all
// of them, so the pass at the end speaks for every step.
void JudgePartTotal(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!copy)
        return;
    const std::vector<Part> parts = PartsOf(copy->segmentation);
    if (parts.empty())
        return;
    bool broken = false;
    // Stays empty until a part states a PartTotal and then keeps that first value as the reference
    // for the rest: in 3, 3, 4 the third part is reported.
    std::optional<std::uint16_t> total;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SegmentFacts& seg = *parts[i].facts;
        if (!seg.hasSegmentationFramework)
            continue; // the part-number rule reports it
        if (!seg.partTotal) {
            sink.Broken(PartName(i), "", "every part has a PartTotal");
            broken = true;
        } else if (!total) {
            total = seg.partTotal;
        } else if (*seg.partTotal != *total) {
            sink.Broken(PartName(i), "PartTotal " + std::to_string(*seg.partTotal),
                        "PartTotal is the same in every part; part 1 says " + std::to_string(*total));
            broken = true;
        }
    }
    // PartTotal counts the parts of the whole programme, which may have parts in other files.
    if (total && *total < parts.size()) {
        sink.Broken("PartTotal", std::to_string(*total),
                    "PartTotal counts every part of the programme: at least this file's " + std::to_string(parts.size()));
        broken = true;
    }
    // TotalNumberOfParts counts this file's parts, and UK DPP asks PartTotal to equal it: a UK DPP
    // delivery holds the whole programme.
    if (copy->hasUKDPP) {
        const ItemFacts* declared = FindItem(copy->ukdpp, "TotalNumberOfParts");
        const auto n = IntegerOf(declared);
        // Both equalities are needed. With three parts in the file, a TotalNumberOfParts of 4
        // against a PartTotal of 3 fails the first test; 5 against a PartTotal of 5 passes it and
        // fails the second, which compares 5 with the 3 parts. Without an integer in the item
        // neither test applies.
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
        sink.Pass("PartTotal", total ? std::to_string(*total) : std::string(),
                  copy->hasUKDPP ? "the same in every part and equal to the UK DPP TotalNumberOfParts, "
                                   "this file's parts"
                                 : "the same in every part, at least this file's parts");
}

// A stated programme duration against the parts': their sum when every part is in the file,
// at least it when the programme has parts elsewhere.
void JudgeStatedDuration(const FileFacts& facts, const SegmentationFacts& segmentation, const std::string& name,
                         const std::string& value, std::int64_t declared, FindingSink& sink)
{
    const std::vector<Part> parts = PartsOf(segmentation);
    if (parts.empty())
        return;
    // The durations come from the file and can be of any size, so the addition is checked: a
    // wrapped sum might match the declared duration by accident. A part without a duration ends
    // the judging, as an incomplete sum cannot be compared.
    std::int64_t sum = 0;
    for (const Part& part : parts) {
        if (!part.facts->duration || __builtin_add_overflow(sum, *part.facts->duration, &sum)) {
            sink.Broken(name, value, "the sum of the parts' durations, which cannot be counted: a part has no duration");
            return;
        }
    }
    const TimelineClock clock = ClockOf(facts.timeline);
    const std::string counted = Frames(sum) + " (" + FormatTimecode(sum, clock.base) + ")";
    // The first part's PartTotal stands for the whole programme; whether the parts agree on it is
    // left to JudgePartTotal. Without a PartTotal the file is taken to hold every part, so the
    // stricter comparison applies.
    const auto total = parts.front().facts->partTotal;
    const bool allHere = !total || *total <= parts.size();
    // Take two parts of 1000 and 1500 frames, a sum of 2500. With a PartTotal of 2 only a declared
    // 2500 passes. With a PartTotal of 4 the parts elsewhere account for the rest, so 6000 passes
    // too, while 2000 is reported because this file's parts alone are longer. The equal case must
    // come first, as the message of the second branch assumes a difference.
    if (sum == declared)
        sink.Pass(name, value, "the sum of the parts' durations");
    else if (allHere)
        sink.Broken(name, value, "the sum of the parts' durations, which is " + counted + ": every part of the programme is in the file");
    else if (declared > sum)
        sink.Pass(name, value,
                  "at least this file's " + Counted(parts.size(), "part", "parts") + " of " + std::to_string(*total) + ", " +
                      counted);
    else
        sink.Broken(name, value, "at least the sum of this file's parts, which is " + counted);
}

// UK DPP states the duration as a count of frames, so it goes to JudgeStatedDuration without
// conversion. A missing item, or one without an integer, gives no finding here.
void JudgeProgrammeDuration(const FileFacts& facts, FindingSink& sink)
{
    const MetadataCopyFacts* copy = UKDPPCopy(facts);
    if (!copy)
        return;
    const auto declared = IntegerOf(FindItem(copy->ukdpp, "TotalProgrammeDuration"));
    if (declared)
        JudgeStatedDuration(facts, copy->segmentation, "UKDPP TotalProgrammeDuration", Frames(*declared), *declared, sink);
}

// The X shims' Programmes_DM document states the duration as a timecode text, counted as the
// material's timecode counts (drop frame included).
void JudgeDocumentDuration(const FileFacts& facts, FindingSink& sink)
{
    // With a UK DPP framework the duration is JudgeProgrammeDuration's subject, so the document is
    // consulted only when there is none.
    if (UKDPPCopy(facts))
        return;
    const auto stated = StatedProgrammeDurationOf(facts);
    const MetadataCopyFacts* copy = AS11Copy(facts);
    if (!stated || !stated->timecode || !copy || PartsOf(copy->segmentation).empty())
        return;
    // A timecode text can be turned into a number of frames only if the timecode advances with the
    // picture. NotJudged records that a duration was stated but not compared, which silence would
    // hide.
    if (!TimecodeCountsPictureFrames(facts)) {
        sink.Report(Verdict::NotJudged, stated->name, *stated->timecode,
                    "the material's timecode does not count the picture's frames, so the text names no frame count");
        return;
    }
    const TimelineClock clock = ClockOf(facts.timeline);
    // At 25 frames a second, a text of 00:01:00:00 stands for 1500 frames, the unit in which the
    // parts' durations are added up.
    const auto frames = ParseTimecode(*stated->timecode, clock.base, TimecodeForm::Duration);
    if (!frames)
        return; // not a duration: document-valid holds it against the schema's pattern
    JudgeStatedDuration(facts, copy->segmentation, stated->name, *stated->timecode + " (" + Frames(*frames) + ")", *frames,
                        sink);
}

// Looks first at the components for errors and negative durations, then at the span of each part.
// Only overlaps and spans outside the programme are faults; a gap between two parts is allowed.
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
    // The loop runs over the components and not over the parts, so an error in a component that
    // PartsOf leaves out is found as well.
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
        // Without a duration there is no end to compute. previousEnd keeps its value, so the next
        // part is compared with the last end that is known.
        if (!seg.duration)
            continue;
        std::int64_t end = 0;
        // An end that does not fit in 64 bits is held at the largest value, so it still counts as
        // past the end of any shorter timeline. A wrapped, negative end would look as if it lay
        // inside.
        if (__builtin_add_overflow(seg.offset, *seg.duration, &end))
            end = INT64_MAX;
        const std::string span = FormatTimecode(seg.offset, clock.base) + " + " + Frames(*seg.duration);
        // A part may end exactly where the programme does: with a length of 1000, offset 900 and
        // duration 100 pass, and a duration of 101 is reported. If the length is unknown, only a
        // negative offset can be judged.
        if (seg.offset < 0 || (length && end > *length)) {
            sink.Broken(PartName(i), span,
                        "every part lies inside the programme's " + (length ? Frames(*length) : std::string("timeline")));
            sink.Place({seg.offset < 0 ? TimelinePlace::Kind::Part : TimelinePlace::Kind::PastEnd, i, 0});
            broken = true;
        }
        // A part that starts on the frame where the previous one ends does not overlap it, as the
        // end is the first frame after the part: 0 + 500 may be followed by a start of 500, but
        // not by 499.
        if (previousEnd && seg.offset < *previousEnd) {
            sink.Broken(PartName(i), span, "parts do not overlap; part " + std::to_string(i) + " ends later");
            // The place counts parts from 0 and the message from 1. For i = 1 the message names
            // part 1 as the one that ends later, and the place holds the pair 0 and 1.
            sink.Place({TimelinePlace::Kind::Overlap, i - 1, i});
            broken = true;
        }
        previousEnd = end;
    }
    if (!broken)
        sink.Pass("parts", std::to_string(parts.size()), "inside the programme, without overlaps");
}

// LineUpStart and IdentClockStart: inside the timeline, before the first part.

// LineUpStart and IdentClockStart: positions inside the file's timeline.
void JudgeTimelinePosition(const FileFacts& facts, FindingSink& sink, std::string_view itemName,
                           TimelinePlace::Kind place)
{
    const MetadataCopyFacts* copy = UKDPPCopy(facts);
    if (!copy)
        return;
    const ItemFacts* item = FindItem(copy->ukdpp, itemName);
    const auto position = IntegerOf(item);
    if (!position)
        return;
    const TimelineClock clock = ClockOf(facts.timeline);
    const std::string value = DisplayValue(*item, clock);
    const std::string name = ItemName(*item->rule);
    const auto length = facts.timeline.duration;
    // A position names a frame, so unlike the end of a part it may not equal the length: of 1000
    // frames, 999 is the last valid one and 1000 is reported. If the length is unknown, only a
    // negative position is a fault.
    if (*position < 0 || (length && *position >= *length)) {
        sink.Broken(name, value,
                    "a position inside the file's timeline: frames 0 to " +
                        (length ? std::to_string(*length - 1) : std::string("?")));
    } else {
        sink.Pass(name, value, "inside the timeline");
    }
    // Runs after a pass as well as after a fault, so the mark gets its place either way.
    sink.Place({place, 0, 0});
}

// Tests the bounds of the timeline only, as JudgeIdentClock does; whether the marks come in the
// right order is judged by JudgeProgrammeLayout.
void JudgeLineUp(const FileFacts& facts, FindingSink& sink)
{
    JudgeTimelinePosition(facts, sink, "LineUpStart", TimelinePlace::Kind::LineUp);
}

void JudgeIdentClock(const FileFacts& facts, FindingSink& sink)
{
    JudgeTimelinePosition(facts, sink, "IdentClockStart", TimelinePlace::Kind::IdentClock);
}

// A line-up or an ident clock, where the file puts it.
struct LayoutMark {
    std::string name;  // the item or element
    std::string shown; // its value as the report shows it
    std::int64_t at = 0; // frames from the material's start
    TimelinePlace::Kind kind = TimelinePlace::Kind::LineUp;
};

// The marks the file states, placed: the UK DPP framework's positions, or a Programmes_DM
// document's timecodes counted against the material's start timecode when that timecode counts
// the picture's frames.
std::vector<LayoutMark> LayoutMarks(const FileFacts& facts, const TimelineClock& tc)
{
    std::vector<LayoutMark> marks;
    // Only timecode texts depend on this. A position from the framework is a number of frames
    // already and needs no start timecode.
    const bool timecodes = tc.start && TimecodeCountsPictureFrames(facts);
    for (const LayoutMarkView& m : LayoutMarksOf(facts)) {
        const TimelinePlace::Kind kind = m.lineUp ? TimelinePlace::Kind::LineUp : TimelinePlace::Kind::IdentClock;
        if (m.item && m.position) {
            marks.push_back({m.name, DisplayValue(*m.item, tc), *m.position, kind});
        } else if (m.timecode && timecodes) {
            // The result is the distance from the material's start: at 25 frames a second, with a
            // start of 09:58:00:00, the text 09:58:30:00 is frame 750. A text that yields no frame
            // adds no mark, and the layout is judged from those that remain.
            if (const auto at = FrameOfTimecode(*m.timecode, *tc.start, tc.base))
                marks.push_back({m.name, *m.timecode + " (frame " + std::to_string(*at) + ")", *at, kind});
        }
    }
    return marks;
}

// Line-up, then ident clock, then the first part: how UK DPP programmes are laid out.
void JudgeProgrammeLayout(const FileFacts& facts, FindingSink& sink)
{
    const TimelineClock tc = ClockOf(facts.timeline);
    const std::vector<LayoutMark> marks = LayoutMarks(facts, tc);
    // The marks may come from a document, but the parts come from a metadata copy: the UK DPP one
    // if there is one, otherwise the one values() returns.
    const MetadataCopyFacts* copy = UKDPPCopy(facts);
    if (!copy)
        copy = facts.values();
    if (!copy || marks.empty())
        return;
    const LayoutMark* lineUp = nullptr;
    const LayoutMark* clock = nullptr;
    // The pointers lead into marks, which must not change from here on. If there are several marks
    // of one kind, the last is the one used to compare line-up with ident clock, while the loop
    // further down tests every mark against the first part.
    for (const LayoutMark& m : marks)
        (m.kind == TimelinePlace::Kind::LineUp ? lineUp : clock) = &m;
    const std::vector<Part> parts = PartsOf(copy->segmentation);
    const auto at = [&](std::int64_t frame) {
        return tc.start ? FormatTimecodeAt(*tc.start, frame, tc.base) : "frame " + std::to_string(frame);
    };
    bool broken = false;
    // An equal start is a fault too, since the ident clock has to come after the line-up. With
    // only one of the marks this test is skipped, but that mark is still held against the first
    // part.
    if (lineUp && clock && lineUp->at >= clock->at) {
        sink.Broken(lineUp->name, lineUp->shown, "the line-up comes before the ident clock, which starts at " + at(clock->at));
        sink.Place({TimelinePlace::Kind::LineUp, 0, 0});
        broken = true;
    }
    if (!parts.empty()) {
        const std::int64_t first = parts.front().facts->offset;
        for (const LayoutMark& m : marks) {
            if (m.at >= first) {
                sink.Broken(m.name, m.shown, "before the first part, which starts at " + at(first));
                sink.Place({m.kind, 0, 0});
                broken = true;
            }
        }
    }
    // The pass states an order, so it needs both marks. With a single mark that lies before the
    // first part, no finding is made at all.
    if (!broken && lineUp && clock)
        sink.Pass("line-up, ident clock, first part", at(lineUp->at) + ", " + at(clock->at) +
                      (parts.empty() ? std::string() : ", " + at(parts.front().facts->offset)),
                  "in this order");
}

// ---- Copies and the picture ------------------------------------------------------------------

bool SameValue(const ItemFacts& a, const ItemFacts& b)
{
    // Presence must agree before values are looked at. If a value is missing on either side, the
    // items match only when it is missing on both and the error texts are equal, so an item that
    // decodes in one copy and not in the other is a difference.
    if (a.present != b.present)
        return false;
    if (!a.value || !b.value)
        return a.value.has_value() == b.value.has_value() && a.error == b.error;
    return *a.value == *b.value;
}

// Components are compared position by position, so the same parts in another order count as
// different. The sizes must be compared first, as the loop uses one index for both lists.
bool SameParts(const SegmentationFacts& a, const SegmentationFacts& b)
{
    if (a.trackFound != b.trackFound || a.components.size() != b.components.size())
        return false;
    for (std::size_t i = 0; i < a.components.size(); ++i) {
        const SegmentFacts &x = a.components[i], &y = b.components[i];
        if (x.segment != y.segment || x.offset != y.offset || x.duration != y.duration ||
            x.partNumber != y.partNumber || x.partTotal != y.partTotal)
            return false;
    }
    return true;
}

// a is the reference whose values the report shows and b the copy under test. An entry gives b's
// value first and a's in brackets, and an empty result means that no difference was found.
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
    // Items are paired by index, which relies on both copies listing their items in the same order
    // of rules. A framework that only one copy has is already named by the flags above.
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
        // The reference is recognised by its address, so the loop has to bind the elements by
        // reference; with copied elements it would be compared with itself.
        if (&copy == reference)
            continue;
        const PartitionFacts& p = facts.partitions[copy.partition];
        const std::string where = "copy in the " + PartitionName(p);
        // Nothing in an undecodable copy can be compared, so it is reported before Differences is
        // called, whether its partition is open or closed.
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
        // At most eight differences are spelled out, to keep the finding readable: with eleven,
        // the list ends in "and 3 more".
        for (std::size_t i = 0; i < diffs.size() && i < 8; ++i)
            list += (i ? "; " : "") + diffs[i];
        if (diffs.size() > 8)
            list += "; and " + std::to_string(diffs.size() - 8) + " more";
        // An open partition's metadata may be provisional; a closed one's claims to be final.
        sink.Report(p.closed() ? Verdict::Fail : Verdict::Warn, where, list,
                    std::string("every copy of the AS-11 metadata is equal") +
                        (p.closed() ? "" : " (this partition is open: its copy may be provisional)"));
    }
    if (!differ)
        sink.Pass("metadata copies", std::to_string(facts.copies.size()), "every copy of the AS-11 metadata is equal");
}

// Compares two statements about the frame's shape, the flag in the active format descriptor and
// the aspect ratio in the picture descriptor. The flag knows only 16:9 and 4:3, so a missing ratio
// or one of another shape is reported by itself and the comparison is left out.
void JudgeAFDAspect(const FileFacts& facts, FindingSink& sink)
{
    const auto afd = ActiveFormatOf(facts);
    if (!afd || !AS11Copy(facts))
        return;
    const auto& ratio = facts.essence.picture->aspectRatio;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02x", afd->byte);
    const std::string value = std::string("AFD ") + std::to_string(afd->code) + " (" + byte + ", " +
                              (afd->wideFrame ? "16:9" : "4:3") + " frame)";
    // A zero denominator has to be caught before the multiplications below, because 0:0 would
    // satisfy both of them.
    if (!ratio || ratio->denominator == 0) {
        sink.Broken("Picture AspectRatio", "absent", "the picture descriptor gives the frame's aspect ratio");
        return;
    }
    // Multiplying crosswise avoids rounding and accepts ratios that are not reduced: 1920:1080
    // gives 17280 on both sides. The terms are widened to 64 bits first, so that large values from
    // the file do not overflow a 32-bit product.
    const bool wide = std::int64_t{ratio->numerator} * 9 == std::int64_t{ratio->denominator} * 16;
    const bool narrow = std::int64_t{ratio->numerator} * 3 == std::int64_t{ratio->denominator} * 4;
    if (!wide && !narrow) {
        sink.Broken("Picture AspectRatio", FormatRational(*ratio), "a coded frame is 16:9 or 4:3");
        return;
    }
    const std::string message = "the AFD's frame flag agrees with the descriptor's aspect ratio " + FormatRational(*ratio);
    // Exactly one of wide and narrow is true by now, so testing wide covers 4:3 as well: when wide
    // and wideFrame are both false, the two statements agree.
    if (wide == afd->wideFrame)
        sink.Pass("Picture ActiveFormatDescriptor", value, message);
    else
        sink.Broken("Picture ActiveFormatDescriptor", value, message);
}

// A row holds the rule's identifier, its source, its verdict, the rule in words and the judge. The
// rows document-duration, programme-layout and footer carry Warn and the others Fail; a judge that
// needs another verdict for one case passes it to Report itself. The size is deduced from the
// rows, so a new rule takes a judge defined above and a row here.
constexpr std::array kRules{
    FileRule{"mxf", "ST 377-1", Verdict::Fail, "the file is MXF and its partitions link back to the header", JudgeMXF},
    FileRule{"journal", "mxfxmp undo journal", Verdict::Fail, "no interrupted update left its undo journal beside the file",
             JudgeJournal},
    FileRule{"as11", "AS-11", Verdict::Fail, "the file carries AS-11 descriptive metadata", JudgeAS11Present},
    FileRule{"final-metadata", "ST 377-1", Verdict::Fail, "a closed, complete partition carries decodable header metadata",
             JudgeFinalMetadata},
    FileRule{"identification", "AS-11 shim identification (ShimName, Specification_Identifiers)", Verdict::Fail,
             "the file names one published shim, by its ShimName or by its specification labels (none: WARN)",
             JudgeIdentification},
    FileRule{"required", kCoreAndUKDPPRegisters, Verdict::Fail, "required items are present and not empty", JudgeRequired},
    FileRule{"conditional", kCoreAndUKDPPRegisters, Verdict::Fail,
             "items are present when their flag calls for them (captions, 3D, audio description, signing)",
             JudgeConditional},
    FileRule{"type", kCoreAndUKDPPRegisters, Verdict::Fail, "every item holds a value of its type", JudgeTypes},
    FileRule{"text", kReferenceLimits, Verdict::Fail, "texts are valid UTF-16 and within their limits in characters",
             JudgeTexts},
    FileRule{"value", kCoreAndUKDPPRegisters, Verdict::Fail, "numbers lie in their range and enumerations hold a defined value",
             JudgeValues},
    FileRule{"language", kCoreAndUKDPPRegisters, Verdict::Fail, "languages are ISO 639-2 codes", JudgeLanguages},
    FileRule{"date", kCoreAndUKDPPRegisters, Verdict::Fail, "dates are dates of the calendar", JudgeDates},
    FileRule{"part-number", kSegmentationRegister, Verdict::Fail,
             "parts are numbered one after another in timeline order, from 1 to PartTotal", JudgePartNumbers},
    FileRule{"part-total", kSegmentationRegister, Verdict::Fail,
             "PartTotal is the same in every part and counts at least this file's parts; with UK DPP, equal to TotalNumberOfParts",
             JudgePartTotal},
    FileRule{"programme-duration", "rules01:510F", Verdict::Fail,
             "TotalProgrammeDuration is the sum of the parts' durations", JudgeProgrammeDuration},
    FileRule{"document-duration", "rules01:DM_Programmes", Verdict::Warn,
             "a Programmes_DM document's Total_Programme_Duration is the sum of the parts' durations",
             JudgeDocumentDuration},
    FileRule{"part-span", "rules01:532", Verdict::Fail, "every part lies inside the programme, without overlaps",
             JudgePartsInProgramme},
    FileRule{"line-up", "rules01:510F", Verdict::Fail, "LineUpStart lies inside the timeline", JudgeLineUp},
    FileRule{"ident-clock", "rules01:510F", Verdict::Fail, "IdentClockStart lies inside the timeline", JudgeIdentClock},
    FileRule{"programme-layout", kProgrammeLayout, Verdict::Warn,
             "line-up before ident clock before the first part", JudgeProgrammeLayout},
    FileRule{"footer", "ST 377-1", Verdict::Warn, "the footer partition is closed and complete (none at all: FAIL)",
             JudgeFooter},
    FileRule{"rip-entries", "ST 377-1", Verdict::Fail, "a random index pack lists every partition with its BodySID",
             JudgeRIPEntries},
    FileRule{"copies", "ST 377-1", Verdict::Fail,
             "every copy of the AS-11 metadata is equal (a copy in an open partition: WARN)", JudgeCopies},
    FileRule{"afd-aspect", "SMPTE ST 2016-1", Verdict::Fail,
             "the AFD's 16:9 frame flag agrees with the descriptor's aspect ratio", JudgeAFDAspect},
};

} // namespace

// The span refers to an array with static storage, so it stays valid for as long as the program
// runs, and the rows cannot be changed through it.
std::span<const FileRule> FileRules() { return kRules; }

} // namespace mxfxmp::check
