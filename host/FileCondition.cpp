// Conditions on a packet's properties: parsing once, judging per file.

#include "host/FileCondition.hpp"

#include <CLI/CLI.hpp>

#include <atomic>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <regex>
#include <vector>

#include "check/Timecode.hpp"
#include "host/HostError.hpp"
#include "host/PacketNamespaces.hpp"
#include "host/PropertyNames.hpp"
#include "host/ValueWords.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/PartMarkers.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

namespace mxfxmp::host {

namespace {

using XMP_PLUGIN::AS11ValueKind;

// Turns the text of an --if expression into a tree and judges packets against that tree. Tokens
// cuts the text up, Parser builds the tree by recursive descent, and Judge walks it for a packet,
// reading the named property and handing its items to JudgeOne, which compares them by the
// property's kind. Judging leaves the tree as it is, apart from two flags on the nodes whose
// prefix is looked up per file. AfterConditions reads these flags, so it belongs after the packets
// have been judged.
enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Matches };

// Searches the plug-in's own property table; nullopt marks a name it does not map, which JudgeOne
// and Judge treat more loosely than a mapped one.
std::optional<AS11ValueKind> KindOf(std::string_view name)
{
    for (const auto& info : XMP_PLUGIN::ListAS11Properties())
        if (info.propertyPath == name)
            return info.kind;
    return std::nullopt;
}

std::optional<double> Number(std::string_view text)
{
    if (const auto n = WholeNumberOf(text))
        return static_cast<double>(*n);
    double d = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), d);
    // from_chars stops at the first character it cannot use and also accepts "inf" and "nan", so
    // the whole text must be consumed and the result finite: "12.5x" is not a number.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Takes "16:9", "16/9" or a plain number such as "1.5". A zero or unreadable part after the
// separator gives nothing, so the division below cannot meet a zero.
std::optional<double> Ratio(std::string_view text)
{
    const std::size_t sep = text.find_first_of(":/");
    if (sep == std::string_view::npos)
        return Number(text);
    const auto a = WholeNumberOf(text.substr(0, sep));
    const auto b = WholeNumberOf(text.substr(sep + 1));
    if (!a || !b || *b == 0)
        return std::nullopt;
    return static_cast<double>(*a) / static_cast<double>(*b);
}

// A date's fields, as many as are given: year, month, day, hour, minute, second.
std::optional<std::vector<int>> DateFields(std::string_view text)
{
    // The optional groups are nested, so a day needs a month and a time needs a full date. Hour
    // and minute come together, and whatever follows the time is accepted but not captured.
    static const std::regex form(R"(^(\d{4})(?:-(\d{2})(?:-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2}))?.*)?)?)?$)");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(text.begin(), text.end(), m, form))
        return std::nullopt;
    std::vector<int> fields;
    // Group 0 is the whole match, so the fields start at 1. The first unmatched group ends the
    // list: "2019-05" gives {2019, 5}.
    for (std::size_t i = 1; i < m.size() && m[i].matched; ++i) fields.push_back(std::stoi(m[i].str()));
    return fields;
}

int Compare(double a, double b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Takes a three-way order, of which the sign alone counts, so string::compare results can be
// passed in directly. Matches has no order; JudgeOne handles it before coming here.
bool Holds(Op op, int order)
{
    switch (op) {
    case Op::Equal: return order == 0;
    case Op::NotEqual: return order != 0;
    case Op::Less: return order < 0;
    case Op::LessEqual: return order <= 0;
    case Op::Greater: return order > 0;
    case Op::GreaterEqual: return order >= 0;
    case Op::Matches: return false;
    }
    return false;
}

// Frames a second of the packet's "Markers" track (the file's edit rate once read), else 25.
std::uint16_t FramesPerSecond(const SXMPMeta& packet)
{
    try {
        orvtemporalxmp::XMPDocOpsTemporal doc;
        doc.OpenXMP(packet, "", 0);
        // The first usable marker track decides. Its rate is rounded up to whole frames:
        // 30000/1001 gives (30000 + 1001 - 1) / 1001 = 30, and 25/1 stays 25. Requiring both parts
        // above zero also keeps the division valid.
        for (auto it = doc.TrackListIteratorBegin(); it != doc.TrackListIteratorEnd(); ++it)
            if (it->TrackName() == XMP_PLUGIN::kMarkersTrackName && it->frameRateNumerator > 0 && it->frameRateDenominator > 0)
                return static_cast<std::uint16_t>(
                    (it->frameRateNumerator + it->frameRateDenominator - 1) / it->frameRateDenominator);
    } catch (const orvtemporalxmp::TemporalError&) {
    }
    // Reached when no track qualifies and also when the temporal code raised an error, so a packet
    // without readable markers can still be judged.
    return 25;
}

} // namespace

