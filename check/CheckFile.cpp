#include "check/CheckFile.hpp"

namespace mxfxmp::check {

Verdict CheckResult::overall() const
{
    return fails ? Verdict::Fail : warns ? Verdict::Warn : Verdict::Pass;
}

CheckResult CheckFile(const std::filesystem::path& path, std::string shown, const DictionaryHandle& dictionary)
{
    CheckResult result;
    result.facts = ReadFileFacts(path, std::move(shown), dictionary);
    result.findings = JudgeFile(result.facts);
    for (const Finding& f : result.findings) {
        switch (f.verdict) {
        case Verdict::Fail: ++result.fails; break;
        case Verdict::Warn: ++result.warns; break;
        case Verdict::Pass: ++result.passes; break;
        }
    }
    return result;
}

} // namespace mxfxmp::check
