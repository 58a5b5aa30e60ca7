// The core's operation boundary: each operation runs its work inside a guard that turns every
// exception into the failure text and code of the CoreCallResult.

#include "sdk/xmp/XMPCore.hpp"

#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "sdk/xmp/core/XMPMetaObject.hpp"
#include "sdk/xmp/core/XMPNamespaces.hpp"
#include "sdk/xmp/core/XMPValues.hpp"

#include <cstring>
#include <exception>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <new>
#include <string>

namespace xmp_core {

namespace {

// Backs the errMessage pointer handed out by guard. A later failure on the same thread overwrites
// it, so a caller that wants to keep the text must copy it before then. A success leaves it alone.
thread_local std::string lastFailure;

// Resets the result, runs work on it and maps whatever is thrown to text and code. Since
// int32Result carries either the answer or the error code, a caller has to look at errMessage
// first.
template <class Work>
void guard(CoreCallResult* r, Work&& work) noexcept
{
    // Stands in when the caller passes no result, so work can write to out without a null check.
    CoreCallResult local;
    CoreCallResult& out = r ? *r : local;
    out = CoreCallResult{};
    auto failWith = [&](XMP_Int32 code, const char* text) {
        // Copying the text may itself run out of memory, and an exception leaving here would end
        // the process because guard is noexcept. The string is then cleared and the literal below
        // is used.
        try {
            lastFailure = text ? text : "";
        } catch (...) {
            lastFailure.clear();
        }
        // An empty message also falls back to the literal, so a failure always has readable text.
        out.errMessage = lastFailure.empty() ? "XMP core failure" : lastFailure.c_str();
        out.int32Result = code;
    };
    // The order of the handlers matters: bad_alloc derives from std::exception and would get the
    // general text if it came second. XMP_Error has no base class, so it needs a handler of its
    // own to keep its code.
    try {
        work(out);
    } catch (const XMP_Error& e) {
        failWith(e.GetID(), e.GetErrMsg());
    } catch (const std::bad_alloc&) {
        failWith(kXMPErr_InternalFailure, "XMP core: out of memory");
    } catch (const std::exception& e) {
        // what() belongs to the exception, which is gone after the handler; failWith copies it
        // into lastFailure first.
        failWith(kXMPErr_InternalFailure, e.what());
    } catch (...) {
        failWith(kXMPErr_InternalFailure, "XMP core: unknown failure");
    }
}

// Turns the caller's handle into a reference. It throws on null, so it has to be called inside a
// guard.
XMPMetaObject& object(XMPMetaRef meta)
{
    if (!meta)
        throw XMP_Error(kXMPErr_BadParam, "XMP core: null metadata object");
    return *meta;
}

// Packets from this length on make models worth giving back to the system when they go.
constexpr std::size_t kLargeModel = 8u << 20;

// Asks glibc to hand free heap pages back to the system, keeping no spare room at the top. With
// other C libraries it does nothing.
void ReturnFreedMemory() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Checks a required string argument; what names it in the message, so a null path gives "XMP core:
// null path". An empty string passes.
std::string_view text(const char* s, const char* what)
{
    if (!s)
        throw XMP_Error(kXMPErr_BadParam, std::string("XMP core: null ") + what);
    return s;
}

// Hands a result text to the client's callback. The view may belong to a temporary, such as the
// text of a date, so the pointer is good only during the call. Without a client or a callback the
// text is dropped and the operation still succeeds.
void store(void* client, StoreClientTextProc proc, std::string_view value)
{
    if (!client || !proc)
        return;
    // The length goes out as an XMP_StringLen, and a larger size is refused here before the cast
    // could cut it.
    if (value.size() > 0xFFFFFFFFu)
        throw XMP_Error(kXMPErr_BadValue, "XMP core: text longer than 4 GiB");
    proc(client, value.data(), static_cast<XMP_StringLen>(value.size()));
}

// The simple value at a path, for the typed reads; nullptr when absent.
const std::string* simpleValue(XMPMetaRef meta, const char* ns, const char* path, XMP_OptionBits* options)
{
    // The returned pointer leads into the node itself and holds only until the model changes.
    const XMPNode* node = object(meta).find(text(ns, "namespace"), text(path, "path"));
    if (!node)
        return nullptr;
    // Set before the kind is checked, so a caller that gets the error below can still see from the
    // options what form the property has.
    if (options)
        *options = node->options();
    if (node->kind != NodeKind::Simple)
        throw XMP_Error(kXMPErr_BadXPath, std::string("Property ") + path + " is a struct or an array, not a simple value");
    return &node->value;
}

// Shared body of the typed reads. An absent property is no failure: int32Result keeps its reset
// value and neither output is touched. T comes from the value pointer, so the result of convert
// must convert to it.
template <class T, class Convert>
void readTyped(XMPMetaRef meta, const char* ns, const char* path, T* value, XMP_OptionBits* options,
               CoreCallResult* r, Convert convert)
{
    guard(r, [&](CoreCallResult& out) {
        const std::string* v = simpleValue(meta, ns, path, options);
        if (!v)
            return;
        // Converted into a local first: if the text does not convert, the caller's value stays as
        // it was. A null value pointer still runs the conversion, which makes the call a test of
        // the text.
        const T converted = convert(*v);
        if (value)
            *value = converted;
        out.int32Result = 1;
    });
}

// Typed values are stored as text, so they go through the same writeText as plain strings and
// follow its option rules. The arguments are checked inside the guard because text() and object()
// throw.
void writeString(XMPMetaRef meta, const char* ns, const char* path, const std::string& value,
                 XMP_OptionBits options, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        object(meta).writeText(text(ns, "namespace"), text(path, "path"), value, options);
    });
}

