#pragma once
// What the registry knows of one handler type: how to check a file, make an instance and
// prepare or release the type.

#include <cstdint>
#include <string>

#include "plugin/PluginAPI.hpp"

namespace XMP_PLUGIN {

class PluginBase;

class PluginCreatorBase {
public:
    PluginCreatorBase() = default;
    PluginCreatorBase(const PluginCreatorBase&) = delete;
    PluginCreatorBase& operator=(const PluginCreatorBase&) = delete;
    virtual ~PluginCreatorBase() = default;

    virtual PluginBase* CreateHandler(const char* path, std::uint32_t openFlags,
                                      std::uint32_t formatCode, std::uint32_t handlerFlags,
                                      const ErrorNotifierRecord* errorNotifier,
                                      const ProgressNotifierRecord* progressNotifier) = 0;
    virtual bool MatchFileFormat(const char* path, XMP_FileRef* file) = 0;
    virtual bool MatchFolderFormat(const char* rootPath, const char* gpName,
                                   const char* parentName, const char* leafName) = 0;
    virtual const std::string& GetHandlerName() const = 0;
    virtual bool InitializeHandlerType() = 0;
    virtual bool TerminateHandlerType() = 0;
};

} // namespace XMP_PLUGIN
