#pragma once
// The rules a delivery file is judged by. Rules of every file (is it MXF, its journal, its AS-11
// items, its parts, its metadata copies) are rows of one table here; the rules of a shim are the
// rows of its profile (mapping/ShimProfile.hpp), each judged by the judge of its kind. A rule that
// does not apply to a file gives no verdict.

#include "check/CheckReport.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::check {

// Collects one rule's verdicts.
class FindingSink {
public:
    FindingSink(std::string_view rule, std::string_view block, std::string_view profile, Verdict broken,
                std::string_view asks, std::vector<Finding>& out);

    void Pass(std::string item, std::string value, std::string message = {});
    // Breaks the rule: FAIL for a MUST, WARN for a SHOULD, NOTE for a MAY.
    void Broken(std::string item, std::string value, std::string message);
    void Report(Verdict verdict, std::string item, std::string value, std::string message);
    void NotJudged(std::string item, std::string message);
    void Note(std::string item, std::string value, std::string message);
    // The verdict just given, to place it on the timeline.
    void Place(TimelinePlace place);

    Verdict broken() const { return broken_; }

private:
    std::string_view rule_, block_, profile_, asks_;
    Verdict broken_;
    std::vector<Finding>& out_;
};

// A rule every file is judged by, whatever its shim.
struct FileRule {
    std::string_view id;      // "part-total"
    std::string_view source;  // the rule block or document that states it
    Verdict severity;         // the verdict when it is broken (some rows also WARN)
    std::string_view asks;    // one line for --help and the README
    void (*judge)(const FileFacts& facts, FindingSink& sink);
};
std::span<const FileRule> FileRules();

// What a profile's rule judges a file with.
struct ProfileContext {
    const FileFacts& facts;
    const JudgedProfile& judged;
    bool deep = false;
};

// The verdicts of one rule of a profile.
void JudgeProfileRule(const XMP_PLUGIN::ShimRule& rule, const ProfileContext& context, FindingSink& sink);

// The verdict a broken rule of this level gives.
Verdict BrokenVerdict(XMP_PLUGIN::RuleLevel level);

} // namespace mxfxmp::check
