/*
 * Converts Booleans, integers and dates to and from text, and orders dates. Text is parsed
 * strictly to its end, and a failure is raised as XMP_Error quoting at most 64 bytes of the input.
 * Dates pass through checkDate in both directions: dateFromText scans the fields with a
 * DateScanner and then checks them, while textFromDate checks before it formats. compareDates does
 * no such check and works on the fields as given.
 */
#include "sdk/xmp/core/XMPValues.hpp"

#include "sdk/xmp/XMP_Error.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <tuple>

namespace xmp_core {

namespace {

[[noreturn]] void badValue(std::string_view text, const char* expected)
{
    std::string shown(text.substr(0, 64));
    throw XMP_Error(kXMPErr_BadValue, "\"" + shown + (text.size() > 64 ? "...\"" : "\"") +
                                          " is not " + expected);
}

// Folds only ASCII A-Z in text, independent of locale. lowerWord is compared as it stands, so it
// must already be lower case.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

// Takes an optional sign and then decimal digits only: spaces, a lone sign and empty text are
// refused, leading zeros are accepted. Malformed text and out-of-range numbers give different
// messages.
template <class Int>
Int integerFromText(std::string_view text, const char* expected)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        badValue(text, expected);
    for (char c : digits)
        if (c < '0' || c > '9')
            badValue(text, expected);
    // Accumulate as a negative number: its range is the larger one.
    Int value = 0;
    for (char c : digits) {
        const Int d = static_cast<Int>(c - '0');
        // Tests before multiplying, since signed overflow is undefined. Division truncates towards
        // zero, which gives the exact limit. For 32 bits with value -214748364, digit 8 gives the
        // limit -214748364 and passes, reaching -2147483648; digit 9 gives -214748363 and throws.
        if (value < (std::numeric_limits<Int>::min() + d) / 10)
            throw XMP_Error(kXMPErr_BadValue, "\"" + std::string(text.substr(0, 64)) +
                                                  "\" is out of range for " + expected);
        value = static_cast<Int>(value * 10 - d);
    }
    if (!negative) {
        // The minimum has no positive counterpart, so negating it would overflow. "2147483648"
        // stops here for 32 bits, while "-2147483648" skips this branch and is returned.
        if (value == std::numeric_limits<Int>::min())
            throw XMP_Error(kXMPErr_BadValue, "\"" + std::string(text.substr(0, 64)) +
                                                  "\" is out of range for " + expected);
        value = static_cast<Int>(-value);
    }
    return value;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1-12, as it indexes the table; checkDate tests the month range before calling.
// February has 29 days in 2000 but 28 in 1900.
int daysInMonth(int y, int m)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[static_cast<std::size_t>(m - 1)];
}

// Month 0 means a year alone, and day 0 a year with at most a month. The order of the tests
// matters: later ones rely on ranges already established. Time fields are looked at only when
// hasTime is set, and zone fields only when hasTimeZone is set.
void checkDate(const XMPDateValue& d)
{
    auto bad = [](const char* what) { throw XMP_Error(kXMPErr_BadValue, std::string("Date ") + what); };
    if (!d.hasDate)
        bad("has no calendar date");
    if (d.year < 0 || d.year > 9999)
        bad("year is outside 0000-9999");
    if (d.month < 0 || d.month > 12)
        bad("month is outside 1-12");
    if (d.month == 0 && d.day != 0)
        bad("has a day but no month");
    if (d.day < 0 || (d.month != 0 && d.day > daysInMonth(d.year, d.month)))
        bad("day does not exist in its month");
    if (!d.hasTime) {
        if (d.hasTimeZone)
            bad("has a time zone but no time");
        return;
    }
    // A nonzero day implies a nonzero month by now, so this one test demands the full date.
    if (d.day == 0)
        bad("has a time but no full calendar date");
    if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59)
        bad("time is out of range");
    if (d.nanoSecond < 0 || d.nanoSecond > 999999999)
        bad("fraction of a second is out of range");
    if (d.hasTimeZone) {
        if (d.tzSign < -1 || d.tzSign > 1 || d.tzHour < 0 || d.tzHour > 23 || d.tzMinute < 0 ||
            d.tzMinute > 59)
            bad("time zone is out of range");
        // Sign 0 stands for UTC and is written as "Z", which would silently drop an offset.
        if (d.tzSign == 0 && (d.tzHour != 0 || d.tzMinute != 0))
            bad("time zone is UTC but has an offset");
    }
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, long long m, long long d)
{
    // Counts years from March, so January and February belong to the year before and the leap day
    // comes last.
    y -= m <= 2;
    // Rounds down for negative years too. January of year 0 arrives as y = -1 and gives era -1
    // with yoe 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5
    // = 306.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, era is 4 and doe is 135080, so 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// A cursor over the text that moves forward only. It holds a view, so the text must outlive it.
// peek and take return false at the end instead of reading past it. After a failed digits call the
// cursor may have moved while *out is unchanged, so the caller has to give up rather than retry.
class DateScanner {
public:
    explicit DateScanner(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ == text_.size(); }
    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++pos_;
        return true;
    }
    // Exactly n digits.
    bool digits(int n, int* out)
    {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9')
                return false;
            v = v * 10 + (text_[pos_++] - '0');
        }
        *out = v;
        return true;
    }
    // One or more digits of a decimal fraction, kept to nanoseconds.
    bool fraction(int* nanos)
    {
        int v = 0, count = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // Digits beyond the ninth are consumed but dropped, so the fraction is truncated, not
            // rounded, and v stays within 999999999.
            if (count < 9)
                v = v * 10 + (text_[pos_] - '0');
            ++count;
            ++pos_;
        }
        if (count == 0)
            return false;
        // Scales short fractions up to nanoseconds: ".5" has count 1, so 5 is multiplied by ten
        // eight times to give 500000000.
        for (int i = count; i < 9; ++i)
            v *= 10;
        *nanos = v;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

