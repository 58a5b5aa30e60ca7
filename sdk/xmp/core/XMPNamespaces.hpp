#pragma once
// The process-wide namespace registry: URI <-> preferred prefix. Written at start-up or by
// explicit registration (under a mutex), read by paths and the serialiser under a shared lock.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace xmp_core {

class NamespaceRegistry {
public:
    static NamespaceRegistry& instance();

    // Registers uri under the suggested prefix (a trailing ':' is allowed). A URI that is
    // already known keeps its prefix; a prefix taken by another URI gets a generated one.
    // Returns the prefix in use; registeredAsSuggested tells whether it is the suggested one.
    std::string registerNamespace(std::string_view uri, std::string_view suggestedPrefix,
                                  bool* registeredAsSuggested = nullptr);
    std::optional<std::string> prefixOf(std::string_view uri) const;
    std::optional<std::string> uriOf(std::string_view prefix) const;

private:
    NamespaceRegistry();
    ~NamespaceRegistry();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace xmp_core
