#pragma once
// The C boundary between the host's XMP files library and the plug-in: the error record, the
// host's service table and the plug-in API table, laid out exactly as both sides expect them
// (little-endian, 8-byte pointers).

#include <cstddef>
#include <cstdint>

extern "C" {

using XMP_Bool = std::uint8_t;

// Crosses every entry; code -1 means success. The message is only written when there is one.
struct ErrorRecord {
    std::int32_t code;
    std::uint32_t reserved;
    const char* message;
};

// Opaque things the host hands through without the plug-in looking inside.
using XMP_FileRef = void*;
using XMP_MetaRef = void*;
using XMP_ListRef = void*;
using XMP_PluginHandle = void*;
struct XMPDateValue;
struct ProgressNotifierRecord;

// Host services.
using BufferAllocatorProc = void (*)(void** buffer, std::uint32_t size, ErrorRecord* record);
using RequestAPISuiteProc = void (*)(const char* name, std::uint32_t version, void** suite,
                                     ErrorRecord* record);
using SetStringListProc = void (*)(XMP_ListRef list, const char* const* items,
                                   std::uint32_t count);
using ErrorWrapperProc = XMP_Bool (*)(void* clientProc, void* clientContext, const char* path,
                                      std::uint8_t severity, std::int32_t code,
                                      const char* message);

// The text buffer suite: the plug-in uses only its first entry.
struct TextBufferSuite {
    BufferAllocatorProc allocateBuffer;
};

struct HostAPI {
    std::uint32_t size;
    std::uint32_t version;
    void* fileIOSuite;
    TextBufferSuite* textBufferSuite;
    void* errorSuite;
    void* progressSuite;
    RequestAPISuiteProc requestAPISuite;
};

struct ErrorNotifierRecord {
    ErrorWrapperProc wrapperProc;
    void* clientProc;
    void* clientContext;
    std::uint32_t limit;
};

// Entries of the plug-in API table, in table order.
using ShutdownPluginProc = std::int32_t (*)(ErrorRecord*);
using SetHostAPIProc = std::int32_t (*)(HostAPI*, std::int32_t* code);
using CreateHandlerInstanceProc = std::int32_t (*)(const char* uid, const char* path,
                                                   std::uint32_t formatCode,
                                                   std::uint32_t handlerFlags,
                                                   std::uint32_t openFlags,
                                                   XMP_PluginHandle* handle, ErrorRecord*);
using DeleteHandlerInstanceProc = std::int32_t (*)(XMP_PluginHandle, ErrorRecord*);
using MatchFileFormatProc = std::int32_t (*)(const char* uid, const char* path,
                                             XMP_FileRef file, XMP_Bool* matches, ErrorRecord*);
using MatchFolderFormatProc = std::int32_t (*)(const char* uid, const char* rootPath,
                                               const char* gpName, const char* parentName,
                                               const char* leafName, XMP_Bool* matches,
                                               ErrorRecord*);
using QueryFileModDateProc = std::int32_t (*)(XMP_PluginHandle, XMP_Bool* ok,
                                              XMPDateValue* modDate, ErrorRecord*);
using ReadPacketProc = std::int32_t (*)(XMP_PluginHandle, XMP_FileRef file, const char** packet,
                                        ErrorRecord*);
using StorePacketProc = std::int32_t (*)(XMP_PluginHandle, XMP_FileRef file, XMP_Bool safeUpdate,
                                         const char* packet, ErrorRecord*);
using StorePacketCopyProc = std::int32_t (*)(XMP_PluginHandle, XMP_FileRef source,
                                             XMP_FileRef copy, const char* packet, ErrorRecord*);
using ImportNativeToMetaProc = std::int32_t (*)(XMP_PluginHandle, XMP_MetaRef meta, ErrorRecord*);
using ExportMetaToNativeProc = std::int32_t (*)(XMP_PluginHandle, XMP_MetaRef meta, ErrorRecord*);
using FillMetadataFilesProc = std::int32_t (*)(XMP_PluginHandle, XMP_ListRef list,
                                               SetStringListProc setList, ErrorRecord*);
using ImportNativeToTextProc = std::int32_t (*)(XMP_PluginHandle, const char** packet,
                                                ErrorRecord*, void* further);
using ExportTextToNativeProc = std::int32_t (*)(XMP_PluginHandle, const char* packet,
                                                ErrorRecord*, void* further);
using GetAssociatedResourcesProc = std::int32_t (*)(XMP_PluginHandle, XMP_ListRef list,
                                                    SetStringListProc setList, ErrorRecord*);
using IsMetadataWritableProc = std::int32_t (*)(XMP_PluginHandle, XMP_Bool* writable,
                                                ErrorRecord*);
using ImportNativeToTextExProc = std::int32_t (*)(XMP_PluginHandle, const char** packet,
                                                  ErrorRecord*, void* further1, void* further2);
using SetErrorNotifierProc = std::int32_t (*)(XMP_PluginHandle, const ErrorNotifierRecord*,
                                              ErrorRecord*);
using CreateHandlerInstance2Proc = std::int32_t (*)(const char* uid, const char* path,
                                                    std::uint32_t formatCode,
                                                    std::uint32_t handlerFlags,
                                                    std::uint32_t openFlags,
                                                    XMP_PluginHandle* handle, ErrorRecord*,
                                                    const ErrorNotifierRecord*,
                                                    const ProgressNotifierRecord*);
using SetProgressNotifierProc = std::int32_t (*)(XMP_PluginHandle, const ProgressNotifierRecord*,
                                                 ErrorRecord*, void* further);

struct PluginAPI {
    std::uint32_t size;
    std::uint32_t version;
    ShutdownPluginProc shutdownPlugin;
    SetHostAPIProc setHostAPI;
    CreateHandlerInstanceProc createHandlerInstance;
    DeleteHandlerInstanceProc deleteHandlerInstance;
    MatchFileFormatProc matchFileFormat;
    MatchFolderFormatProc matchFolderFormat;
    QueryFileModDateProc queryFileModDate;
    ReadPacketProc readPacket;
    StorePacketProc storePacket;
    StorePacketCopyProc storePacketCopy;
    ImportNativeToMetaProc importNativeToMeta;
    ExportMetaToNativeProc exportMetaToNative;
    FillMetadataFilesProc fillMetadataFiles;
    ImportNativeToTextProc importNativeToText;
    ExportTextToNativeProc exportTextToNative;
    GetAssociatedResourcesProc getAssociatedResources;
    IsMetadataWritableProc isMetadataWritable;
    ImportNativeToTextExProc importNativeToTextEx;
    SetErrorNotifierProc setErrorNotifier;
    CreateHandlerInstance2Proc createHandlerInstance2;
    SetProgressNotifierProc setProgressNotifier;
};

using InitializePluginProc = std::int32_t (*)(const char* moduleID, PluginAPI* pluginAPI,
                                              ErrorRecord* record);
using InitializePlugin2Proc = std::int32_t (*)(const char* moduleID, HostAPI* hostAPI,
                                               PluginAPI* pluginAPI, ErrorRecord* record);

} // extern "C"