std::string textFromBool(bool value) { return value ? "True" : "False"; }

std::string textFromInt64(XMP_Int64 value) { return std::to_string(value); }

std::string textFromDate(const XMPDateValue& d)
{
    // Comes first because the fixed-width formats and the buffer size rely on the checked ranges.
    checkDate(d);
    char buf[64];
    int n;
    if (d.month == 0)
        n = std::snprintf(buf, sizeof buf, "%04d", d.year);
    else if (d.day == 0)
        n = std::snprintf(buf, sizeof buf, "%04d-%02d", d.year, d.month);
    else
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    std::string text(buf, static_cast<std::size_t>(n));
    if (!d.hasTime)
        return text;
    n = std::snprintf(buf, sizeof buf, "T%02d:%02d:%02d", d.hour, d.minute, d.second);
    text.append(buf, static_cast<std::size_t>(n));
    if (d.nanoSecond != 0) {
        n = std::snprintf(buf, sizeof buf, ".%09d", d.nanoSecond);
        // Strips trailing zeros: 500000000 is printed as ".500000000" and becomes ".5". The bound
        // keeps the point and one digit.
        while (n > 2 && buf[n - 1] == '0')
            --n;
        text.append(buf, static_cast<std::size_t>(n));
    }
    if (d.hasTimeZone) {
        if (d.tzSign == 0) {
            text += 'Z';
        } else {
            n = std::snprintf(buf, sizeof buf, "%c%02d:%02d", d.tzSign > 0 ? '+' : '-', d.tzHour,
                              d.tzMinute);
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
    return text;
}

bool boolFromText(std::string_view text)
{
    if (equalsIgnoringCase(text, "true") || text == "1")
        return true;
    if (equalsIgnoringCase(text, "false") || text == "0")
        return false;
    badValue(text, "a Boolean (True or False)");
}

XMP_Int32 int32FromText(std::string_view text)
{
    return integerFromText<XMP_Int32>(text, "a 32-bit integer");
}

XMP_Int64 int64FromText(std::string_view text)
{
    return integerFromText<XMP_Int64>(text, "a 64-bit integer");
}

// Accepts the ISO 8601 forms of XMP and, leniently, a space instead of 'T', colons as date
// separators, an hour without minutes and an offset without a colon.
XMPDateValue dateFromText(std::string_view text)
{
    XMPDateValue d;
    DateScanner s(text);
    // badValue never returns; the declared return type only lets "return fail()" fit this
    // function.
    auto fail = [&]() -> XMPDateValue { badValue(text, "a date"); };
    if (!s.digits(4, &d.year))
        return fail();
    d.hasDate = 1;
    if (!s.atEnd()) {
        // The first separator fixes the second: "2024:05:01" is accepted, "2024:05-01" is not.
        const char sep = s.peek(':') ? ':' : '-';
        if (!s.take(sep) || !s.digits(2, &d.month))
            return fail();
        if (!s.atEnd()) {
            if (!s.take(sep) || !s.digits(2, &d.day))
                return fail();
            if (!s.atEnd()) {
                if (!s.take('T') && !s.take(' '))
                    return fail();
                d.hasTime = 1;
                if (!s.digits(2, &d.hour))
                    return fail();
                // Each finer part is tried only after the coarser one, so a fraction needs seconds
                // and seconds need minutes. A colon commits to two more digits: "T10" passes,
                // "T10:" fails.
                if (s.take(':')) {
                    if (!s.digits(2, &d.minute))
                        return fail();
                    if (s.take(':')) {
                        if (!s.digits(2, &d.second))
                            return fail();
                        if (s.take('.') && !s.fraction(&d.nanoSecond))
                            return fail();
                    }
                }
                if (s.take('Z')) {
                    d.hasTimeZone = 1;
                } else if (s.peek('+') || s.peek('-')) {
                    // The sign has to be read before take moves past it.
                    d.tzSign = s.peek('+') ? kXMP_TimeEastOfUTC : kXMP_TimeWestOfUTC;
                    s.take(s.peek('+') ? '+' : '-');
                    if (!s.digits(2, &d.tzHour))
                        return fail();
                    // The colon may be absent, so the result is ignored; the minutes are still
                    // required. "+05:30" and "+0530" pass, "+05" fails.
                    s.take(':');
                    if (!s.digits(2, &d.tzMinute))
                        return fail();
                    d.hasTimeZone = 1;
                    // "+00:00" and "-00:00" become plain UTC, which textFromDate writes as "Z".
                    if (d.tzHour == 0 && d.tzMinute == 0)
                        d.tzSign = kXMP_TimeIsUTC;
                }
            }
        }
    }
    if (!s.atEnd())
        return fail();
    // Well-shaped text can still name an impossible date, such as "2023-02-29". The error is
    // rethrown so that the message also quotes the text.
    try {
        checkDate(d);
    } catch (const XMP_Error& e) {
        throw XMP_Error(kXMPErr_BadValue, "\"" + std::string(text.substr(0, 64)) +
                                              "\" is not a valid date: " + e.GetErrMsg());
    }
    return d;
}

// Zones count only if both dates have one; otherwise they are ignored on both sides. Without zones
// "2024" sorts before "2024-01", as month 0 is less than 1.
int compareDates(const XMPDateValue& left, const XMPDateValue& right)
{
    const bool instants = left.hasTimeZone && right.hasTimeZone;
    auto key = [instants](const XMPDateValue& d) {
        const long long clock = d.hour * 60LL + d.minute;
        // Subtracting the signed offset gives UTC: 23:00-02:00 is 1380 + 120 = 1500 minutes, the
        // same instant as 01:00Z on the next day. The two zeros pad the key so that both branches
        // return the same tuple type.
        if (instants) {
            const long long days =
                daysFromCivil(d.year, d.month > 0 ? d.month : 1, d.day > 0 ? d.day : 1);
            const long long utcMinutes =
                days * 1440LL + clock - d.tzSign * (d.tzHour * 60LL + d.tzMinute);
            return std::make_tuple(utcMinutes, 0LL, 0LL, static_cast<long long>(d.second),
                                   static_cast<long long>(d.nanoSecond));
        }
        return std::make_tuple(static_cast<long long>(d.year), static_cast<long long>(d.month),
                               static_cast<long long>(d.day), clock * 60 + d.second,
                               static_cast<long long>(d.nanoSecond));
    };
    const auto a = key(left);
    const auto b = key(right);
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace xmp_core
