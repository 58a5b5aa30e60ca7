/*
 * Judges the facts read from a file against two sets of rules and gathers the findings in one
 * report. File rules run first and in every case; the rules of the chosen or claimed shim profiles
 * follow only if no fatal problem was recorded and there is a metadata copy to take values from.
 * Each rule gets its own FindingSink, which stamps the rule's identity and severity on what it
 * reports and appends to the report's shared list. The verdicts are counted last, and the overall
 * result is derived from those counts.
 */
#include "check/CheckReport.hpp"

#include "check/CheckRules.hpp"
#include "check/ReadFileFacts.hpp"
#include "check/RuleSupport.hpp"
#include "mapping/ShimClaims.hpp"

namespace mxfxmp::check {

std::string_view VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass: return "PASS";
    case Verdict::Note: return "NOTE";
    case Verdict::NotJudged: return "NOT JUDGED";
    case Verdict::Warn: return "WARN";
    case Verdict::Fail: return "FAIL";
    }
    return "?";
}

// Translates a profile rule's level into the verdict for breaking it. A value outside the
// enumeration falls through to Fail, the strictest reading.
Verdict BrokenVerdict(XMP_PLUGIN::RuleLevel level)
{
    switch (level) {
    case XMP_PLUGIN::RuleLevel::Must: return Verdict::Fail;
    case XMP_PLUGIN::RuleLevel::Should: return Verdict::Warn;
    case XMP_PLUGIN::RuleLevel::May: return Verdict::Note;
    }
    return Verdict::Fail;
}

// The sink appends straight to `out`, so that list must outlive it.
FindingSink::FindingSink(std::string_view rule, std::string_view block, std::string_view profile, Verdict broken,
                         std::string_view asks, std::vector<Finding>& out)
    : rule_(rule), block_(block), profile_(profile), asks_(asks), broken_(broken), out_(out)
{
}

void FindingSink::Pass(std::string item, std::string value, std::string message)
{
    Report(Verdict::Pass, std::move(item), std::move(value), std::move(message));
}

// The rule does not choose how serious a breach is: the verdict was fixed when the sink was built.
void FindingSink::Broken(std::string item, std::string value, std::string message)
{
    Report(broken_, std::move(item), std::move(value), std::move(message));
}

void FindingSink::NotJudged(std::string item, std::string message)
{
    Report(Verdict::NotJudged, std::move(item), {}, std::move(message));
}

void FindingSink::Note(std::string item, std::string value, std::string message)
{
    Report(Verdict::Note, std::move(item), std::move(value), std::move(message));
}

void FindingSink::Report(Verdict verdict, std::string item, std::string value, std::string message)
{
    Finding f;
    f.rule = std::string(rule_);
    f.block = std::string(block_);
    f.profile = std::string(profile_);
    f.verdict = verdict;
    f.item = std::move(item);
    f.value = std::move(value);
    f.asks = std::string(asks_);
    f.message = std::move(message);
    out_.push_back(std::move(f));
}

// Changes the last entry of the list, so call it directly after reporting the finding it belongs
// to. The list is shared between rules: without a report of its own first, a rule would place an
// earlier rule's finding.
void FindingSink::Place(TimelinePlace place)
{
    if (!out_.empty())
        out_.back().place = place;
}

// Notes and items not judged leave the result at Pass. With no failures and two warnings this
// gives Warn, while Passes() is true normally and false when strict.
Verdict CheckReport::Overall() const
{
    return counts.fail ? Verdict::Fail : counts.warn ? Verdict::Warn : Verdict::Pass;
}

bool CheckReport::Passes(bool strict) const
{
    return counts.fail == 0 && (!strict || counts.warn == 0);
}

namespace {

// The profiles the file is judged against: the one asked for, or every one the file claims.
std::vector<JudgedProfile> ProfilesToJudge(const FileFacts& facts, const CheckOptions& options)
{
    std::vector<JudgedProfile> out;
    const MetadataCopyFacts* copy = AS11Copy(facts);
    const XMP_PLUGIN::ShimIdentification id =
        copy ? XMP_PLUGIN::IdentifyShimProfiles(copy->claims) : XMP_PLUGIN::ShimIdentification{};
    // Records how the file claims the profile. Without a match the claim fields keep their
    // defaults, which can happen for a profile the caller chose.
    const auto judged = [&](const XMP_PLUGIN::ShimProfile* profile) {
        JudgedProfile j;
        j.profile = profile;
        if (const XMP_PLUGIN::ShimMatch* m = id.MatchOf(profile->id)) {
            j.byShimName = m->byShimName;
            j.byLabels = m->byLabels;
            j.placeholder = m->placeholder;
        }
        return j;
    };
    // A requested profile replaces the file's own claims. If the name is not found the list stays
    // empty; there is no fallback to the claims.
    if (!options.shim.empty()) {
        if (const XMP_PLUGIN::ShimProfile* chosen = XMP_PLUGIN::FindShimProfile(options.shim)) {
            JudgedProfile j = judged(chosen);
            j.chosen = true;
            out.push_back(j);
        }
        return out;
    }
    for (const XMP_PLUGIN::ShimProfile* profile : id.Profiles())
        out.push_back(judged(profile));
    return out;
}

void Count(CheckReport& report)
{
    report.counts = {};
    for (const Finding& f : report.findings) {
        switch (f.verdict) {
        case Verdict::Fail: ++report.counts.fail; break;
        case Verdict::Warn: ++report.counts.warn; break;
        case Verdict::Pass: ++report.counts.pass; break;
        case Verdict::NotJudged: ++report.counts.notJudged; break;
        case Verdict::Note: ++report.counts.note; break;
        }
    }
}

} // namespace

// Works from facts alone and does not open the file. The facts move into the report first, and the
// rules must read them from there, since the parameter has been moved from.
CheckReport JudgeFacts(FileFacts facts, const CheckOptions& options)
{
    CheckReport report;
    report.facts = std::move(facts);
    report.deep = options.deep;
    for (const FileRule& rule : FileRules()) {
        FindingSink sink(rule.id, rule.source, {}, rule.severity, rule.asks, report.findings);
        rule.judge(report.facts, sink);
    }
    if (report.facts.fatal.empty() && ValuesCopy(report.facts)) {
        report.profiles = ProfilesToJudge(report.facts, options);
        for (const JudgedProfile& judged : report.profiles) {
            const ProfileContext context{report.facts, judged, options.deep};
            for (const XMP_PLUGIN::ShimRule& rule : judged.profile->rules) {
                // File rules carry a ready verdict, whereas profile rules carry a level that must
                // be converted. The profile key tells apart findings of the same rule under
                // several profiles.
                FindingSink sink(rule.id, rule.block, judged.profile->key, BrokenVerdict(rule.level), rule.asks,
                                 report.findings);
                JudgeProfileRule(rule, context, sink);
            }
        }
    }
    // Must come after the last rule, because findings added later would be missing from the counts
    // that Overall() and Passes() use.
    Count(report);
    return report;
}

CheckReport CheckFile(const std::filesystem::path& path, std::string shown, const CheckOptions& options)
{
    // The same `deep` option steers both reading and judging, so the rules are told of the depth
    // at which the facts were read.
    return JudgeFacts(ReadFileFacts(path, std::move(shown), FactsToRead{options.deep, options.packet}), options);
}

} // namespace mxfxmp::check
