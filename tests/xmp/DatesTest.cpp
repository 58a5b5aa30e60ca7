// Dates: the ISO 8601 forms read and written, refused texts, and ordering across time zones.

#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

#include <gtest/gtest.h>

namespace {

using xmp_ns::kAS11UKDPP;

// Turns date text into records and back through SXMPMeta, then checks the conversions, the
// refusals and the ordering. parse and format are thin wrappers that let an XMP_Error escape, so
// an unexpected refusal fails the calling test. The refusal test calls ConvertToDate itself,
// because it must look at the output record after the throw. The write tests go through a property
// and read the text back.
XMPDateValue parse(const std::string& text)
{
    XMPDateValue d;
    SXMPMeta::ConvertToDate(text, &d);
    return d;
}

std::string format(const XMPDateValue& d)
{
    std::string text;
    SXMPMeta::ConvertFromDate(d, &text);
    return text;
}

TEST(XMPDates, EveryPrecisionReadsAndWritesBackAsGiven)
{
    // A time is written with seconds, so 09:30 becomes 09:30:00, and a zero offset becomes Z.
    // Fractions lose trailing zeros but keep leading ones: 250000000 ns gives .25 and 1 ns gives
    // .000000001.
    const std::pair<const char*, const char*> cases[] = {
        {"2024", "2024"},
        {"2024-05", "2024-05"},
        {"2024-05-17", "2024-05-17"},
        {"2024-05-17T09:30+02:00", "2024-05-17T09:30:00+02:00"},
        {"2024-05-17T09:30:15Z", "2024-05-17T09:30:15Z"},
        {"2024-05-17T09:30:15.25-05:00", "2024-05-17T09:30:15.25-05:00"},
        {"2024-05-17T09:30:15.000000001Z", "2024-05-17T09:30:15.000000001Z"},
        {"2010-12-31T11:59", "2010-12-31T11:59:00"}, // no zone stays no zone
        {"2024-02-29", "2024-02-29"},
        // Lenient input forms, written in the standard form.
        {"2024:05:17 09:30:15", "2024-05-17T09:30:15"},
        {"2024-05-17T09+0130", "2024-05-17T09:00:00+01:30"},
        {"2024-05-17T09:30:00+00:00", "2024-05-17T09:30:00Z"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(format(parse(in)), out) << in;

    // Checks the fields directly, since a round trip would hide two errors that cancel out.
    const XMPDateValue d = parse("2024-05-17T09:30:15.25-05:00");
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 5);
    EXPECT_EQ(d.day, 17);
    EXPECT_EQ(d.hour, 9);
    EXPECT_EQ(d.minute, 30);
    EXPECT_EQ(d.second, 15);
    // The fraction is held in nanoseconds: 0.25 s is 250000000.
    EXPECT_EQ(d.nanoSecond, 250000000);
    EXPECT_TRUE(d.hasDate && d.hasTime && d.hasTimeZone);
    // The direction is kept apart from the size, so -05:00 gives west and a positive 5.
    EXPECT_EQ(d.tzSign, kXMP_TimeWestOfUTC);
    EXPECT_EQ(d.tzHour, 5);
    const XMPDateValue y = parse("1999");
    EXPECT_TRUE(y.hasDate);
    EXPECT_FALSE(y.hasTime);
    EXPECT_EQ(y.month, 0);
}

TEST(XMPDates, MalformedOrImpossibleDatesAreErrors)
{
    // Some texts have the wrong shape; others look right but name no real moment, such as 29
    // February in 2023, which is not a leap year, or hour 24, one past the last.
    const char* bad[] = {"",           "24",          "2024-5-17",         "2024-13",
                         "2024-02-30", "2023-02-29",  "2024-05-17T24:00",  "2024-05-17T09:60",
                         "2024-05-17T09:30:60", "2024-05-17T", "2024-05-17T09:30+2", "2024-05-17T09:30+24:00",
                         "2024-05-17T09:30:15.", "2024-05-17 T09:30", "2024-05-17T09:30Zjunk", "+2024"};
    for (const char* text : bad) {
        XMPDateValue d;
        // A marker that none of the texts could produce, so any write to the record shows.
        d.year = 77;
        try {
            SXMPMeta::ConvertToDate(text, &d);
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const XMP_Error& e) {
            EXPECT_EQ(e.GetID(), kXMPErr_BadValue) << text;
        }
        EXPECT_EQ(d.year, 77) << "a failed conversion must not write the output";
    }
}

TEST(XMPDates, InvalidRecordsAreNotWritten)
{
    XMPDateValue none; // no has-date flag
    XMPDateValue badMonth;
    badMonth.hasDate = 1;
    badMonth.year = 2024;
    badMonth.month = 14;
    // A year alone is a valid date, as yearOnly shows below, but a time also needs a month and
    // day.
    XMPDateValue timeWithoutDay;
    timeWithoutDay.hasDate = timeWithoutDay.hasTime = 1;
    timeWithoutDay.year = 2024;
    SXMPMeta meta;
    for (const auto& d : {none, badMonth, timeWithoutDay})
        EXPECT_THROW(meta.WriteDate(kAS11UKDPP, "as11u:completionDate", d), XMP_Error);
    // Must come before the valid write below, which creates this same property.
    EXPECT_FALSE(meta.DoesPropertyExist(kAS11UKDPP, "as11u:completionDate"));

    // The two records the AS-11 mapping writes: date only and year only.
    XMPDateValue dateOnly;
    dateOnly.hasDate = 1;
    dateOnly.year = 2013;
    dateOnly.month = 7;
    dateOnly.day = 1;
    meta.WriteDate(kAS11UKDPP, "as11u:completionDate", dateOnly);
    XMPDateValue yearOnly;
    yearOnly.hasDate = 1;
    yearOnly.year = 2013;
    meta.WriteDate(kAS11UKDPP, "as11u:copyrightYear", yearOnly);
    std::string text;
    meta.ReadText(kAS11UKDPP, "as11u:completionDate", &text);
    EXPECT_EQ(text, "2013-07-01");
    meta.ReadText(kAS11UKDPP, "as11u:copyrightYear", &text);
    EXPECT_EQ(text, "2013");
    XMPDateValue back;
    ASSERT_TRUE(meta.ReadDate(kAS11UKDPP, "as11u:copyrightYear", &back));
    EXPECT_EQ(back.year, 2013);
    EXPECT_TRUE(back.hasDate);
}

TEST(XMPDates, CompareNormalisesTimeZones)
{
    struct Case {
        const char* left;
        const char* right;
        int sign;
    };
    // The first row is equal because 10:00 at +02:00 is 08:00 UTC. In the third, 00:30 at +01:00
    // on 1 January is 23:30 UTC on 31 December, later than 23:00.
    const Case cases[] = {
        {"2024-05-17T10:00:00+02:00", "2024-05-17T08:00:00Z", 0},
        {"2024-05-17T10:00:00+02:00", "2024-05-17T08:00:01Z", -1},
        {"2024-01-01T00:30:00+01:00", "2023-12-31T23:00:00Z", 1},   // across a year end
        {"2024-03-01T01:00:00+02:00", "2024-02-29T23:00:00Z", 0},   // across a leap day
        {"2024-05-17T09:30:15.5Z", "2024-05-17T09:30:15.25Z", 1},
        {"2024-05-17T09:30", "2024-05-17T09:30:00", 0},             // no zones: as written
        {"2024", "2024-01-01", -1},                                 // missing fields count as zero
        {"2024-05-17", "2024-05-16", 1},
    };
    for (const auto& c : cases) {
        const int got = SXMPMeta::CompareDates(parse(c.left), parse(c.right));
        // Reduces the result to -1, 0 or 1, so only its sign is tested.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.left << " vs " << c.right;
        // Swapping the arguments must flip the sign, and equal dates must stay equal.
        const int back = SXMPMeta::CompareDates(parse(c.right), parse(c.left));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.right << " vs " << c.left;
    }
}

} // namespace