// Finds a prefix that resolves back to uri, so that a path built with it can be used for a later
// lookup.
std::string prefixFor(const XMPMetaObject& meta, const std::string& uri)
{
    if (auto p = NamespaceRegistry::instance().prefixOf(uri))
        return *p;
    // A packet's own prefix is taken only if it leads back to the same URI. If the packet binds
    // "a" to one URI and the registry binds "a" to another, resolvePrefix gives the registry's,
    // and the packet's prefix would name the wrong namespace.
    if (auto it = meta.packetPrefixes().find(uri); it != meta.packetPrefixes().end() &&
                                                   meta.resolvePrefix(it->second) == uri)
        return it->second;
    // Last resort: the URI is registered under a prefix based on "ns". This changes the shared
    // registry even though the metadata object is const.
    return NamespaceRegistry::instance().registerNamespace(uri, "ns");
}

// Walks depth first: the node's own value, then its children, then its qualifiers. Structs and
// arrays are not reported themselves, so an empty one leaves no trace. The visitor gets pointers
// that end with its call, and it must not change the model, because the loops hold references into
// its vectors.
void visitLeaves(const XMPMetaObject& meta, const XMPNode& node, const std::string& schema,
                 const std::string& path, void* context, PropertyVisitorProc visit)
{
    // There is no return after the visit, since a simple node can still carry qualifiers.
    if (node.kind == NodeKind::Simple)
        visit(context, schema.c_str(), path.c_str(), node.value.c_str(), node.options());
    // Paths are built by appending: GCC 12 at -O3 warns falsely about chains of operator+.
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const XMPNode& c = node.children[i];
        std::string childPath = path;
        if (node.kind == NodeKind::Array) {
            childPath += '[';
            // Path indexes count from 1, so children[0] becomes "[1]", as ReadArrayItem expects.
            childPath += std::to_string(i + 1);
            childPath += ']';
        } else {
            childPath += '/';
            childPath += prefixFor(meta, c.ns);
            childPath += ':';
            childPath += c.name;
        }
        visitLeaves(meta, c, schema, childPath, context, visit);
    }
    // Qualifiers are added with "/?": the language of the first item of dc:title comes out as
    // dc:title[1]/?xml:lang.
    for (const XMPNode& q : node.qualifiers) {
        std::string qualifierPath = path;
        qualifierPath += "/?";
        // The XML namespace gets its fixed prefix without asking the registry.
        qualifierPath += q.ns == xmp_ns::kXML ? std::string("xml") : prefixFor(meta, q.ns);
        qualifierPath += ':';
        qualifierPath += q.name;
        visitLeaves(meta, q, schema, qualifierPath, context, visit);
    }
}

} // namespace

