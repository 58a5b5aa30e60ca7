// The handler base's refusals by handler flags, and the handler-type counter of a creator.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plugin/PluginCreator.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/plugin/FakeHost.hpp"

using namespace frametest;
using namespace XMP_PLUGIN;

namespace {

// Turns a refusal into a number that can be compared: the ID of a thrown XMP_Error, or -1 when the
// call returns normally. Other exception types pass through and fail the test.
std::int32_t CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const XMP_Error& e) {
        return e.GetID();
    }
    return -1;
}

TEST(HandlerBaseTest, BaseFileListsByHandlerFlags)
{
    // Each row pairs handler flags with the expected outcome of both listing calls, which differ:
    // a handler that owns its file still lists it as a metadata file but refuses associated
    // resources with 515.
    struct Case {
        std::uint32_t flags;
        std::int32_t fillCode;     // -1: lists filePath
        std::int32_t resourceCode; // -1: lists filePath
    };
    const Case cases[] = {
        {0, -1, -1},
        {kXMPFiles_HandlerOwnsFile, -1, 515},
        {kXMPFiles_UsesSidecarXMP, 514, 515},
        {kXMPFiles_FolderBasedFormat, 514, 515},
        {0x1, -1, -1},
    };
    for (const auto& c : cases) {
        // Built anew for each row, along with empty lists, so no result carries over from the
        // previous flags.
        BaseOnlyHandler handler("/m/a.mxf", 0, 0, c.flags);
        std::vector<std::string> files, resources;
        EXPECT_EQ(CodeOf([&] { handler.FillMetadataFiles(files); }), c.fillCode) << c.flags;
        EXPECT_EQ(CodeOf([&] { handler.GetAssociatedResources(resources); }), c.resourceCode)
            << c.flags;
        const std::vector<std::string> listed{"/m/a.mxf"};
        // A refusal must also leave the list untouched. With the sidecar flag both calls throw,
        // 514 and 515, and both lists stay empty; with flags 0 each holds just the handler's path.
        EXPECT_EQ(files, c.fillCode == -1 ? listed : std::vector<std::string>{});
        EXPECT_EQ(resources, c.resourceCode == -1 ? listed : std::vector<std::string>{});
    }
}

TEST(HandlerBaseTest, RefusalMessages)
{
    BaseOnlyHandler handler("/m/a.mxf", 0, 0, kXMPFiles_UsesSidecarXMP);
    std::vector<std::string> list;
    // The lambdas capture handler and list by reference and run only in the loop below, so both
    // must outlive this table.
    const std::vector<std::pair<std::function<void()>, const char*>> cases = {
        {[&] { handler.FillMetadataFiles(list); },
         "Base implementation of FillMetadataFiles only for embedding handlers"},
        {[&] { handler.GetAssociatedResources(list); },
         "GetAssociatedResources is not implemented for this file format"},
        {[&] { handler.IsMetadataWritable(); },
         "IsMetadataWritable is not implemented for this file format"},
    };
    for (const auto& [call, message] : cases) {
        try {
            call();
            // Reached only if the call did not throw; it records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "no refusal: " << message;
        } catch (const XMP_Error& e) {
            EXPECT_STREQ(e.GetErrMsg(), message);
        }
    }
    // No flags are set here, so this refusal does not depend on the sidecar flag used above.
    BaseOnlyHandler unnamed("", 0, 0, 0);
    EXPECT_EQ(CodeOf([&] { unnamed.IsMetadataWritable(); }), 516);
}

// A handler class of its own, so that its type counter starts at 0 in this test.
struct CountedHandler : BaseOnlyHandler {
    using BaseOnlyHandler::BaseOnlyHandler;
    // Static and not reset anywhere, so the expected counts run from program start; another test
    // using this type would shift them.
    static inline int loads = 0;
    static inline int releases = 0;
    static inline bool loadResult = true;
    static bool InitializeHandlerType()
    {
        ++loads;
        return loadResult;
    }
    static void TerminateHandlerType() { ++releases; }
};

// The two creators have different names but share one counter, because it belongs to the handler
// type. It goes 0, 1, 2 while loading once, then back through 1 without a release to 0, where the
// release happens.
TEST(HandlerBaseTest, HandlerTypeIsPreparedOnceAndReleasedByTheLastTermination)
{
    PluginCreator<CountedHandler> first("a");
    PluginCreator<CountedHandler> second("b");
    EXPECT_TRUE(first.InitializeHandlerType());
    EXPECT_TRUE(second.InitializeHandlerType());
    EXPECT_EQ(CountedHandler::loads, 1);
    EXPECT_TRUE(first.TerminateHandlerType());
    EXPECT_EQ(CountedHandler::releases, 0);
    EXPECT_TRUE(second.TerminateHandlerType());
    EXPECT_EQ(CountedHandler::releases, 1);
    // Not below zero: a stray termination must not make the next preparation skip the load.
    EXPECT_TRUE(first.TerminateHandlerType());
    EXPECT_EQ(CountedHandler::releases, 1);
    EXPECT_TRUE(first.InitializeHandlerType());
    EXPECT_EQ(CountedHandler::loads, 2);
    // Balances the second load, so the type's counter ends at 0 again.
    first.TerminateHandlerType();
}

// A separate type gets its own counter and stored result, so the failure here cannot affect
// CountedHandler.
struct FailingHandler : BaseOnlyHandler {
    using BaseOnlyHandler::BaseOnlyHandler;
    static inline int loads = 0;
    static bool InitializeHandlerType()
    {
        ++loads;
        return false;
    }
};

TEST(HandlerBaseTest, FailedPreparationIsNotRetried)
{
    PluginCreator<FailingHandler> creator("f");
    EXPECT_FALSE(creator.InitializeHandlerType());
    // The second call reports the failure again without running the hook, which is why loads stays
    // at 1.
    EXPECT_FALSE(creator.InitializeHandlerType());
    EXPECT_EQ(FailingHandler::loads, 1);
    // Failed preparations are counted as well: two calls give 2, although the hook ran once.
    EXPECT_EQ(PluginCreator<FailingHandler>::TypeCount(), 2);
}

} // namespace
