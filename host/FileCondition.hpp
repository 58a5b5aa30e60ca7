#pragma once
// `--if EXPR`: which files a command handles, judged on each file's packet.
//
//   EXPR  := TERM { or TERM }          TERM := FACTOR { and FACTOR }
//   FACTOR:= not FACTOR | ( EXPR ) | exists NAME | NAME OP VALUE
//   OP    := = | != | < | <= | > | >= | ~ (a regular expression, found anywhere in the value)
//
// VALUE is a word, or quoted with '...' or "..." (a backslash takes the next character as it
// is). A property compares by its kind: numbers as numbers, Booleans as Booleans (True, false, 1,
// 0), ratios by their value (16:9 = 16/9), dates field by field down to the value's precision
// (= 2019 is any day of 2019), positions and durations as frames or as a timecode HH:MM:SS:FF
// counted from the start (at the packet's marker rate, else 25 frames a second), texts as texts.
// A list matches when one of its items does. A property the packet lacks matches no comparison;
// only `not exists NAME` is true of it. A prefix the XMP core does not know (a broadcaster's
// document's) is looked up in each file's packet: a file that does not declare it lacks the
// property, and a run in which no file declared it ends as bad usage.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

class FileCondition {
public:
    // Raises HostError (bad usage) naming what is wrong and where.
    static FileCondition Parse(std::string_view text);

    bool Matches(const SXMPMeta& packet) const;
    // Whether it names a property whose prefix each file's packet declares (a broadcaster's
    // document); a file that does not declare it holds no such property.
    bool NamesResolvedPerFile() const;
    // Those names, of the ones judged at least once, that no packet judged declared.
    std::vector<std::string> NamesNoPacketDeclared() const;

    struct Node;
    FileCondition(FileCondition&&) noexcept;
    FileCondition& operator=(FileCondition&&) noexcept;
    ~FileCondition();

private:
    explicit FileCondition(std::unique_ptr<Node> root);
    std::unique_ptr<Node> root_;
};

} // namespace mxfxmp::host

namespace CLI {
class App;
}

namespace mxfxmp::host {

// Declares --if EXPR on a command; given more than once, every one must hold.
void AddConditionOption(CLI::App& command, std::vector<std::string>& texts);

// The conditions, parsed; raises CLI::ValidationError (bad usage) for one that does not parse.
std::vector<FileCondition> ParseConditions(const std::vector<std::string>& texts);

// Whether the packet meets every condition (true when there are none).
bool MeetsConditions(const std::vector<FileCondition>& conditions, const SXMPMeta& packet);

// Whether a condition names a property resolved in each file's packet.
bool ConditionsResolvePerFile(const std::vector<FileCondition>& conditions);

// After a run: `status`, or bad usage, told on stderr with the nearest names, when a name whose
// prefix only a file's packet can declare was declared by none of the packets it was judged on.
int AfterConditions(const std::vector<FileCondition>& conditions, int status);

} // namespace mxfxmp::host
