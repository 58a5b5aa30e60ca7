// The core's operation boundary: failures come back as a text and a code, never as an
// exception, and references keep an object alive until the last holder lets go.

#include "sdk/xmp/XMPCore.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

void storeInto(void* client, const char* text, XMP_StringLen n) { static_cast<std::string*>(client)->assign(text, n); }

TEST(XMPCoreCall, FailuresAreReportedNotThrown)
{
    xmp_core::CoreCallResult r;
    xmp_core::NewMetadata(&r);
    ASSERT_EQ(r.errMessage, nullptr);
    auto* meta = static_cast<xmp_core::XMPMetaRef>(r.ptrResult);
    ASSERT_NE(meta, nullptr);

    const std::string bad = "<rdf:RDF";
    xmp_core::ParsePacket(meta, bad.data(), static_cast<XMP_StringLen>(bad.size()), 0, &r);
    ASSERT_NE(r.errMessage, nullptr);
    EXPECT_EQ(r.int32Result, kXMPErr_BadXML);
    EXPECT_NE(std::string(r.errMessage).find("XML error"), std::string::npos);

    xmp_core::ReadText(nullptr, xmp_ns::kDC, "dc:format", nullptr, nullptr, nullptr, &r);
    ASSERT_NE(r.errMessage, nullptr);
    EXPECT_EQ(r.int32Result, kXMPErr_BadParam);
    xmp_core::ReadText(meta, xmp_ns::kDC, nullptr, nullptr, nullptr, nullptr, &r);
    EXPECT_EQ(r.int32Result, kXMPErr_BadParam);

    // A success clears what an earlier failure left.
    xmp_core::WriteText(meta, xmp_ns::kDC, "dc:format", "x", 1, 0, &r);
    EXPECT_EQ(r.errMessage, nullptr);
    std::string value;
    xmp_core::ReadText(meta, xmp_ns::kDC, "dc:format", &value, &storeInto, nullptr, &r);
    EXPECT_EQ(r.errMessage, nullptr);
    EXPECT_EQ(r.int32Result, 1);
    EXPECT_EQ(value, "x");

    // Shared: the first release leaves the object to the second holder.
    xmp_core::AddMetadataRef(meta, &r);
    xmp_core::ReleaseMetadata(meta, &r);
    xmp_core::ReadText(meta, xmp_ns::kDC, "dc:format", &value, &storeInto, nullptr, &r);
    EXPECT_EQ(r.errMessage, nullptr);
    xmp_core::ReleaseMetadata(meta, &r);
    EXPECT_EQ(r.errMessage, nullptr);
}

} // namespace
