#pragma once
// The creator of one handler class. The class supplies the operations that need no instance as
// static members:
//   static bool MatchFileFormat(const char* path);
//   static bool MatchFolderFormat(const char* rootPath, const char* gpName,
//                                 const char* parentName, const char* leafName);
//   static bool InitializeHandlerType();   // run once, when the first creator prepares the type
//   static void TerminateHandlerType();    // run when the last preparation is undone
// and a constructor (path, open flags, format code, handler flags). A class that honours some of
// the plug-in's own open flags (kOpenFlag_*) names them in
//   static constexpr std::uint32_t kHonouredOpenFlags;
// an instance asked for any other of them is refused, so that a host never takes a flag as done
// (a plan-only store that writes, say) when the handler does not know it.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "plugin/PluginBase.hpp"
#include "plugin/PluginCreatorBase.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

template <class Handler>
constexpr std::uint32_t HonouredOpenFlags()
{
    if constexpr (requires { Handler::kHonouredOpenFlags; })
        return Handler::kHonouredOpenFlags;
    else
        return 0;
}

// Raises XMP_Error 4 naming the first of the plug-in's own open flags the handler does not honour.
inline void RequireHonouredOpenFlags(std::uint32_t openFlags, std::uint32_t honoured)
{
    const std::uint32_t refused = openFlags & kOpenFlag_PrivateMask & ~honoured;
    if (refused == 0)
        return;
    const std::uint32_t first = refused & (~refused + 1);
    char text[96];
    std::snprintf(text, sizeof text, "this plug-in does not support the open flag 0x%08X", first);
    throw XMP_Error(kXMPErr_BadParam, std::string(text));
}

template <class Handler>
class PluginCreator final : public PluginCreatorBase {
public:
    explicit PluginCreator(std::string handlerName) : name_(std::move(handlerName)) {}

    PluginBase* CreateHandler(const char* path, std::uint32_t openFlags, std::uint32_t formatCode,
                              std::uint32_t handlerFlags, const ErrorNotifierRecord* errorNotifier,
                              const ProgressNotifierRecord* progressNotifier) override
    {
        RequireHonouredOpenFlags(openFlags, HonouredOpenFlags<Handler>());
        auto handler = std::make_unique<Handler>(std::string(path), openFlags, formatCode,
                                                 handlerFlags);
        if (errorNotifier != nullptr && errorNotifier->wrapperProc != nullptr)
            handler->SetErrorNotifier(errorNotifier->wrapperProc, errorNotifier->clientProc,
                                      errorNotifier->clientContext, errorNotifier->limit);
        if (progressNotifier != nullptr)
            handler->SetProgressNotifier(progressNotifier, nullptr, nullptr);
        return handler.release(); // the host owns it until DeleteHandlerInstance
    }

    bool MatchFileFormat(const char* path, XMP_FileRef*) override
    {
        return Handler::MatchFileFormat(path);
    }

    bool MatchFolderFormat(const char* rootPath, const char* gpName, const char* parentName,
                           const char* leafName) override
    {
        return Handler::MatchFolderFormat(rootPath, gpName, parentName, leafName);
    }

    const std::string& GetHandlerName() const override { return name_; }

    // Counted per handler class: only the first preparation runs the class's initialisation,
    // and its answer stands for every later one, also when it failed.
    bool InitializeHandlerType() override
    {
        ++typeCount_;
        if (typeCount_ == 1)
            typeReady_ = Handler::InitializeHandlerType();
        return typeReady_;
    }

    bool TerminateHandlerType() override
    {
        // A creator that was registered but never prepared must not push the count below 0,
        // or the next preparation would skip the initialisation.
        if (typeCount_ == 0)
            return true;
        --typeCount_;
        if (typeCount_ == 0)
            Handler::TerminateHandlerType();
        return true;
    }

    static int TypeCount() noexcept { return typeCount_; }

private:
    std::string name_;
    static inline int typeCount_ = 0;
    static inline bool typeReady_ = false;
};

} // namespace XMP_PLUGIN
