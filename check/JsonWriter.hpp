#pragma once
// JSON written straight into a string as it is produced, laid out as a two-space pretty print
// ("key": value, one member or element a line, empty containers as {} and []): a report of
// some hundred members costs no tree of small allocations. Texts that are no UTF-8 have each
// bad byte replaced by U+FFFD.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace mxfxmp::check {

class JsonWriter {
public:
    // `depth`: the nesting the first value starts at (its lines are indented by it).
    explicit JsonWriter(std::string& out, std::size_t depth = 0) : out_(out), base_(depth) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The member's name; its value follows.
    JsonWriter& Key(std::string_view name);

    void Null();
    void Bool(bool value);
    void Number(std::int64_t value);
    void Number(std::uint64_t value);
    void String(std::string_view text);

    void Value(std::nullptr_t) { Null(); }
    void Value(bool v) { Bool(v); }
    void Value(std::string_view v) { String(v); }
    void Value(const char* v) { String(v); }
    void Value(const std::string& v) { String(v); }
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    void Value(T v)
    {
        if constexpr (std::is_signed_v<T>)
            Number(static_cast<std::int64_t>(v));
        else
            Number(static_cast<std::uint64_t>(v));
    }
    template <class T>
    void Value(const std::optional<T>& v)
    {
        if (v)
            Value(*v);
        else
            Null();
    }
    template <class T>
    void Value(const std::vector<T>& list)
    {
        BeginArray();
        for (const T& v : list)
            Value(v);
        EndArray();
    }

    template <class T>
    void Member(std::string_view name, const T& value)
    {
        Key(name);
        Value(value);
    }

private:
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);
    void Indent(std::size_t depth);

    std::string& out_;
    std::size_t base_;
    std::vector<bool> filled_; // per open container: whether it has a member or element yet
    bool afterKey_ = false;
};

} // namespace mxfxmp::check
