#include "sdk/xmp/XMP_Error.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

// A run-time message must outlive the error it came with as long as any copy exists:
// entries hand the pointer to the host after the original is gone.
TEST(XMP_Error, RunTimeMessageSurvivesInCopies)
{
    std::optional<XMP_Error> copy;
    {
        std::string text = "Host_IO::Write, disk full";
        XMP_Error original(113, text);
        text.assign(40, 'x');
        copy.emplace(original);
    }
    EXPECT_STREQ(copy->GetErrMsg(), "Host_IO::Write, disk full");
    EXPECT_EQ(copy->GetID(), 113);
    EXPECT_FALSE(copy->IsNotified());
    copy->SetNotified();
    EXPECT_TRUE(copy->IsNotified());
}

// A message taken from another exception's what() outlives that exception (a rethrown standard
// exception becomes an XMP_Error after its catch block has ended).
TEST(XMP_Error, MessageOfAnEndedExceptionIsKept)
{
    std::optional<XMP_Error> kept;
    try {
        throw std::runtime_error(std::string(64, 'e') + " disk gone");
    } catch (const std::exception& e) {
        kept.emplace(106, e.what());
    }
    EXPECT_STREQ(kept->GetErrMsg(), (std::string(64, 'e') + " disk gone").c_str());
}

TEST(XMP_Error, NullStaticMessageReadsAsEmpty)
{
    XMP_Error e(4, static_cast<const char*>(nullptr));
    EXPECT_STREQ(e.GetErrMsg(), "");
}
