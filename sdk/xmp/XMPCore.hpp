#pragma once
// The XMP core's operations. Nothing is thrown across them: every operation fills a
// CoreCallResult, and the client class (TXMPMeta) turns a failure text into an XMP_Error.

#include "sdk/xmp/XMP_Const.hpp"

#include <cstddef>

namespace xmp_core {

class XMPMetaObject;
using XMPMetaRef = XMPMetaObject*;

struct CoreCallResult {
    const char* errMessage = nullptr; // set on failure; valid until the next call on this thread
    void* ptrResult = nullptr;
    double floatResult = 0;
    XMP_Int64 int64Result = 0;
    XMP_Int32 int32Result = 0; // the error code on failure
};

// Replaces the client's string contents with text[0, length).
using StoreClientTextProc = void (*)(void* clientString, const char* text, XMP_StringLen length);
// Called once per leaf of the data model by ListProperties.
using PropertyVisitorProc = void (*)(void* context, const char* ns, const char* path,
                                     const char* value, XMP_OptionBits options);

void NewMetadata(CoreCallResult* r);
void CloneMetadata(XMPMetaRef meta, CoreCallResult* r);
void AddMetadataRef(XMPMetaRef meta, CoreCallResult* r);
void ReleaseMetadata(XMPMetaRef meta, CoreCallResult* r);

void ParsePacket(XMPMetaRef meta, const char* text, XMP_StringLen length, XMP_OptionBits options,
                 CoreCallResult* r);
// Serialised text reaches the client in pieces, never whole in the core: `begin` with its whole
// length (the client string is to be emptied and made room for), then `append` for each piece.
// On a refusal neither is called and the client string is as it was.
using BeginClientTextProc = void (*)(void* clientString, std::size_t totalLength);
using AppendClientTextProc = void (*)(void* clientString, const char* text, XMP_StringLen length);
void SerializePacket(XMPMetaRef meta, void* clientString, BeginClientTextProc begin, AppendClientTextProc append,
                     XMP_OptionBits options, XMP_StringLen padding, const char* newline,
                     const char* indent, XMP_Index baseIndent, CoreCallResult* r);

void ReadText(XMPMetaRef meta, const char* ns, const char* path, void* clientString,
              StoreClientTextProc store, XMP_OptionBits* options, CoreCallResult* r);
void ReadArrayItem(XMPMetaRef meta, const char* ns, const char* arrayPath, XMP_Index index,
                   void* clientString, StoreClientTextProc store, XMP_OptionBits* options,
                   CoreCallResult* r);
void ArrayItemCount(XMPMetaRef meta, const char* ns, const char* arrayPath, CoreCallResult* r);
void ReadBool(XMPMetaRef meta, const char* ns, const char* path, bool* value,
              XMP_OptionBits* options, CoreCallResult* r);
void ReadInt32(XMPMetaRef meta, const char* ns, const char* path, XMP_Int32* value,
               XMP_OptionBits* options, CoreCallResult* r);
void ReadInt64(XMPMetaRef meta, const char* ns, const char* path, XMP_Int64* value,
               XMP_OptionBits* options, CoreCallResult* r);
void ReadDate(XMPMetaRef meta, const char* ns, const char* path, XMPDateValue* value,
              XMP_OptionBits* options, CoreCallResult* r);

void WriteText(XMPMetaRef meta, const char* ns, const char* path, const char* text,
               XMP_StringLen length, XMP_OptionBits options, CoreCallResult* r);
void WriteBool(XMPMetaRef meta, const char* ns, const char* path, bool value,
               XMP_OptionBits options, CoreCallResult* r);
void WriteInt32(XMPMetaRef meta, const char* ns, const char* path, XMP_Int32 value,
                XMP_OptionBits options, CoreCallResult* r);
void WriteInt64(XMPMetaRef meta, const char* ns, const char* path, XMP_Int64 value,
                XMP_OptionBits options, CoreCallResult* r);
void WriteDate(XMPMetaRef meta, const char* ns, const char* path, const XMPDateValue* value,
               XMP_OptionBits options, CoreCallResult* r);
void AppendItem(XMPMetaRef meta, const char* ns, const char* arrayPath, XMP_OptionBits arrayOptions,
                const char* itemText, XMP_StringLen itemLength, XMP_OptionBits itemOptions,
                CoreCallResult* r);
void RemoveProperty(XMPMetaRef meta, const char* ns, const char* path, CoreCallResult* r);
void DoesPropertyExist(XMPMetaRef meta, const char* ns, const char* path, CoreCallResult* r);

void CompareDates(const XMPDateValue* left, const XMPDateValue* right, CoreCallResult* r);
void ConvertToDate(const char* text, XMP_StringLen length, XMPDateValue* value, CoreCallResult* r);
void ConvertFromDate(const XMPDateValue* value, void* clientString, StoreClientTextProc store,
                     CoreCallResult* r);

void RegisterNamespace(const char* uri, const char* suggestedPrefix, void* clientString,
                       StoreClientTextProc store, CoreCallResult* r);
void GetNamespacePrefix(const char* uri, void* clientString, StoreClientTextProc store,
                        CoreCallResult* r);
void GetNamespaceURI(const char* prefix, void* clientString, StoreClientTextProc store,
                     CoreCallResult* r);

// Every simple value with its full path ("ns:arr[2]/ns:field", "ns:p/?ns:qual"), in order.
void ListProperties(XMPMetaRef meta, void* context, PropertyVisitorProc visit, CoreCallResult* r);
// int32Result 1 when both objects hold the same data model (prefixes aside).
void SameDataModel(XMPMetaRef left, XMPMetaRef right, CoreCallResult* r);

} // namespace xmp_core
