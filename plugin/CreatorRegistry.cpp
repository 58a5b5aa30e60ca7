// The creator registry's storage and lifecycle.

#include "plugin/CreatorRegistry.hpp"

#include <utility>

namespace XMP_PLUGIN {

namespace {
std::unique_ptr<CreatorRegistry::Map> registry;
}

void CreatorRegistry::Register(std::unique_ptr<PluginCreatorBase> creator)
{
    if (!creator)
        return;
    if (!registry)
        registry = std::make_unique<Map>();
    std::string name = creator->GetHandlerName();
    (*registry)[std::move(name)] = std::move(creator);
}

PluginCreatorBase* CreatorRegistry::Find(const char* name)
{
    if (!registry || name == nullptr)
        return nullptr;
    auto found = registry->find(name);
    return found == registry->end() ? nullptr : found->second.get();
}

CreatorRegistry::Map* CreatorRegistry::Creators() noexcept
{
    return registry.get();
}

void CreatorRegistry::Shutdown()
{
    // Taken out first: the registry is gone afterwards even when a termination throws.
    std::unique_ptr<Map> ending = std::move(registry);
    if (!ending)
        return;
    for (auto& [name, creator] : *ending)
        creator->TerminateHandlerType();
}

} // namespace XMP_PLUGIN