// The caller owns the new object through the returned pointer and gives it up with
// ReleaseMetadata, not with delete.
void NewMetadata(CoreCallResult* r)
{
    guard(r, [](CoreCallResult& out) { out.ptrResult = new XMPMetaObject; });
}

// A deep state copy is made by the copy constructor, and the result is a separate object that
// needs its own release.
void CloneMetadata(XMPMetaRef meta, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) { out.ptrResult = new XMPMetaObject(object(meta)); });
}

void AddMetadataRef(XMPMetaRef meta, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) { object(meta).addRef(); });
}

// Gives up one reference and deletes the object when release() says it was the last. Null is
// ignored here, while AddMetadataRef treats it as an error.
void ReleaseMetadata(XMPMetaRef meta, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        if (meta && meta->release()) {
            // Has to be read before the delete, after which meta can no longer be used.
            const bool large = meta->parsedLength() >= kLargeModel;
            delete meta;
            // The model of a large packet is many small blocks, which the allocator keeps for
            // itself when they go; the next large buffers (a packet's text) would come on top.
            if (large)
                ReturnFreedMemory();
        }
    });
}

void ParsePacket(XMPMetaRef meta, const char* packet, XMP_StringLen length, XMP_OptionBits options,
                 CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        if (options != 0)
            throw XMP_Error(kXMPErr_BadOptions, "ParsePacket: unsupported option bits");
        // A null packet is accepted with length 0 and parsed as empty text; only null with a
        // length is an error. The text need not end in a zero, since the length travels along.
        if (!packet && length)
            throw XMP_Error(kXMPErr_BadParam, "ParsePacket: null packet text");
        object(meta).parse(std::string_view(packet ? packet : "", length));
    });
}

void SerializePacket(XMPMetaRef meta, void* clientString, BeginClientTextProc begin, AppendClientTextProc append,
                     XMP_OptionBits options, XMP_StringLen padding, const char* newline,
                     const char* indent, XMP_Index baseIndent, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        SerializeSettings s;
        s.options = options;
        s.padding = padding;
        // Null strings become empty ones, because building a std::string from null is undefined.
        s.newline = newline ? newline : "";
        s.indent = indent ? indent : "";
        s.baseIndent = baseIndent;
        // The local name hides the helper object(), so the call names its namespace; without it,
        // it would refer to the variable being initialised.
        const XMPMetaObject& object = xmp_core::object(meta);
        // The sink's first callback takes the total size and the second takes pieces of text.
        // Checking the total also covers the cast of each piece, as a piece is no longer than the
        // whole. Without a client string the output is dropped, but errors are still reported.
        object.serialize(s, TextSink{[&](std::size_t total) {
                                         if (total > 0xFFFFFFFFu)
                                             throw XMP_Error(kXMPErr_BadValue, "XMP core: text longer than 4 GiB");
                                         if (clientString && begin) begin(clientString, total);
                                     },
                                     [&](std::string_view piece) {
                                         if (clientString && append)
                                             append(clientString, piece.data(), static_cast<XMP_StringLen>(piece.size()));
                                     }});
    });
}

void ReadText(XMPMetaRef meta, const char* ns, const char* path, void* clientString,
              StoreClientTextProc storeText, XMP_OptionBits* options, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) {
        const XMPNode* node = object(meta).find(text(ns, "namespace"), text(path, "path"));
        if (!node)
            return;
        if (options)
            *options = node->options();
        // A struct or array counts as found but gives empty text; the options tell it apart from a
        // simple property whose value is empty.
        store(clientString, storeText, node->kind == NodeKind::Simple ? node->value : std::string());
        out.int32Result = 1;
    });
}

void ReadArrayItem(XMPMetaRef meta, const char* ns, const char* arrayPath, XMP_Index index,
                   void* clientString, StoreClientTextProc storeText, XMP_OptionBits* options,
                   CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) {
        bool found = false;
        const XMPNode& array = object(meta).findArray(text(ns, "namespace"), text(arrayPath, "path"), &found);
        // The last-item marker becomes the item count: 3 items give index 3 and so children[2]. An
        // empty or absent array gives 0, which the next check turns into "not found".
        if (index == kXMP_ArrayLastItem)
            index = static_cast<XMP_Index>(array.children.size());
        // The test against 1 comes first, because a negative index cast to size_t would become
        // huge.
        if (index < 1 || static_cast<std::size_t>(index) > array.children.size())
            return;
        const XMPNode& item = array.children[static_cast<std::size_t>(index) - 1];
        if (options)
            *options = item.options();
        store(clientString, storeText, item.kind == NodeKind::Simple ? item.value : std::string());
        out.int32Result = 1;
    });
}

