// Module check, creator registration, handler-type preparation and table filling.

#include "plugin/PluginInitialize.hpp"

#include <algorithm>
#include <cstring>

#include "plugin/CreatorRegistry.hpp"
#include "plugin/ErrorConversion.hpp"
#include "plugin/HandlerRegistration.hpp"
#include "plugin/HostServices.hpp"
#include "plugin/ModuleIdentifier.hpp"
#include "plugin/PluginEntries.hpp"
#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

namespace {

// Hosts compare only as far as the shorter text reaches, so a truncated or empty identifier
// from the host is accepted.
bool ModuleIdentifierMatches(const char* moduleID)
{
    // For an identifier "abcdef", a host text "abc" is compared over three bytes and matches,
    // while "abd" fails at the third.
    const std::size_t ours = std::strlen(kModuleIdentifier);
    const std::size_t theirs = std::strlen(moduleID);
    return std::memcmp(kModuleIdentifier, moduleID, std::min(ours, theirs)) == 0;
}

// Plug-in-wide preparation beyond the handler types; this plug-in needs none.
bool SetupPlugin()
{
    return true;
}

} // namespace

std::int32_t InitializePluginEntry(const char* moduleID, PluginAPI* pluginAPI,
                                   ErrorRecord* record) noexcept
{
    if (record == nullptr)
        return kXMPErr_BadParam;
    record->code = kPluginCode_Initialize;
    if (pluginAPI == nullptr || moduleID == nullptr) {
        record->code = kXMPErr_BadParam;
        record->message = "pluginAPI or moduleID is NULL";
        return record->code;
    }
    return GuardedCall(record, [&] {
        if (!ModuleIdentifierMatches(moduleID)) {
            record->message = "Module identifier doesn't match";
            return;
        }
        // Must come before the loop, which prepares the creators found in the registry.
        RegisterHandlerCreators();
        if (CreatorRegistry::Map* creators = CreatorRegistry::Creators()) {
            // The first creator that refuses ends the body: the code stays kPluginCode_Initialize
            // and the table is not filled.
            for (auto& [name, creator] : *creators)
                if (!creator->InitializeHandlerType())
                    return;
        }
        // Comes last, so the host receives callable entries once the handler types are ready.
        FillPluginAPI(pluginAPI);
        record->code = kPluginCode_Success;
    });
}

// Stores the host's API first and then runs the same initialisation as the older entry point, so
// the handler types are prepared with the host's services already set.
std::int32_t InitializePlugin2Entry(const char* moduleID, HostAPI* hostAPI, PluginAPI* pluginAPI,
                                    ErrorRecord* record) noexcept
{
    if (record == nullptr)
        return kXMPErr_BadParam;
    if (hostAPI == nullptr) {
        record->code = kXMPErr_BadParam;
        record->message = "hostAPI is NULL";
        return record->code;
    }
    record->code = kPluginCode_Initialize;
    bool proceed = false;
    // The return value is not used; proceed stays false after an early return and after an
    // exception alike, and the record holds the reason.
    GuardedCall(record, [&] {
        if (!TheHostServices().SetHostAPI(hostAPI)) {
            record->message = "SetHostAPI failed";
            return;
        }
        if (!SetupPlugin()) {
            record->message = "SetupPlugin failed";
            return;
        }
        proceed = true;
    });
    if (!proceed)
        return record->code;
    // Presets the code again and writes the final result, so nothing above needs to record
    // success.
    return InitializePluginEntry(moduleID, pluginAPI, record);
}

} // namespace XMP_PLUGIN
