#pragma once
// One XMP metadata object: the data model of one packet, the prefixes its packet declared, and
// a reference count shared by every client handle.

#include "sdk/xmp/XMP_Const.hpp"
#include "sdk/xmp/core/XMPNode.hpp"
#include "sdk/xmp/core/XMPPath.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace xmp_core {

// Where serialised text goes: `begin` learns its whole length first, `append` then takes it in
// pieces, so that nobody holds it twice.
struct TextSink {
    std::function<void(std::size_t)> begin;
    std::function<void(std::string_view)> append;
};

struct SerializeSettings {
    XMP_OptionBits options = 0;
    XMP_StringLen padding = 0;
    std::string_view newline;
    std::string_view indent;
    XMP_Index baseIndent = 0;
};

class XMPMetaObject {
public:
    XMPMetaObject() = default;
    XMPMetaObject(const XMPMetaObject& other) : model_(other.model_), packetPrefixes_(other.packetPrefixes_) {}
    XMPMetaObject& operator=(const XMPMetaObject&) = delete;

    void addRef() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference.
    bool release() noexcept { return refs_.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    const XMPDataModel& model() const { return model_; }
    XMPDataModel& model() { return model_; }

    // Replaces the whole content; on failure the object is unchanged.
    void parse(std::string_view packet);
    // The length of the packet the content was parsed from (0 for a model built by writes).
    std::size_t parsedLength() const noexcept { return parsedLength_; }
    std::string serialize(const SerializeSettings& settings) const;
    // Refusals (options, depth) are raised before the sink is called at all.
    void serialize(const SerializeSettings& settings, const TextSink& sink) const;

    const XMPNode* find(std::string_view ns, std::string_view path) const;
    const XMPNode& findArray(std::string_view ns, std::string_view arrayPath, bool* found) const;
    void writeText(std::string_view ns, std::string_view path, std::string_view value,
                   XMP_OptionBits options);
    void appendItem(std::string_view ns, std::string_view arrayPath, XMP_OptionBits arrayOptions,
                    std::string_view itemValue, XMP_OptionBits itemOptions);
    void removeProperty(std::string_view ns, std::string_view path);

    // Prefix for a URI: the registry's, else the one the parsed packet used.
    std::optional<std::string> resolvePrefix(std::string_view prefix) const;
    const std::map<std::string, std::string, std::less<>>& packetPrefixes() const { return packetPrefixes_; }

private:
    std::vector<PathStep> steps(std::string_view ns, std::string_view path) const;
    XMPNode* findMutable(std::string_view ns, std::string_view path);
    // The first node a write adds below a node that was there: taking it out again undoes the
    // write (nothing else of what was there changes before the write can still fail).
    struct AddedNode {
        std::vector<XMPNode>* siblings = nullptr;
        std::size_t index = 0;
    };
    void writeAlong(const std::vector<PathStep>& chain, std::string_view path,
                    std::string_view value, XMP_OptionBits options, AddedNode& added);

    std::atomic<int> refs_{1};
    XMPDataModel model_;
    std::map<std::string, std::string, std::less<>> packetPrefixes_; // URI -> prefix
    std::size_t parsedLength_ = 0;
};

} // namespace xmp_core