// An absent array counts as 0 items, since findArray then returns an empty one. A property that is
// not an array is an error.
void ArrayItemCount(XMPMetaRef meta, const char* ns, const char* arrayPath, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) {
        bool found = false;
        const XMPNode& array = object(meta).findArray(text(ns, "namespace"), text(arrayPath, "path"), &found);
        if (array.children.size() > 0x7FFFFFFF)
            throw XMP_Error(kXMPErr_BadIndex, "ArrayItemCount: array too large");
        out.int32Result = static_cast<XMP_Int32>(array.children.size());
    });
}

// The four typed reads differ only in the converter they pass, and that converter decides which
// texts count as valid.
void ReadBool(XMPMetaRef meta, const char* ns, const char* path, bool* value,
              XMP_OptionBits* options, CoreCallResult* r)
{
    readTyped(meta, ns, path, value, options, r, boolFromText);
}

void ReadInt32(XMPMetaRef meta, const char* ns, const char* path, XMP_Int32* value,
               XMP_OptionBits* options, CoreCallResult* r)
{
    readTyped(meta, ns, path, value, options, r, int32FromText);
}

void ReadInt64(XMPMetaRef meta, const char* ns, const char* path, XMP_Int64* value,
               XMP_OptionBits* options, CoreCallResult* r)
{
    readTyped(meta, ns, path, value, options, r, int64FromText);
}

void ReadDate(XMPMetaRef meta, const char* ns, const char* path, XMPDateValue* value,
              XMP_OptionBits* options, CoreCallResult* r)
{
    readTyped(meta, ns, path, value, options, r, dateFromText);
}

void WriteText(XMPMetaRef meta, const char* ns, const char* path, const char* value,
               XMP_StringLen length, XMP_OptionBits options, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        // Null with length 0 means an empty value, which is also what creating a struct or array
        // requires.
        if (!value && length)
            throw XMP_Error(kXMPErr_BadParam, "WriteText: null text");
        object(meta).writeText(text(ns, "namespace"), text(path, "path"),
                               std::string_view(value ? value : "", length), options);
    });
}

void WriteBool(XMPMetaRef meta, const char* ns, const char* path, bool value,
               XMP_OptionBits options, CoreCallResult* r)
{
    writeString(meta, ns, path, textFromBool(value), options, r);
}

// Widening to 64 bits loses nothing, so both integer writes share one converter.
void WriteInt32(XMPMetaRef meta, const char* ns, const char* path, XMP_Int32 value,
                XMP_OptionBits options, CoreCallResult* r)
{
    writeString(meta, ns, path, textFromInt64(value), options, r);
}

void WriteInt64(XMPMetaRef meta, const char* ns, const char* path, XMP_Int64 value,
                XMP_OptionBits options, CoreCallResult* r)
{
    writeString(meta, ns, path, textFromInt64(value), options, r);
}

void WriteDate(XMPMetaRef meta, const char* ns, const char* path, const XMPDateValue* value,
               XMP_OptionBits options, CoreCallResult* r)
{
    // Uses its own guard instead of writeString, because the null check must come before the
    // conversion and its exception must be caught.
    guard(r, [&](CoreCallResult&) {
        if (!value)
            throw XMP_Error(kXMPErr_BadParam, "WriteDate: null date");
        object(meta).writeText(text(ns, "namespace"), text(path, "path"), textFromDate(*value), options);
    });
}

void AppendItem(XMPMetaRef meta, const char* ns, const char* arrayPath, XMP_OptionBits arrayOptions,
                const char* itemText, XMP_StringLen itemLength, XMP_OptionBits itemOptions,
                CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        // As in WriteText, null with length 0 is an empty text, so an empty item is appended.
        if (!itemText && itemLength)
            throw XMP_Error(kXMPErr_BadParam, "AppendItem: null item text");
        object(meta).appendItem(text(ns, "namespace"), text(arrayPath, "path"), arrayOptions,
                                std::string_view(itemText ? itemText : "", itemLength), itemOptions);
    });
}

