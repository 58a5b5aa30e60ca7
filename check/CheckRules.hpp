#pragma once
// The rules a delivery file is judged by: one table, one row per rule, each giving its verdicts
// over the facts read from the file. A rule that does not apply to a file (UK DPP rules on a file
// of another shim) gives no verdict.

#include "check/FileFacts.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::check {

// PASS, WARN (suspicious), FAIL (the delivery would be rejected).
enum class Verdict { Pass, Warn, Fail };
std::string_view VerdictName(Verdict verdict); // "PASS", "WARN", "FAIL"

struct Finding {
    std::string_view rule; // the row's id
    Verdict verdict = Verdict::Pass;
    std::string item;    // what was judged: "UKDPP Synopsis", "footer partition", "part 2"
    std::string value;   // the value found, as people read it; empty when there is none
    std::string message; // what the rule asks, and for WARN/FAIL what is wrong
};

class FindingSink;

struct CheckRule {
    std::string_view id;      // "text-length"
    Verdict severity;         // the verdict when it is broken (some rows also WARN)
    std::string_view summary; // one line for --help and the README
    void (*judge)(const FileFacts& facts, FindingSink& sink);
};

// Collects one rule's verdicts.
class FindingSink {
public:
    FindingSink(const CheckRule& rule, std::vector<Finding>& out) : rule_(rule), out_(out) {}
    void Pass(std::string item, std::string value, std::string message);
    // Breaks the rule with the row's severity.
    void Broken(std::string item, std::string value, std::string message);
    void Report(Verdict verdict, std::string item, std::string value, std::string message);

private:
    const CheckRule& rule_;
    std::vector<Finding>& out_;
};

// Every rule, in the order reports list them.
std::span<const CheckRule> CheckRules();

// The verdicts of every rule for one file, in table order.
std::vector<Finding> JudgeFile(const FileFacts& facts);

} // namespace mxfxmp::check
