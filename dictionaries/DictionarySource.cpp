/*
 * Turns dictionary source text into type, set and property definitions, one statement per line.
 * Types and sets go into the dictionary as soon as their line is read, so later lines can look
 * them up. Items are only checked and queued with the id of the set above them. A second pass
 * resolves their reference targets and adds them in source order. The first error throws and ends
 * the work, and whatever was added before it stays in the dictionary.
 */
#include "dictionaries/DictionarySource.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <cstdlib>
#include <optional>
#include <vector>

namespace mxfxmp::dictionaries {

namespace mm = MXF::SDK::MetaMetadata;
using MXF::SDK::Exceptions::BaseException;

namespace {

// The tokens are views into the line, so they hold only while the source text does; whatever
// outlives the line is copied into a string. A carriage return counts as a blank, which lets CRLF
// text parse like LF text.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A # counts only where a token would begin: "a #b" yields a alone, while "a#b" stays one
        // token.
        if (i >= line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Tries the enumerators from UInt8 to kLastTypeKind, both included, so a kind outside that range
// is not found by name.
std::optional<mm::TypeKind> kindNamed(std::string_view name) {
    for (auto k = static_cast<int>(mm::TypeKind::UInt8); k <= static_cast<int>(mm::kLastTypeKind); ++k)
        if (mm::typeKindName(static_cast<mm::TypeKind>(k)) == name) return static_cast<mm::TypeKind>(k);
    return std::nullopt;
}

// An item waiting for the second pass. It keeps its own line number because the reading position
// is at the end of the text by then.
struct PendingItem {
    std::size_t line;
    mm::SetId owner;
    mm::PropertyDefinition property;
    std::string target; // set name, resolved once every set is known
};

[[noreturn]] void failAt(std::string_view origin, std::size_t line, const std::string& what) {
    throw BaseException(std::string(origin) + ":" + std::to_string(line) + ": " + what);
}

} // namespace

void parseDictionarySource(std::string_view text, std::string_view origin, mm::Dictionary& dictionary) {
    std::size_t lineNo = 0;
    // The set that following items belong to; none before the first set or after a type.
    bool inSet = false;
    mm::SetId current = 0;
    std::vector<PendingItem> items;

    std::size_t pos = 0;
    while (pos <= text.size()) {
        // Without a further newline, find gives npos and min cuts it to the text's size. For
        // "a\nb" the ends are 1 and 3; pos then becomes 4, past the size, and the loop stops.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const auto t = tokens(line);
        if (t.empty()) continue;
        try {
            if (t[0] == "type") {
                if (t.size() != 3 && t.size() != 4) failAt(origin, lineNo, "expected: type <Name> <Kind> [<ElementKind>]");
                const auto kind = kindNamed(t[2]);
                if (!kind) failAt(origin, lineNo, "unknown kind '" + std::string(t[2]) + "'");
                const bool container = *kind == mm::TypeKind::Batch || *kind == mm::TypeKind::Array;
                // Refuses both mismatches: a Batch or Array without an element kind, and another
                // kind with one.
                if (container != (t.size() == 4)) failAt(origin, lineNo, "only Batch and Array take an element kind");
                // The element kind starts as the kind itself and stays so for a type that is no
                // container.
                mm::TypeDefinition def{std::string(t[1]), *kind, *kind};
                if (container) {
                    const auto element = kindNamed(t[3]);
                    if (!element) failAt(origin, lineNo, "unknown element kind '" + std::string(t[3]) + "'");
                    def.elementKind = *element;
                }
                dictionary.addType(std::move(def));
                inSet = false;
            } else if (t[0] == "set") {
                if (t.size() < 3) failAt(origin, lineNo, "expected: set <Name> <Key> [parent <Set>] [abstract]");
                mm::SetDefinition def;
                def.name = std::string(t[1]);
                const auto key = mm::parseUL(t[2]);
                if (!key) failAt(origin, lineNo, "malformed set key '" + std::string(t[2]) + "'");
                def.key = *key;
                for (std::size_t i = 3; i < t.size(); ++i) {
                    if (t[i] == "abstract") {
                        def.concrete = false;
                    } else if (t[i] == "parent" && i + 1 < t.size()) {
                        // Looks only at sets already added, by lines above or by sources parsed
                        // earlier into the same dictionary.
                        def.parent = dictionary.findSetId(t[i + 1]);
                        if (!def.parent) failAt(origin, lineNo, "parent set '" + std::string(t[i + 1]) + "' is not defined above");
                        ++i;
                    } else {
                        failAt(origin, lineNo, "unexpected '" + std::string(t[i]) + "'");
                    }
                }
                current = dictionary.addSet(std::move(def));
                inSet = true;
            } else if (t[0] == "item") {
                if (!inSet) failAt(origin, lineNo, "an item outside a set");
                if (t.size() != 6 && t.size() != 8) failAt(origin, lineNo, "expected: item <Name> <UL> <tag|dyn> <Type> <req|opt> [-> <Set>]");
                PendingItem item{lineNo, current, {}, {}};
                item.property.name = std::string(t[1]);
                const auto label = mm::parseUL(t[2]);
                if (!label) failAt(origin, lineNo, "malformed item label '" + std::string(t[2]) + "'");
                item.property.label = *label;
                if (t[3] != "dyn") {
                    char* stop = nullptr;
                    const std::string tag(t[3]);
                    const unsigned long v = std::strtoul(tag.c_str(), &stop, 16);
                    // Zero is refused here; an item marked dyn skips this block and leaves
                    // localTag at its default.
                    if (tag.size() != 4 || *stop != '\0' || v == 0) failAt(origin, lineNo, "malformed local tag '" + tag + "'");
                    item.property.localTag = static_cast<std::uint16_t>(v);
                }
                // Unlike a reference target, the type must already be defined when the item is
                // read.
                const auto type = dictionary.findTypeId(t[4]);
                if (!type) failAt(origin, lineNo, "unknown type '" + std::string(t[4]) + "'");
                item.property.type = *type;
                if (t[5] != "req" && t[5] != "opt") failAt(origin, lineNo, "expected req or opt, not '" + std::string(t[5]) + "'");
                item.property.required = t[5] == "req";
                if (t.size() == 8) {
                    if (t[6] != "->") failAt(origin, lineNo, "expected '->' before the reference target");
                    item.target = std::string(t[7]);
                }
                items.push_back(std::move(item));
            } else {
                failAt(origin, lineNo, "unknown statement '" + std::string(t[0]) + "'");
            }
        } catch (const BaseException& e) {
            // Messages from failAt already start with the origin; wrapping them again would give
            // "x.dict:3: x.dict:3: ...".
            const std::string what = e.what();
            // Messages from the dictionary itself get the place they came from.
            if (what.rfind(std::string(origin) + ":", 0) == 0) throw;
            failAt(origin, lineNo, what);
        }
    }

    // Every set of this text is known now, so an item may refer to one defined below it, or to its
    // own. A set that only a later source defines is still not found.
    for (PendingItem& item : items) {
        lineNo = item.line;
        try {
            if (!item.target.empty()) {
                const mm::SetDefinition* target = dictionary.findSetByName(item.target);
                if (!target) failAt(origin, lineNo, "reference target set '" + item.target + "' is not defined");
                // The reference is stored as the target's key, not as its name or id.
                item.property.referenceTarget = target->key;
            }
            dictionary.addProperty(item.owner, std::move(item.property));
        } catch (const BaseException& e) {
            const std::string what = e.what();
            if (what.rfind(std::string(origin) + ":", 0) == 0) throw;
            failAt(origin, lineNo, what);
        }
    }
}

} // namespace mxfxmp::dictionaries