// Removing something that does not exist succeeds silently.
void RemoveProperty(XMPMetaRef meta, const char* ns, const char* path, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) { object(meta).removeProperty(text(ns, "namespace"), text(path, "path")); });
}

void DoesPropertyExist(XMPMetaRef meta, const char* ns, const char* path, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) {
        // Structs, arrays and qualifiers count as existing too, not just simple values.
        out.int32Result = object(meta).find(text(ns, "namespace"), text(path, "path")) ? 1 : 0;
    });
}

// The order of the dates comes back in int32Result, but so does the code of a failure: a null date
// leaves 4 there, which is no comparison result.
void CompareDates(const XMPDateValue* left, const XMPDateValue* right, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) {
        if (!left || !right)
            throw XMP_Error(kXMPErr_BadParam, "CompareDates: null date");
        out.int32Result = compareDates(*left, *right);
    });
}

void ConvertToDate(const char* value, XMP_StringLen length, XMPDateValue* date, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        // The date is required, while a null value passes with length 0 and goes to the converter
        // as empty text.
        if ((!value && length) || !date)
            throw XMP_Error(kXMPErr_BadParam, "ConvertToDate: null argument");
        *date = dateFromText(std::string_view(value ? value : "", length));
    });
}

void ConvertFromDate(const XMPDateValue* date, void* clientString, StoreClientTextProc storeText,
                     CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        if (!date)
            throw XMP_Error(kXMPErr_BadParam, "ConvertFromDate: null date");
        store(clientString, storeText, textFromDate(*date));
    });
}

void RegisterNamespace(const char* uri, const char* suggestedPrefix, void* clientString,
                       StoreClientTextProc storeText, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) {
        bool asSuggested = false;
        const std::string prefix = NamespaceRegistry::instance().registerNamespace(
            text(uri, "namespace URI"), text(suggestedPrefix, "prefix"), &asSuggested);
        // The client gets the prefix really in use, which may differ from the suggestion;
        // int32Result is 1 only if the suggestion was taken.
        store(clientString, storeText, prefix);
        out.int32Result = asSuggested ? 1 : 0;
    });
}

void GetNamespacePrefix(const char* uri, void* clientString, StoreClientTextProc storeText,
                        CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) {
        // For an unknown URI the callback is not called, so the client's string keeps its old
        // content.
        if (auto p = NamespaceRegistry::instance().prefixOf(text(uri, "namespace URI"))) {
            store(clientString, storeText, *p);
            out.int32Result = 1;
        }
    });
}

void GetNamespaceURI(const char* prefix, void* clientString, StoreClientTextProc storeText,
                     CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) {
        std::string_view p = text(prefix, "prefix");
        // Accepts the prefix with or without its colon: "dc:" is looked up as "dc". Just one colon
        // is removed.
        if (!p.empty() && p.back() == ':')
            p.remove_suffix(1);
        if (auto uri = NamespaceRegistry::instance().uriOf(p)) {
            store(clientString, storeText, *uri);
            out.int32Result = 1;
        }
    });
}

void ListProperties(XMPMetaRef meta, void* context, PropertyVisitorProc visit, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult&) {
        if (!visit)
            throw XMP_Error(kXMPErr_BadParam, "ListProperties: null visitor");
        const XMPMetaObject& m = object(meta);
        // The schema stays that of the top-level property for the whole subtree, even where a
        // field has another namespace; the field's prefix in the path shows that one.
        for (const XMPNode& p : m.model().properties)
            visitLeaves(m, p, p.ns, prefixFor(m, p.ns) + ":" + p.name, context, visit);
    });
}

// A null object on either side is a failure, not a difference.
void SameDataModel(XMPMetaRef left, XMPMetaRef right, CoreCallResult* r)
{
    guard(r, [&](CoreCallResult& out) { out.int32Result = sameModel(object(left).model(), object(right).model()) ? 1 : 0; });
}

} // namespace xmp_core
