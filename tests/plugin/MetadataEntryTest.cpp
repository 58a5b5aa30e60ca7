// The entries that carry metadata: the host's object is shared with the slot, and the base text
// round trip parses, lets the slot work, and hands back a host buffer.

#include <gtest/gtest.h>

#include <string>

#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Const.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "tests/plugin/FakeHost.hpp"
#include "tests/support/TestFiles.hpp"

using namespace frametest;

namespace {

// Calls the metadata entries of the plug-in's table on a handler instance and checks what the test
// handler did with the metadata. The fixture supplies an initialised table and an instance; tests
// steer the handler through the shared script and read back either the host's own SXMPMeta or the
// text it was handed. The object entries work in place, while the text import entries replace the
// caller's pointer on success and leave it alone when parsing fails. The final test needs no host
// and asks handler objects directly about their files.
const std::string kPacket =
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
    "<dc:title>Evening News</dc:title></rdf:Description></rdf:RDF>";

// TearDown undoes SetUp in reverse: the instance has to be deleted while the frame is still up.
// The host is a member, so it outlives both.
class MetadataEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before the frame is initialised, since initialisation already consults the script.
        script = HandlerScript{};
        InitializeFrame(host, api);
        ErrorRecord record{0, 0, nullptr};
        api.createHandlerInstance(kTestHandlerName, "/m/a.mxf", 0, 0, 0, &handle, &record);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override
    {
        ErrorRecord record{0, 0, nullptr};
        api.deleteHandlerInstance(handle, &record);
        ShutdownFrame(api);
    }
    FakeHost host;
    PluginAPI api{};
    XMP_PluginHandle handle = nullptr;
};

TEST_F(MetadataEntryTest, SlotsWorkOnTheHostsOwnObject)
{
    SXMPMeta hostMeta;
    hostMeta.WriteText(xmp_ns::kDC, "dc:title", "Late Show");

    ErrorRecord record{0, 0, nullptr};
    // The handler adds dc:source to the object behind the reference. Finding it in hostMeta with
    // no copy back proves that both sides use one object.
    ASSERT_EQ(api.importNativeToMeta(handle, hostMeta.GetInternalRef(), &record), -1);
    std::string source;
    EXPECT_TRUE(hostMeta.ReadText(xmp_ns::kDC, "dc:source", &source));
    EXPECT_EQ(source, "imported by the test handler");

    ASSERT_EQ(api.exportMetaToNative(handle, hostMeta.GetInternalRef(), &record), -1);
    EXPECT_EQ(script.exportedTitle, "Late Show");

    // A failing slot: its error reaches the record, what it changed stays, and the extra
    // reference is released (the sanitizer tree sees a leak or a double release otherwise).
    script.importThrows = true;
    // Removed so that the property found at the end must come from the failing call and not from
    // the successful import above.
    hostMeta.RemoveProperty(xmp_ns::kDC, "dc:source");
    ErrorRecord failed{0, 0, nullptr};
    EXPECT_EQ(api.importNativeToMeta(handle, hostMeta.GetInternalRef(), &failed), 321);
    EXPECT_STREQ(failed.message, "import failed after a change");
    EXPECT_TRUE(hostMeta.DoesPropertyExist(xmp_ns::kDC, "dc:source"));
}

TEST_F(MetadataEntryTest, TextRoundTripAllocatesTheResultFromTheHost)
{
    for (bool extended : {false, true}) {
        // The host collects its requests, so the count of one below holds for the second round
        // only after clearing.
        host.allocations.clear();
        const char* text = kPacket.c_str();
        ErrorRecord record{0, 0, nullptr};
        const std::int32_t result =
            extended ? api.importNativeToTextEx(handle, &text, &record, nullptr, nullptr)
                     : api.importNativeToText(handle, &text, &record, nullptr);
        ASSERT_EQ(result, -1) << (record.message ? record.message : "");
        // The text is passed by address, and success moves the pointer on to a buffer from the
        // host.
        ASSERT_NE(text, kPacket.c_str());
        ASSERT_EQ(host.allocations.size(), 1u);
        // The request covers the text and one byte for the terminating zero.
        EXPECT_EQ(host.allocations[0], std::string(text).size() + 1);
        SXMPMeta back;
        back.ParsePacket(std::string(text));
        std::string title, source;
        EXPECT_TRUE(back.ReadText(xmp_ns::kDC, "dc:title", &title));
        EXPECT_TRUE(back.ReadText(xmp_ns::kDC, "dc:source", &source));
        EXPECT_EQ(title, "Evening News");
        EXPECT_EQ(source, "imported by the test handler");
    }

    // Export hands no text back, so what the slot received is checked through the script.
    ErrorRecord record{0, 0, nullptr};
    ASSERT_EQ(api.exportTextToNative(handle, kPacket.c_str(), &record, nullptr), -1);
    EXPECT_EQ(script.exportedTitle, "Evening News");
}

TEST_F(MetadataEntryTest, MalformedTextKeepsTheHostsPointerAndReportsTheParser)
{
    // The rdf:RDF element is left open, so parsing fails before a buffer is requested on import
    // and before the handler sees a title on export.
    const char* broken = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    const char* text = broken;
    ErrorRecord record{0, 0, nullptr};
    const std::int32_t result = api.importNativeToText(handle, &text, &record, nullptr);
    EXPECT_NE(result, -1);
    EXPECT_EQ(text, broken);
    EXPECT_TRUE(host.allocations.empty());
    ASSERT_NE(record.message, nullptr);
    EXPECT_GT(std::string(record.message).size(), 0u);

    ErrorRecord exported{0, 0, nullptr};
    EXPECT_NE(api.exportTextToNative(handle, broken, &exported, nullptr), -1);
    EXPECT_TRUE(script.exportedTitle.empty());
}

TEST(BaseFileQuestionsTest, ModificationDateAndWritabilityOfAnEmbeddingHandler)
{
    mxfxmp::test::ScratchDir dir;
    const auto file = (dir / "clip.mxf").string();
    mxfxmp::test::writeFile(file, "x");

    BaseOnlyHandler present(file, 0, 0, 0);
    XMPDateValue date{};
    // Seeded so that the zero expected below must have been written by the call.
    date.nanoSecond = 99;
    ASSERT_TRUE(present.QueryFileModDate(date));
    EXPECT_GE(date.year, 2000);
    EXPECT_EQ(date.hasDate, 1);
    EXPECT_EQ(date.hasTime, 1);
    // A time zone that is present with sign and hour 0 means the date is given in UTC.
    EXPECT_EQ(date.hasTimeZone, 1);
    EXPECT_EQ(date.tzSign, 0);
    EXPECT_EQ(date.tzHour, 0);
    EXPECT_EQ(date.nanoSecond, 0);
    EXPECT_TRUE(present.IsMetadataWritable());

    // A failed query must leave the caller's date as it was, so the year 1234 has to survive.
    XMPDateValue untouched{};
    untouched.year = 1234;
    BaseOnlyHandler missing((dir / "none.mxf").string(), 0, 0, 0);
    EXPECT_FALSE(missing.QueryFileModDate(untouched));
    EXPECT_EQ(untouched.year, 1234);
    // The file exists, so this refusal comes from the sidecar flag.
    BaseOnlyHandler sidecar(file, 0, 0, XMP_PLUGIN::kXMPFiles_UsesSidecarXMP);
    EXPECT_FALSE(sidecar.QueryFileModDate(untouched));
    BaseOnlyHandler unnamed("", 0, 0, 0);
    EXPECT_FALSE(unnamed.QueryFileModDate(untouched));
}

} // namespace