// One node of the parsed expression; `kind` decides which fields carry meaning. The atomics make
// it impossible to copy or move, so nodes are held through unique_ptr.
struct FileCondition::Node {
    enum class Kind { And, Or, Not, Exists, Compare } kind = Kind::Compare;
    std::unique_ptr<Node> left, right; // And, Or; Not uses left
    std::string property;              // Exists, Compare
    Op op = Op::Equal;
    std::string value;
    std::optional<std::regex> pattern; // Matches
    // A name each file's packet resolves: whether some packet it was judged on declared it.
    bool perFile = false;
    // Mutable because Judge is const, and atomic so that several threads can judge packets with
    // one tree. They go from false to true and are not reset.
    mutable std::atomic<bool> judged{false}, declared{false};

    bool Judge(const SXMPMeta& packet) const;
    bool JudgeOne(const std::string& held, const SXMPMeta& packet) const;
};

// Judges one held text against the node's value. When either side cannot be read as the property's
// kind the answer is false, even for !=, so an unreadable value does not count as different.
bool FileCondition::Node::JudgeOne(const std::string& held, const SXMPMeta& packet) const
{
    // Primary fills `pattern` whenever the operator is Matches, so the dereference is valid here.
    if (op == Op::Matches)
        return std::regex_search(held, *pattern);
    const auto valueKind = KindOf(property);
    switch (valueKind.value_or(AS11ValueKind::Text)) {
    case AS11ValueKind::Boolean: {
        const auto a = FlagOf(held), b = FlagOf(value);
        return a && b && Holds(op, Compare(*a, *b));
    }
    case AS11ValueKind::Rational: {
        const auto a = Ratio(held), b = Ratio(value);
        return a && b && Holds(op, Compare(*a, *b));
    }
    case AS11ValueKind::Position: {
        const auto a = WholeNumberOf(held);
        auto b = WholeNumberOf(value);
        // The held position must be a whole number, while the given value may also be a timecode:
        // at 25 frames a second, 00:01:00:00 equals a held 1500.
        if (!b)
            b = check::ParseTimecode(value, check::TimecodeBase{FramesPerSecond(packet), false},
                                     check::TimecodeForm::Duration);
        return a && b && Holds(op, Compare(static_cast<double>(*a), static_cast<double>(*b)));
    }
    case AS11ValueKind::Date: {
        const auto a = DateFields(held), b = DateFields(value);
        if (!a || !b)
            return false;
        // Down to the value's precision: "= 2019" is any day of that year.
        std::vector<int> cut(a->begin(), a->begin() + std::min(a->size(), b->size()));
        // A held date coarser than the value is padded with zeros: "2019" against "2019-05"
        // becomes {2019, 0}, which sorts before {2019, 5}.
        cut.resize(b->size(), 0);
        // Vectors compare field by field from the year. Because the held date was cut first,
        // 2019-07-01 is equal to "2019" and so does not satisfy "> 2019".
        return Holds(op, cut < *b ? -1 : cut > *b ? 1 : 0);
    }
    case AS11ValueKind::UInt8:
    case AS11ValueKind::UInt16:
    case AS11ValueKind::Year: {
        const auto a = Number(held), b = Number(value);
        return a && b && Holds(op, Compare(*a, *b));
    }
    default:
        break;
    }
    // Texts; numbers when both sides are numbers (a property the plug-in does not map).
    if (!valueKind) {
        // As numbers 10 is greater than 9, whereas as texts "10" would sort before "9". A mapped
        // text property skips this step and compares as text.
        const auto a = Number(held), b = Number(value);
        if (a && b)
            return Holds(op, Compare(*a, *b));
    }
    // Compares character by character, so case and spaces count.
    return Holds(op, held.compare(value));
}

