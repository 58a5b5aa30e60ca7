/*
 * Turns the text of a property path into a list of PathStep values in one left-to-right scan.
 * parsePath refuses empty input and hands the rest to a PathParser, whose cursor pos_ is moved on
 * by small readers for names, quoted values and single characters. The head name is tied to the
 * caller's schemaNS, while a prefix in a later step goes through the resolver to a URI. Errors
 * leave as exceptions, so a caller gets the complete list or nothing.
 */
#include "sdk/xmp/core/XMPPath.hpp"

#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "sdk/xmp/core/XMPNode.hpp"
#include "sdk/xmp/core/XMPText.hpp"

namespace xmp_core {

namespace {

// Holds a view of the path and a reference to the resolver, so both must outlive it. pos_ is not
// reset, so one object parses one path.
class PathParser {
public:
    PathParser(std::string_view path, const PrefixResolver& resolve) : path_(path), resolve_(resolve) {}

    [[noreturn]] void fail(const std::string& why) const
    {
        throw XMP_Error(kXMPErr_BadXPath, "Bad property path \"" + std::string(path_.substr(0, 200)) +
                                              "\": " + why);
    }
    bool atEnd() const { return pos_ >= path_.size(); }
    // Gives a NUL at the end, so take() and the digit tests fail there without a bounds check of
    // their own.
    char peek() const { return atEnd() ? '\0' : path_[pos_]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    void expect(char c)
    {
        if (!take(c))
            fail(std::string("expected '") + c + "' at offset " + std::to_string(pos_));
    }

    // prefix:local; returns {prefix, local}.
    std::pair<std::string, std::string> qname()
    {
        const std::size_t start = pos_;
        // The delimiter stays unread for the caller: in "dc:title[1]" the scan stops with pos_ at
        // '['.
        while (!atEnd() && peek() != '/' && peek() != '[' && peek() != ']' && peek() != '=')
            ++pos_;
        const std::string_view text = path_.substr(start, pos_ - start);
        const auto colon = text.find(':');
        if (colon == std::string_view::npos)
            fail("\"" + std::string(text) + "\" has no namespace prefix");
        std::string prefix(text.substr(0, colon));
        std::string local(text.substr(colon + 1));
        if (!isNCName(prefix) || !isNCName(local))
            fail("\"" + std::string(text) + "\" is not a qualified XML name");
        return {std::move(prefix), std::move(local)};
    }

    std::string uriOf(const std::string& prefix)
    {
        // The xml prefix is bound by the XML standard itself, so the resolver is not asked.
        if (prefix == "xml")
            return xmp_ns::kXML;
        if (auto uri = resolve_(prefix))
            return *uri;
        throw XMP_Error(kXMPErr_BadSchema, "Unknown namespace prefix \"" + prefix + "\" in path \"" +
                                               std::string(path_.substr(0, 200)) + "\"");
    }

    std::string quoted()
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            fail("expected a quoted value at offset " + std::to_string(pos_));
        ++pos_;
        const std::size_t start = pos_;
        // There is no escape: a value cannot hold its own quote character, but the other kind, '/'
        // and ']' are plain text here.
        while (!atEnd() && peek() != quote)
            ++pos_;
        if (atEnd())
            fail("unterminated quoted value");
        std::string value(path_.substr(start, pos_ - start));
        ++pos_;
        return value;
    }

    std::vector<PathStep> parse(std::string_view schemaNS)
    {
        std::vector<PathStep> steps;
        auto [prefix, local] = qname();
        if (prefix == "xml" || prefix == "rdf")
            fail("a property cannot be in the " + prefix + " namespace");
        // A head prefix the resolver does not know is accepted, because schemaNS already decides
        // the namespace; a known one must agree with it.
        if (auto uri = resolve_(prefix); uri && *uri != schemaNS)
            fail("prefix \"" + prefix + "\" is bound to " + *uri + ", not to " + std::string(schemaNS));
        steps.push_back({PathStep::Kind::Field, std::string(schemaNS), std::move(local), 0, {}});

        while (!atEnd()) {
            // The head counts as a step, so the list holds at most kMaxTreeDepth entries.
            if (steps.size() >= static_cast<std::size_t>(kMaxTreeDepth))
                fail("more than " + std::to_string(kMaxTreeDepth) + " steps");
            PathStep step;
            if (take('/')) {
                const bool qualifier = take('?');
                auto [p, l] = qname();
                step.kind = qualifier ? PathStep::Kind::Qualifier : PathStep::Kind::Field;
                step.ns = uriOf(p);
                // The rdf namespace is tested by URI, so it is refused under another prefix too.
                if (!qualifier && (p == "xml" || step.ns == xmp_ns::kRDF))
                    fail("a struct field cannot be in the " + p + " namespace");
                if (qualifier && step.ns == xmp_ns::kXML && l != "lang")
                    fail("xml:lang is the only qualifier in the xml namespace");
                step.name = std::move(l);
            } else if (take('[')) {
                if (peek() >= '0' && peek() <= '9') {
                    long long n = 0;
                    while (peek() >= '0' && peek() <= '9') {
                        n = n * 10 + (path_[pos_++] - '0');
                        // Testing after each digit keeps n small enough for the next
                        // multiplication: "2147483648" is refused at its tenth digit, however many
                        // digits follow.
                        if (n > 0x7FFFFFFF)
                            fail("array index too large");
                    }
                    if (n == 0)
                        fail("array indexes start at 1");
                    step.kind = PathStep::Kind::Index;
                    step.index = static_cast<XMP_Index>(n);
                } else if (path_.substr(pos_, 7) == "last()]") {
                    // The match includes the ']' but the cursor moves over "last()" alone, leaving
                    // the bracket to the shared expect() below.
                    pos_ += 6;
                    step.kind = PathStep::Kind::Last;
                } else {
                    const bool qualifier = take('?');
                    auto [p, l] = qname();
                    step.kind = qualifier ? PathStep::Kind::QualifierSelector
                                          : PathStep::Kind::FieldSelector;
                    step.ns = uriOf(p);
                    step.name = std::move(l);
                    expect('=');
                    step.value = quoted();
                }
                expect(']');
            } else {
                fail("unexpected '" + std::string(1, peek()) + "' at offset " + std::to_string(pos_));
            }
            steps.push_back(std::move(step));
        }
        return steps;
    }

private:
    std::string_view path_;
    const PrefixResolver& resolve_;
    std::size_t pos_ = 0;
};

} // namespace

std::vector<PathStep> parsePath(std::string_view schemaNS, std::string_view path,
                                const PrefixResolver& resolve)
{
    if (schemaNS.empty())
        throw XMP_Error(kXMPErr_BadSchema, "Empty namespace URI");
    if (path.empty())
        throw XMP_Error(kXMPErr_BadXPath, "Empty property path");
    return PathParser(path, resolve).parse(schemaNS);
}

} // namespace xmp_core
