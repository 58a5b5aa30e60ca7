// --if: the condition language and how each kind of property compares.
#include "host/FileCondition.hpp"
#include "host/HostError.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

#include <gtest/gtest.h>

namespace mxfxmp::host {
namespace {

constexpr const char* kCore = "http://www.amwa.tv/mxf/as/11/core/";
constexpr const char* kUKDPP = "http://www.amwa.tv/mxf/as/11/ukdpp/";
constexpr const char* kDC = "http://purl.org/dc/elements/1.1/";

// Every value goes in as text, so telling numbers, dates and ratios apart is left to the condition
// when it compares. Each call builds a new packet, so one can be changed without touching another.
SXMPMeta Packet()
{
    SXMPMeta packet;
    packet.WriteText(kCore, "as11c:seriesTitle", "Series 2");
    packet.WriteText(kCore, "as11c:programmeTitle", "Ceòl is Craic: Prògram 3");
    packet.WriteText(kCore, "as11c:closedCaptionsPresent", "True");
    packet.WriteText(kCore, "as11c:audioTrackLayout", "3");
    packet.WriteText(kUKDPP, "as11u:copyrightYear", "2012");
    packet.WriteText(kUKDPP, "as11u:completionDate", "2012-03-05");
    packet.WriteText(kUKDPP, "as11u:pictureRatio", "16:9");
    packet.WriteText(kUKDPP, "as11u:lineUpStart", "250"); // frames: 10 s at 25
    packet.WriteText(kUKDPP, "as11u:genre", "");          // an emptied item: no value
    packet.AppendItem(kUKDPP, "as11u:distributor", kXMP_PropArrayIsOrdered, "BBC");
    packet.AppendItem(kUKDPP, "as11u:distributor", kXMP_PropArrayIsOrdered, "S4C");
    // As text "10" would sort before "9", so the false result expected of "dc:source < 9" shows a
    // comparison by number.
    packet.WriteText(kDC, "dc:source", "10");
    return packet;
}

TEST(FileCondition, EachKindComparesAsItIs)
{
    const SXMPMeta packet = Packet();
    // A ratio compares by its quotient: 16:9 equals 32:18 because 16 x 18 and 32 x 9 are both 288.
    // A date compares only as far as the given value goes, so 2012-03-05 equals 2012 and is not
    // less than it. The timecode 00:00:09:24 is 9 x 25 + 24 = 249 frames, and 250 is not below
    // that.
    const struct {
        // The = operator takes the whole value, so Series does not equal "Series 2", while ~ finds
        // its expression anywhere in the text unless ^ or $ ties it to an end.
        const char* expr;
        // The != operator is not the reverse of =: on a missing property both are false, so
        // "as11u:synopsis != x" fails while "not as11u:synopsis = x" holds.
        bool matches;
    } cases[] = {
        {"as11c:seriesTitle = 'Series 2'", true},
        {"as11c:seriesTitle = \"Series 2\"", true},
        {"as11c:seriesTitle=Series", false},
        {"as11c:seriesTitle != 'Series 3'", true},
        {"as11c:programmeTitle ~ 'Prògram [0-9]$'", true},
        {"as11c:programmeTitle ~ '^prog'", false},
        {"as11c:seriesTitle < 'Series 3'", true}, // texts as texts
        {"as11c:closedCaptionsPresent = true", true},
        {"as11c:closedCaptionsPresent = 1", true},
        {"as11c:closedCaptionsPresent = False", false},
        {"as11c:audioTrackLayout >= 3", true},
        {"as11c:audioTrackLayout < 10", true}, // numbers as numbers: not "3" > "10"
        {"as11u:copyrightYear > 2011 and as11u:copyrightYear <= 2012", true},
        {"as11u:completionDate = 2012", true}, // down to the value's precision
        {"as11u:completionDate = 2012-03", true},
        {"as11u:completionDate > 2012-03-04", true},
        {"as11u:completionDate < 2012", false},
        {"as11u:pictureRatio = 16/9", true},
        {"as11u:pictureRatio = 32:18", true},
        {"as11u:pictureRatio > 14:9", true},
        {"as11u:lineUpStart = 250", true},
        {"as11u:lineUpStart = 00:00:10:00", true}, // a timecode from the start, at 25 by default
        {"as11u:lineUpStart < 00:00:09:24", false},
        {"as11u:distributor = S4C", true}, // a list matches when one item does
        {"as11u:distributor ~ '^B'", true},
        {"as11u:distributor = ITV", false},
        {"dc:source < 9", false}, // numbers where both sides are, outside the AS-11 properties too
        {"exists as11u:distributor", true},
        {"exists as11u:synopsis", false},
        {"not exists as11u:synopsis", true},
        {"exists as11u:genre", false}, // an emptied AS-11 item holds nothing
        {"as11u:synopsis != x", false}, // a missing property matches no comparison
        {"not as11u:synopsis = x", true},
        {"as11c:seriesTitle = 'Series 2' and (as11u:copyrightYear = 1999 or exists as11u:distributor)", true},
        {"as11c:seriesTitle = x or as11c:seriesTitle = y or as11u:copyrightYear = 2012", true},
        {"not not exists as11u:distributor", true},
        {"as11c:seriesTitle = 'Series\\ 2'", true}, // a backslash takes the next character as it is
    };
    for (const auto& c : cases) EXPECT_EQ(FileCondition::Parse(c.expr).Matches(packet), c.matches) << c.expr;

    // The rate of the packet's marker track counts a timecode's frames.
    SXMPMeta fifty = Packet();
    orvtemporalxmp::XMPDocOpsTemporal doc;
    doc.OpenXMP(fifty, "", 0);
    auto& track = doc.AddTrack("Markers");
    // track has to be a reference into doc: set on a copy, the rate would not be there for
    // StoreXMP to write into the packet.
    track.frameRateNumerator = 50;
    doc.StoreXMP(fifty);
    // Five seconds at 50 frames a second are the packet's 250 frames; at the default of 25 the
    // same timecode would be 125 and not match.
    EXPECT_TRUE(FileCondition::Parse("as11u:lineUpStart = 00:00:05:00").Matches(fifty));
}

TEST(FileCondition, ExpressionsThatDoNotParseSayWhere)
{
    // why is a part of the message, not the whole of it. Columns count from 1: in the row with the
    // open quote the property name takes 17 columns, and the quote that never closes stands at 21.
    const struct {
        const char* expr;
        const char* why;
    } cases[] = {
        {"", "expected a property name"},
        {"as11c:seriesTitle", "expected an operator"},
        {"as11c:seriesTitle =", "expected a value after as11c:seriesTitle ="},
        {"as11c:seriesTitle = 'open", "a quote is not closed at column 21"},
        {"as11c:seriesTitle ! x", "\"!\" alone is no operator"},
        {"(exists as11u:genre", "expected \")\""},
        {"exists as11u:genre exists as11u:genre", "expected \"and\", \"or\" or the end"},
        {"as11u:genr = x", "as11u:genr: no such property; did you mean as11u:genre?"},
        {"9z:x = 1", "\"9z:x\" is not PREFIX:NAME of XML names"},
        {"title = x", "expected a property name such as as11c:programmeTitle, not \"title\""},
        {"as11c:seriesTitle ~ '('", "not a regular expression"},
    };
    for (const auto& c : cases) {
        try {
            // No packet is involved: misspelt AS-11 names and malformed regular expressions are
            // refused here already, not when a file is matched.
            FileCondition::Parse(c.expr);
            ADD_FAILURE() << "parsed: " << c.expr;
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.Why()).find(c.why), std::string::npos) << c.expr << ": " << error.Why();
        }
    }
}

} // namespace
} // namespace mxfxmp::host
