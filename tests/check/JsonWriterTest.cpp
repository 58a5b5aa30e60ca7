// The report's JSON writer lays out what it writes as the JSON library's two-space pretty print
// does, escapes every text a JSON parser needs escaped, and replaces bytes that are no UTF-8.

#include "check/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using mxfxmp::check::JsonWriter;
using Json = nlohmann::ordered_json;

// Writes one object that takes the writer through its value types, empty and nested containers and
// extreme numbers. `depth` is the nesting level the writer is told it starts at, so both layout
// tests can compare the same content.
std::string Written(std::size_t depth)
{
    std::string out;
    JsonWriter w(out, depth);
    w.BeginObject();
    w.Member("text", "quote \" backslash \\ tab \t line\nfeed \x01 \x1f caf\xC3\xA9 \xF0\x9F\x98\x80");
    w.Member("none", nullptr);
    w.Member("yes", true);
    // The smallest 64-bit value has to be computed, because 9223372036854775808 does not fit a
    // signed literal.
    w.Member("negative", std::int64_t{-9223372036854775807LL - 1});
    w.Member("large", std::uint64_t{18446744073709551615ULL});
    w.Member("small", std::uint16_t{7});
    w.Member("absent", std::optional<int>());
    w.Member("present", std::optional<std::string>("x"));
    w.Member("list", std::vector<std::string>{"a", "b"});
    w.Member("emptyList", std::vector<std::string>{});
    w.Key("emptyObject").BeginObject();
    w.EndObject();
    w.Key("nested").BeginArray();
    w.BeginObject();
    w.Key("inner").BeginArray();
    w.Value(1);
    w.Null();
    w.EndArray();
    w.EndObject();
    w.BeginArray();
    w.EndArray();
    w.EndArray();
    w.EndObject();
    return out;
}

TEST(JsonWriterTest, WritesWhatTheLibraryPrettyPrints)
{
    const std::string ours = Written(0);
    const Json parsed = Json::parse(ours);
    // Parsing and dumping again gives the library's own layout of the same data. This needs
    // ordered_json, which keeps members in the order written; the plain json type would sort them.
    EXPECT_EQ(ours, parsed.dump(2));
    EXPECT_EQ(parsed["text"], "quote \" backslash \\ tab \t line\nfeed \x01 \x1f caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(parsed["negative"], -9223372036854775807LL - 1);
    EXPECT_EQ(parsed["large"], 18446744073709551615ULL);
}

TEST(JsonWriterTest, NestedDepthIndentsEveryLineButTheFirst)
{
    const std::string top = Written(0), nested = Written(1);
    std::string expected;
    for (const char c : top) {
        expected += c;
        // Only text after a line break is indented, as a nested value starts on the line of its
        // key.
        if (c == '\n')
            expected += "  ";
    }
    EXPECT_EQ(nested, expected);
}

TEST(JsonWriterTest, BytesThatAreNoUtf8BecomeReplacementCharacters)
{
    std::string out;
    JsonWriter w(out);
    w.BeginArray();
    // The literal is split because "b" is a hex digit and would otherwise become part of the
    // escape. \xC3 opens a two-byte sequence that never ends.
    w.String("a\xFF" "b\xC3");
    w.String("\xED\xA0\x80"); // an encoded surrogate
    w.EndArray();
    const Json parsed = Json::parse(out);
    EXPECT_EQ(parsed[0], "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // Each of the surrogate's three bytes is replaced on its own.
    EXPECT_EQ(parsed[1], "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
