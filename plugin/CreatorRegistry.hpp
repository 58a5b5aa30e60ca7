#pragma once
// The process-wide map from handler name to creator, present from the first registration to
// the plug-in's shutdown. It owns the creators.

#include <map>
#include <memory>
#include <string>

#include "plugin/PluginCreatorBase.hpp"

namespace XMP_PLUGIN {

class CreatorRegistry {
public:
    // Names compare byte by byte; the map iterates in ascending name order.
    using Map = std::map<std::string, std::unique_ptr<PluginCreatorBase>>;

    // Creates the registry when absent; a creator of the same name replaces the earlier one.
    static void Register(std::unique_ptr<PluginCreatorBase> creator);

    // Null when the registry is absent or holds no such name.
    static PluginCreatorBase* Find(const char* name);

    // Null while the registry is absent.
    static Map* Creators() noexcept;

    // Terminates every handler type in name order, then deletes the creators and the registry.
    static void Shutdown();
};

} // namespace XMP_PLUGIN