// The layout is a contract with hosts built elsewhere: pin it.
static_assert(sizeof(void*) == 8, "the plug-in tables assume 8-byte pointers");
static_assert(sizeof(ErrorRecord) == 16 && offsetof(ErrorRecord, message) == 8);
static_assert(sizeof(HostAPI) == 48 && offsetof(HostAPI, requestAPISuite) == 40);
static_assert(sizeof(ErrorNotifierRecord) == 32 && offsetof(ErrorNotifierRecord, limit) == 24);
static_assert(sizeof(PluginAPI) == 176);
static_assert(offsetof(PluginAPI, shutdownPlugin) == 8);
static_assert(offsetof(PluginAPI, exportMetaToNative) == 96);
static_assert(offsetof(PluginAPI, fillMetadataFiles) == 104);
static_assert(offsetof(PluginAPI, getAssociatedResources) == 128);
static_assert(offsetof(PluginAPI, isMetadataWritable) == 136);
static_assert(offsetof(PluginAPI, importNativeToTextEx) == 144);
static_assert(offsetof(PluginAPI, setProgressNotifier) == 168);

// Codes every entry presets before it does anything; they stay when an entry fails without an
// XMP_Error of its own.
enum : std::int32_t {
    kPluginCode_Success = -1,
    kPluginCode_Initialize = 501,
    kPluginCode_Shutdown = 502,
    kPluginCode_CreateHandler = 503,
    kPluginCode_DeleteHandler = 504,
    kPluginCode_ReadPacket = 505,
    kPluginCode_StorePacket = 506,
    kPluginCode_StorePacketCopy = 507,
    kPluginCode_Import = 508,
    kPluginCode_Export = 509,
    kPluginCode_MatchFileFormat = 510,
    kPluginCode_MatchFolderFormat = 511,
    kPluginCode_SetHostAPI = 512,
    kPluginCode_QueryFileModDate = 513,
    kPluginCode_FillMetadataFiles = 514,
    kPluginCode_GetAssociatedResources = 515,
    kPluginCode_IsMetadataWritable = 516,
};
