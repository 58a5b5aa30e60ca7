#pragma once
// The client class of the XMP core. It owns one reference to a core metadata object and turns
// every core failure into an XMP_Error. Copies share the object; Clone() makes a separate one.

#include "sdk/xmp/XMPCore.hpp"
#include "sdk/xmp/XMP_AssertNotifier.hpp"
#include "sdk/xmp/XMP_Const.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

template <class tStringObj>
class TXMPMeta {
public:
    using XMPMetaRef = xmp_core::XMPMetaRef;

    TXMPMeta() { ref_ = static_cast<XMPMetaRef>(call([](auto* r) { xmp_core::NewMetadata(r); }).ptrResult); }

    // Shares an object handed over by another party (the host); adds a reference.
    explicit TXMPMeta(XMPMetaRef ref) : ref_(ref)
    {
        if (!ref_)
            throw XMP_Error(kXMPErr_BadParam, "TXMPMeta: null metadata reference");
        call([&](auto* r) { xmp_core::AddMetadataRef(ref_, r); });
    }

    TXMPMeta(const char* packet, XMP_StringLen length) : TXMPMeta() { ParsePacket(packet, length); }

    TXMPMeta(const TXMPMeta& other) : TXMPMeta(other.ref_) {}
    TXMPMeta(TXMPMeta&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    TXMPMeta& operator=(TXMPMeta other) noexcept
    {
        std::swap(ref_, other.ref_);
        return *this;
    }
    ~TXMPMeta()
    {
        if (ref_) {
            xmp_core::CoreCallResult r;
            xmp_core::ReleaseMetadata(ref_, &r);
        }
    }

    XMPMetaRef GetInternalRef() const { return ref_; }

    TXMPMeta Clone() const
    {
        auto fresh = static_cast<XMPMetaRef>(call([&](auto* r) { xmp_core::CloneMetadata(ref_, r); }).ptrResult);
        return TXMPMeta(Adopt{}, fresh);
    }

    // Replaces the whole content with the packet's; an empty text gives an empty object.
    void ParsePacket(const char* text, XMP_StringLen length, XMP_OptionBits options = 0)
    {
        call([&](auto* r) { xmp_core::ParsePacket(ref_, text, length, options, r); });
    }
    void ParsePacket(const tStringObj& text, XMP_OptionBits options = 0)
    {
        ParsePacket(text.data(), length(text), options);
    }

    void SerializePacket(tStringObj* out, XMP_OptionBits options = 0, XMP_StringLen padding = 0,
                         const char* newline = "", const char* indent = "", XMP_Index baseIndent = 0) const
    {
        call([&](auto* r) {
            xmp_core::SerializePacket(ref_, out, &beginText, &appendText, options, padding, newline, indent, baseIndent,
                                      r);
        });
    }

    // The serialised text handed to `sink(std::string_view piece)` in pieces, never held whole;
    // returns its length. What the sink raises stops the serialisation and passes out as it is.
    template <class Sink>
    std::size_t SerializeInPieces(Sink&& sink, XMP_OptionBits options = 0, XMP_StringLen padding = 0,
                                  const char* newline = "", const char* indent = "", XMP_Index baseIndent = 0) const
    {
        struct Context {
            std::remove_reference_t<Sink>& sink;
            std::size_t total = 0;
            std::exception_ptr failure;
        } context{sink, 0, nullptr};
        const auto begin = [](void* c, std::size_t total) { static_cast<Context*>(c)->total = total; };
        const auto append = [](void* c, const char* text, XMP_StringLen n) {
            auto& self = *static_cast<Context*>(c);
            try {
                self.sink(std::string_view(text, n));
            } catch (...) {
                self.failure = std::current_exception();
                throw;
            }
        };
        xmp_core::CoreCallResult r;
        xmp_core::SerializePacket(ref_, &context, begin, append, options, padding, newline, indent, baseIndent, &r);
        if (context.failure)
            std::rethrow_exception(context.failure);
        if (r.errMessage)
            throw XMP_Error(r.int32Result, std::string(r.errMessage));
        return context.total;
    }

    bool ReadText(const char* ns, const char* path, tStringObj* value, XMP_OptionBits* options = nullptr) const
    {
        return call([&](auto* r) { xmp_core::ReadText(ref_, ns, path, value, &store, options, r); }).int32Result != 0;
    }
    bool ReadArrayItem(const char* ns, const char* arrayPath, XMP_Index index, tStringObj* value,
                       XMP_OptionBits* options = nullptr) const
    {
        return call([&](auto* r) {
                   xmp_core::ReadArrayItem(ref_, ns, arrayPath, index, value, &store, options, r);
               }).int32Result != 0;
    }
    XMP_Index ArrayItemCount(const char* ns, const char* arrayPath) const
    {
        return call([&](auto* r) { xmp_core::ArrayItemCount(ref_, ns, arrayPath, r); }).int32Result;
    }
    bool ReadBool(const char* ns, const char* path, bool* value, XMP_OptionBits* options = nullptr) const
    {
        return call([&](auto* r) { xmp_core::ReadBool(ref_, ns, path, value, options, r); }).int32Result != 0;
    }
    bool ReadInt32(const char* ns, const char* path, XMP_Int32* value, XMP_OptionBits* options = nullptr) const
    {
        return call([&](auto* r) { xmp_core::ReadInt32(ref_, ns, path, value, options, r); }).int32Result != 0;
    }
    bool ReadInt64(const char* ns, const char* path, XMP_Int64* value, XMP_OptionBits* options = nullptr) const
    {
        return call([&](auto* r) { xmp_core::ReadInt64(ref_, ns, path, value, options, r); }).int32Result != 0;
    }
    bool ReadDate(const char* ns, const char* path, XMPDateValue* value, XMP_OptionBits* options = nullptr) const
    {
        return call([&](auto* r) { xmp_core::ReadDate(ref_, ns, path, value, options, r); }).int32Result != 0;
    }
    bool DoesPropertyExist(const char* ns, const char* path) const
    {
        return call([&](auto* r) { xmp_core::DoesPropertyExist(ref_, ns, path, r); }).int32Result != 0;
    }

    void WriteText(const char* ns, const char* path, const char* value, XMP_OptionBits options = 0)
    {
        const XMP_StringLen n = value ? length(std::string_view(value)) : 0;
        call([&](auto* r) { xmp_core::WriteText(ref_, ns, path, value, n, options, r); });
    }
    void WriteText(const char* ns, const char* path, const tStringObj& value, XMP_OptionBits options = 0)
    {
        call([&](auto* r) { xmp_core::WriteText(ref_, ns, path, value.data(), length(value), options, r); });
    }
    void WriteBool(const char* ns, const char* path, bool value, XMP_OptionBits options = 0)
    {
        call([&](auto* r) { xmp_core::WriteBool(ref_, ns, path, value, options, r); });
    }
    void WriteInt32(const char* ns, const char* path, XMP_Int32 value, XMP_OptionBits options = 0)
    {
        call([&](auto* r) { xmp_core::WriteInt32(ref_, ns, path, value, options, r); });
    }
    void WriteInt64(const char* ns, const char* path, XMP_Int64 value, XMP_OptionBits options = 0)
    {
        call([&](auto* r) { xmp_core::WriteInt64(ref_, ns, path, value, options, r); });
    }
    void WriteDate(const char* ns, const char* path, const XMPDateValue& value, XMP_OptionBits options = 0)
    {
        call([&](auto* r) { xmp_core::WriteDate(ref_, ns, path, &value, options, r); });
    }
    // Appends an item; the array is created with arrayOptions' form when absent.
    void AppendItem(const char* ns, const char* arrayPath, XMP_OptionBits arrayOptions, const char* itemValue,
                    XMP_OptionBits itemOptions = 0)
    {
        const XMP_StringLen n = itemValue ? length(std::string_view(itemValue)) : 0;
        call([&](auto* r) { xmp_core::AppendItem(ref_, ns, arrayPath, arrayOptions, itemValue, n, itemOptions, r); });
    }
    void AppendItem(const char* ns, const char* arrayPath, XMP_OptionBits arrayOptions, const tStringObj& itemValue,
                    XMP_OptionBits itemOptions = 0)
    {
        call([&](auto* r) {
            xmp_core::AppendItem(ref_, ns, arrayPath, arrayOptions, itemValue.data(), length(itemValue), itemOptions, r);
        });
    }
    // Removing an absent property is not a failure.
    void RemoveProperty(const char* ns, const char* path)
    {
        call([&](auto* r) { xmp_core::RemoveProperty(ref_, ns, path, r); });
    }

    // visit(ns, path, value, options) for every simple value, in document order.
    template <class Visitor>
    void ListProperties(Visitor&& visit) const
    {
        auto thunk = [](void* ctx, const char* ns, const char* path, const char* value, XMP_OptionBits options) {
            (*static_cast<std::remove_reference_t<Visitor>*>(ctx))(ns, path, value, options);
        };
        call([&](auto* r) { xmp_core::ListProperties(ref_, &visit, thunk, r); });
    }

    // Same data model, whatever prefixes either packet used.
    bool SameDataModel(const TXMPMeta& other) const
    {
        return call([&](auto* r) { xmp_core::SameDataModel(ref_, other.ref_, r); }).int32Result != 0;
    }

    // Negative, zero or positive; dates with zones compare as instants.
    static int CompareDates(const XMPDateValue& left, const XMPDateValue& right)
    {
        return call([&](auto* r) { xmp_core::CompareDates(&left, &right, r); }).int32Result;
    }
    static void ConvertToDate(const tStringObj& text, XMPDateValue* date)
    {
        call([&](auto* r) { xmp_core::ConvertToDate(text.data(), length(text), date, r); });
    }
    static void ConvertFromDate(const XMPDateValue& date, tStringObj* text)
    {
        call([&](auto* r) { xmp_core::ConvertFromDate(&date, text, &store, r); });
    }

    static void GetAssertNotifier(xmp_core::AssertNotifierProc* proc, void** context)
    {
        xmp_core::GetAssertNotifier(proc, context);
    }

    // True when the suggested prefix was taken; registeredPrefix receives the one in use.
    static bool RegisterNamespace(const char* uri, const char* suggestedPrefix, tStringObj* registeredPrefix = nullptr)
    {
        return call([&](auto* r) {
                   xmp_core::RegisterNamespace(uri, suggestedPrefix, registeredPrefix, &store, r);
               }).int32Result != 0;
    }
    static bool GetNamespacePrefix(const char* uri, tStringObj* prefix)
    {
        return call([&](auto* r) { xmp_core::GetNamespacePrefix(uri, prefix, &store, r); }).int32Result != 0;
    }
    static bool GetNamespaceURI(const char* prefix, tStringObj* uri)
    {
        return call([&](auto* r) { xmp_core::GetNamespaceURI(prefix, uri, &store, r); }).int32Result != 0;
    }

private:
    struct Adopt {};
    TXMPMeta(Adopt, XMPMetaRef ref) : ref_(ref) {}

    template <class Op>
    static xmp_core::CoreCallResult call(Op&& op)
    {
        xmp_core::CoreCallResult r;
        op(&r);
        if (r.errMessage)
            throw XMP_Error(r.int32Result, std::string(r.errMessage));
        return r;
    }

    static void store(void* client, const char* text, XMP_StringLen n)
    {
        static_cast<tStringObj*>(client)->assign(text, n);
    }
    // The client string takes the serialised text in place: room for all of it first (made apart,
    // so that a failure leaves the string as it was), then the pieces.
    static void beginText(void* client, std::size_t total)
    {
        tStringObj fresh;
        fresh.reserve(total);
        static_cast<tStringObj*>(client)->swap(fresh);
    }
    static void appendText(void* client, const char* text, XMP_StringLen n)
    {
        static_cast<tStringObj*>(client)->append(text, n);
    }

    template <class S>
    static XMP_StringLen length(const S& s)
    {
        if (s.size() > 0xFFFFFFFFu)
            throw XMP_Error(kXMPErr_BadParam, "TXMPMeta: text longer than 4 GiB");
        return static_cast<XMP_StringLen>(s.size());
    }

    XMPMetaRef ref_ = nullptr;
};