// And and Or stop as soon as the left side decides, so the right side may not see this packet.
// That is why the nodes record being judged separately from being declared.
bool FileCondition::Node::Judge(const SXMPMeta& packet) const
{
    switch (kind) {
    case Kind::And: return left->Judge(packet) && right->Judge(packet);
    case Kind::Or: return left->Judge(packet) || right->Judge(packet);
    case Kind::Not: return !left->Judge(packet);
    case Kind::Exists:
    case Kind::Compare: break;
    }
    // A file whose packet does not declare the name's prefix holds no such property.
    const std::optional<std::string> found = PacketNamespaces(packet).Find(property);
    // Must come before the early return below, since a packet that lacks the prefix is the very
    // case to record. Relaxed order is enough because no other data is published through these
    // flags.
    if (perFile) {
        judged.store(true, std::memory_order_relaxed);
        if (found)
            declared.store(true, std::memory_order_relaxed);
    }
    if (!found)
        return false;
    const std::string& ns = *found;
    std::string text;
    XMP_OptionBits options = 0;
    if (!packet.ReadText(ns.c_str(), property.c_str(), &text, &options))
        return false;
    // An AS-11 property with an empty value is one the file does not hold.
    const bool array = (options & kXMP_PropValueIsArray) != 0;
    std::vector<std::string> items;
    // XMP arrays count from 1. Items that are themselves structures or arrays have no single text
    // to compare and are left out; a property that is a structure likewise leaves `items` empty.
    if (array) {
        const XMP_Index count = packet.ArrayItemCount(ns.c_str(), property.c_str());
        for (XMP_Index i = 1; i <= count; ++i) {
            std::string item;
            XMP_OptionBits itemOptions = 0;
            if (packet.ReadArrayItem(ns.c_str(), property.c_str(), i, &item, &itemOptions) &&
                !(itemOptions & kXMP_PropCompositeMask))
                items.push_back(std::move(item));
        }
    } else if (!(options & kXMP_PropValueIsStruct)) {
        items.push_back(std::move(text));
    }
    // Applies to mapped names alone: for an unmapped property, "exists" is true even when its
    // value is empty or a structure.
    if (KindOf(property) && (items.empty() || (items.size() == 1 && items.front().empty())))
        return false;
    if (kind == Kind::Exists)
        return true;
    // One matching item is enough for every operator, != included: a list of "a" and "b" satisfies
    // != 'a' through "b". To demand that no item equals it, write not NAME = 'a'.
    for (const std::string& item : items)
        if (JudgeOne(item, packet))
            return true;
    return false;
}

namespace {

struct Token {
    enum class Kind { Word, Quoted, Op, Open, Close, End } kind = Kind::End;
    std::string text;
    std::size_t at = 0; // its column, from 1
};

// Colon, slash, hyphen and dot count as word characters, so as11c:seriesTitle, 16:9 and 2019-05-01
// each stay one word without quotes.
bool IsWordCharacter(char c)
{
    return !(c == ' ' || c == '\t' || c == '\n' || c == '(' || c == ')' || c == '=' || c == '!' || c == '<' ||
             c == '>' || c == '~' || c == '\'' || c == '"');
}

std::vector<Token> Tokens(std::string_view text)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    // Takes an index from 0 and reports a column from 1, matching Token::at.
    const auto fail = [&](std::size_t at, const std::string& why) {
        throw HostError("--if", why + " at column " + std::to_string(at + 1) + " of \"" + std::string(text) + "\"");
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            ++i;
        } else if (c == '(' || c == ')') {
            tokens.push_back({c == '(' ? Token::Kind::Open : Token::Kind::Close, std::string(1, c), i + 1});
            ++i;
        } else if (c == '=' || c == '~' || c == '<' || c == '>' || c == '!') {
            std::string op(1, c);
            // Looks one character ahead so that "<=" becomes one operator rather than "<" followed
            // by a stray "=".
            if ((c == '<' || c == '>' || c == '!') && i + 1 < text.size() && text[i + 1] == '=')
                op += '=';
            if (op == "!")
                fail(i, "\"!\" alone is no operator (!= is)");
            tokens.push_back({Token::Kind::Op, op, i + 1});
            i += op.size();
        } else if (c == '\'' || c == '"') {
            const std::size_t start = i++;
            std::string value;
            while (i < text.size() && text[i] != c) {
                // Drops the backslash and keeps the next character, so 'it\'s' yields it's. The
                // other kind of quote needs no backslash.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i++];
            }
            if (i >= text.size())
                fail(start, "a quote is not closed");
            ++i;
            // The separate kind keeps a quoted 'and' or 'not' from being read as a keyword,
            // because IsWord accepts Word tokens alone.
            tokens.push_back({Token::Kind::Quoted, value, start + 1});
        } else {
            // The branches above take every character that IsWordCharacter refuses, so a word has
            // at least one character and the outer loop moves on.
            const std::size_t start = i;
            while (i < text.size() && IsWordCharacter(text[i])) ++i;
            tokens.push_back({Token::Kind::Word, std::string(text.substr(start, i - start)), start + 1});
        }
    }
    // The closing End token gives Peek something to read at the end, and errors there a column
    // just past the text.
    tokens.push_back({Token::Kind::End, "", text.size() + 1});
    return tokens;
}

