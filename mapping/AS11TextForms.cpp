/*
 * Turns ratios, versions and lists into text and back. ScanRational and ScanVersion share one
 * cursor, pos, which ScanNumber moves past each number; they check the separator themselves and
 * end with OnlySpaceFrom, so leftover text makes the whole value fail. A failed scan gives nullopt
 * and no partial value. SplitTextList and JoinTextList work on the same two-character separator.
 */
#include "mapping/AS11TextForms.hpp"

#include <limits>

namespace XMP_PLUGIN {

namespace {

bool IsSpace(char c)
{
    // A fixed list of characters, so the result does not depend on the C locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number as scanf reads one: leading white space, an optional sign, one or more
// digits. Overflow is reported (nullopt) instead of being left undefined.
std::optional<std::int64_t> ScanNumber(std::string_view text, std::size_t& pos, bool allowMinus,
                                       std::int64_t min, std::int64_t max)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        if (negative && !allowMinus)
            return std::nullopt;
        ++pos;
    }
    if (pos >= text.size() || !IsDigit(text[pos]))
        return std::nullopt;
    std::int64_t magnitude = 0;
    // The limit is on the magnitude, so the two signs differ by one: for 32 bits "-2147483648" is
    // accepted and "2147483648" refused. Negating min is done in 64 bits, where it fits.
    const std::int64_t limit = negative ? -min : max;
    while (pos < text.size() && IsDigit(text[pos])) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        // Testing after each digit keeps magnitude small enough that the next multiplication by 10
        // cannot overflow for the 32-bit and 8-bit limits used here.
        if (magnitude > limit)
            return std::nullopt;
        ++pos;
    }
    return negative ? -magnitude : magnitude;
}

// True when only white space is left from `pos`: a value is the whole text, never a prefix of it.
bool OnlySpaceFrom(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    return pos == text.size();
}

} // namespace

std::string FormatRational(RationalValue value)
{
    return std::to_string(value.numerator) + ":" + std::to_string(value.denominator);
}

std::optional<RationalValue> ScanRational(std::string_view text)
{
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::size_t pos = 0;
    const auto numerator = ScanNumber(text, pos, true, kMin, kMax);
    if (!numerator || pos >= text.size() || (text[pos] != ':' && text[pos] != '/'))
        return std::nullopt;
    ++pos;
    const auto denominator = ScanNumber(text, pos, true, kMin, kMax);
    if (!denominator || !OnlySpaceFrom(text, pos))
        return std::nullopt;
    // The casts lose nothing, since ScanNumber has already held both numbers to the 32-bit range.
    // A zero denominator is accepted, so a caller that needs a real ratio must test for it.
    return RationalValue{static_cast<std::int32_t>(*numerator), static_cast<std::int32_t>(*denominator)};
}

std::string FormatVersion(VersionValue value)
{
    return std::to_string(unsigned{value.major}) + "." + std::to_string(unsigned{value.minor});
}

std::optional<VersionValue> ScanVersion(std::string_view text)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::uint8_t>::max();
    std::size_t pos = 0;
    const auto major = ScanNumber(text, pos, false, 0, kMax);
    if (!major || pos >= text.size() || text[pos] != '.')
        return std::nullopt;
    ++pos;
    const auto minor = ScanNumber(text, pos, false, 0, kMax);
    if (!minor || !OnlySpaceFrom(text, pos))
        return std::nullopt;
    return VersionValue{static_cast<std::uint8_t>(*major), static_cast<std::uint8_t>(*minor)};
}

std::vector<std::string> SplitTextList(std::string_view text)
{
    std::vector<std::string> items;
    const std::size_t n = text.size();
    std::size_t p = 0;
    while (p < n) {
        std::size_t end = n;
        if (n - p >= 2) {
            const std::size_t found = text.find(kTextListSeparator, p);
            if (found != std::string_view::npos)
                end = found;
        }
        items.emplace_back(text.substr(p, end - p));
        // Without a separator end is n, so this moves p past n and ends the loop. For "a; " the
        // first item ends at 1 and p becomes 3, the length, so no empty item follows.
        p = end + kTextListSeparator.size();
    }
    return items;
}

std::string JoinTextList(const std::vector<std::optional<std::string>>& items)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator depends on the position and not on the content: a, nullopt, b gives "a; ;
        // b", which SplitTextList reads back as three items with an empty middle one.
        if (i > 0)
            joined += kTextListSeparator;
        if (items[i])
            joined += *items[i];
    }
    return joined;
}

} // namespace XMP_PLUGIN