// Recursive descent with one method for each level of binding: Or calls And, And calls Not, Not
// calls Primary. Keywords are recognised by where they stand, so "and" can still be a bare value
// after an operator.
class Parser {
public:
    Parser(std::string_view text) : text_(text), tokens_(Tokens(text)) {}

    std::unique_ptr<FileCondition::Node> Whole()
    {
        auto node = Or();
        if (Peek().kind != Token::Kind::End)
            Fail(Peek(), "expected \"and\", \"or\" or the end, not \"" + Peek().text + "\"");
        return node;
    }

private:
    using Node = FileCondition::Node;

    const Token& Peek() const { return tokens_[next_]; }
    // Stays on the End token once there, so a truncated expression fails with a message instead of
    // running past the vector. The returned reference remains valid because the tokens do not
    // change after construction.
    const Token& Take() { return tokens_[next_ < tokens_.size() - 1 ? next_++ : next_]; }
    bool IsWord(std::string_view word) const { return Peek().kind == Token::Kind::Word && Peek().text == word; }

    [[noreturn]] void Fail(const Token& at, const std::string& why) const
    {
        throw HostError("--if", why + " at column " + std::to_string(at.at) + " of \"" + std::string(text_) + "\"");
    }

    std::unique_ptr<Node> Join(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Binds loosest and groups from the left: "a or b and c" becomes a or (b and c), and "a or b
    // or c" becomes (a or b) or c.
    std::unique_ptr<Node> Or()
    {
        auto node = And();
        while (IsWord("or")) {
            Take();
            node = Join(Node::Kind::Or, std::move(node), And());
        }
        return node;
    }

    std::unique_ptr<Node> And()
    {
        auto node = Not();
        while (IsWord("and")) {
            Take();
            node = Join(Node::Kind::And, std::move(node), Not());
        }
        return node;
    }

    // Binds tighter than "and", so "not exists X and exists Y" negates the first test alone.
    // Calling itself allows "not not".
    std::unique_ptr<Node> Not()
    {
        if (IsWord("not")) {
            Take();
            return Join(Node::Kind::Not, Not(), nullptr);
        }
        return Primary();
    }

    std::string PropertyName()
    {
        const Token& name = Take();
        if (name.kind != Token::Kind::Word || name.text.find(':') == std::string::npos)
            Fail(name, "expected a property name such as as11c:programmeTitle, not \"" + name.text + "\"");
        // The name checks know nothing of the expression, so their errors are raised again with
        // the column of the name.
        try {
            RequirePropertyNameForm(name.text);
            RequireKnownPropertyName(name.text);
        } catch (const HostError& error) {
            Fail(name, error.WhatFailed() + ": " + error.Why());
        }
        return name.text;
    }

    std::unique_ptr<Node> Primary()
    {
        if (Peek().kind == Token::Kind::Open) {
            Take();
            // Parentheses start again at the loosest level, so any full expression may stand
            // inside them.
            auto node = Or();
            if (Peek().kind != Token::Kind::Close)
                Fail(Peek(), "expected \")\"");
            Take();
            return node;
        }
        auto node = std::make_unique<Node>();
        if (IsWord("exists")) {
            Take();
            node->kind = Node::Kind::Exists;
            node->property = PropertyName();
            node->perFile = IsResolvedPerFile(node->property);
            return node;
        }
        node->property = PropertyName();
        node->perFile = IsResolvedPerFile(node->property);
        const Token& op = Take();
        if (op.kind != Token::Kind::Op)
            Fail(op, "expected an operator (= != < <= > >= ~) after " + node->property);
        // Tokens produces just seven operator spellings, so what is left at the end of this chain
        // is "~".
        node->op = op.text == "="    ? Op::Equal
                   : op.text == "!=" ? Op::NotEqual
                   : op.text == "<"  ? Op::Less
                   : op.text == "<=" ? Op::LessEqual
                   : op.text == ">"  ? Op::Greater
                   : op.text == ">=" ? Op::GreaterEqual
                                     : Op::Matches;
        const Token& value = Take();
        if (value.kind != Token::Kind::Word && value.kind != Token::Kind::Quoted)
            Fail(value, "expected a value after " + node->property + " " + op.text);
        node->value = value.text;
        if (node->op == Op::Matches) {
            try {
                // Compiled once here rather than for each packet, so a bad pattern is reported at
                // its column before a file is judged.
                node->pattern.emplace(node->value, std::regex::ECMAScript);
            } catch (const std::regex_error& e) {
                Fail(value, "not a regular expression (" + std::string(e.what()) + ")");
            }
        }
        return node;
    }

    // Kept for error messages; it is a view, so the caller's text must outlive the parser. The
    // tokens hold their own copies.
    std::string_view text_;
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

} // namespace

FileCondition FileCondition::Parse(std::string_view text)
{
    return FileCondition(Parser(text).Whole());
}

bool FileCondition::Matches(const SXMPMeta& packet) const
{
    return root_->Judge(packet);
}

namespace {

// Visits the leaves from left to right, as And, Or and Not carry no property name of their own.
template <class Visit>
void EachName(const FileCondition::Node* node, const Visit& visit)
{
    if (node == nullptr)
        return;
    if (node->kind == FileCondition::Node::Kind::Exists || node->kind == FileCondition::Node::Kind::Compare)
        visit(*node);
    EachName(node->left.get(), visit);
    EachName(node->right.get(), visit);
}

} // namespace

bool FileCondition::NamesResolvedPerFile() const
{
    bool any = false;
    EachName(root_.get(), [&](const Node& node) { any = any || node.perFile; });
    return any;
}

// A name skipped by every short circuit was not judged and is left out, since nothing is known of
// it. A name used twice in the expression can appear twice.
std::vector<std::string> FileCondition::NamesNoPacketDeclared() const
{
    std::vector<std::string> names;
    EachName(root_.get(), [&](const Node& node) {
        if (node.perFile && node.judged.load(std::memory_order_relaxed) && !node.declared.load(std::memory_order_relaxed))
            names.push_back(node.property);
    });
    return names;
}

FileCondition::FileCondition(std::unique_ptr<Node> root) : root_(std::move(root)) {}

// Without allow_extra_args(false), an option bound to a vector would also take the file arguments
// that follow it as further expressions.
void AddConditionOption(CLI::App& command, std::vector<std::string>& texts)
{
    command.add_option("--if", texts,
                       "Only the files whose packet meets EXPR: NAME OP VALUE (OP: = != < <= > >= ~ for a "
                       "regular expression), exists NAME, joined by and, or, not and parentheses; values "
                       "'quoted' or \"quoted\" where they hold spaces. Numbers compare as numbers, dates and "
                       "positions as times, a list matches when one item does, a missing property only "
                       "\"not exists\". E.g. --if \"as11c:seriesTitle = 'Series 2' and not exists as11u:synopsis\". "
                       "Files that do not match are passed over and counted")
        ->allow_extra_args(false)
        ->type_name("EXPR");
}

std::vector<FileCondition> ParseConditions(const std::vector<std::string>& texts)
{
    std::vector<FileCondition> conditions;
    for (const std::string& text : texts) {
        // Parse raises HostError; it is changed to CLI11's own error type so that a bad expression
        // is handled like other command-line mistakes.
        try {
            conditions.push_back(FileCondition::Parse(text));
        } catch (const HostError& error) {
            throw CLI::ValidationError(error.WhatFailed(), error.Why());
        }
    }
    return conditions;
}

// Stops at the first condition that fails, so later ones do not record this packet as judged.
bool MeetsConditions(const std::vector<FileCondition>& conditions, const SXMPMeta& packet)
{
    for (const FileCondition& condition : conditions)
        if (!condition.Matches(packet))
            return false;
    return true;
}

bool ConditionsResolvePerFile(const std::vector<FileCondition>& conditions)
{
    for (const FileCondition& condition : conditions)
        if (condition.NamesResolvedPerFile())
            return true;
    return false;
}

// A misnamed prefix replaces `status` whatever it was, and every such name is printed before
// returning.
int AfterConditions(const std::vector<FileCondition>& conditions, int status)
{
    bool misnamed = false;
    for (const FileCondition& condition : conditions) {
        for (const std::string& name : condition.NamesNoPacketDeclared()) {
            std::cerr << "mxfxmp: usage: --if: " << name << ": unknown namespace prefix \""
                      << name.substr(0, name.find(':')) << "\": neither the XMP core nor any file's packet "
                      << "declares it" << NearestNamesText(name) << '\n';
            misnamed = true;
        }
    }
    return misnamed ? kExitUsage : status;
}
// Defaulted here rather than in the header because unique_ptr needs the complete Node to destroy
// it, and the header only declares that type.
FileCondition::FileCondition(FileCondition&&) noexcept = default;
FileCondition& FileCondition::operator=(FileCondition&&) noexcept = default;
FileCondition::~FileCondition() = default;

} // namespace mxfxmp::host
