#pragma once
// The C boundary between the host's XMP files library and the plug-in: the error record, the
// host's service table and the plug-in API table (defined by the C header), their layout pinned,
// and the codes under the names the plug-in's C++ code uses.

#include <cstddef>
#include <cstdint>

// One definition of the layout, in C, for hosts built elsewhere as well.
#include "plugin/include/mxfxmp/plugin.h"

#include "sdk/xmp/XMP_Const.hpp"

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
// The C++ date record the plug-in fills has the layout the C header gives.
static_assert(sizeof(XMPDateValue) == 40 && offsetof(XMPDateValue, hasDate) == 24 &&
              offsetof(XMPDateValue, tzSign) == 27 && offsetof(XMPDateValue, tzHour) == 28 &&
              offsetof(XMPDateValue, nanoSecond) == 36);

// Codes every entry presets before it does anything; they stay when an entry fails without an
// XMP_Error of its own.
enum : std::int32_t {
    kPluginCode_Success = kMXFXMP_Success,
    kPluginCode_Initialize = kMXFXMP_CodeInitialize,
    kPluginCode_Shutdown = kMXFXMP_CodeShutdown,
    kPluginCode_CreateHandler = kMXFXMP_CodeCreateHandler,
    kPluginCode_DeleteHandler = kMXFXMP_CodeDeleteHandler,
    kPluginCode_ReadPacket = kMXFXMP_CodeReadPacket,
    kPluginCode_StorePacket = kMXFXMP_CodeStorePacket,
    kPluginCode_StorePacketCopy = kMXFXMP_CodeStorePacketCopy,
    kPluginCode_Import = kMXFXMP_CodeImport,
    kPluginCode_Export = kMXFXMP_CodeExport,
    kPluginCode_MatchFileFormat = kMXFXMP_CodeMatchFileFormat,
    kPluginCode_MatchFolderFormat = kMXFXMP_CodeMatchFolderFormat,
    kPluginCode_SetHostAPI = kMXFXMP_CodeSetHostAPI,
    kPluginCode_QueryFileModDate = kMXFXMP_CodeQueryFileModDate,
    kPluginCode_FillMetadataFiles = kMXFXMP_CodeFillMetadataFiles,
    kPluginCode_GetAssociatedResources = kMXFXMP_CodeGetAssociatedResources,
    kPluginCode_IsMetadataWritable = kMXFXMP_CodeIsMetadataWritable,
};

// What an instance reports through the host's error notifier (severity 0).
enum : std::int32_t {
    kPluginReport_Update = kMXFXMP_ReportUpdate,
    kPluginReport_Restored = kMXFXMP_ReportRestored,
    kPluginReport_ReadWarning = kMXFXMP_ReportReadWarning,
};

// The plug-in's own open flags (beside 0x1 read and 0x2 update).
inline constexpr std::uint32_t kOpenFlag_PlanOnly = kMXFXMP_OpenPlanOnly;
inline constexpr std::uint32_t kOpenFlag_KeepBackup = kMXFXMP_OpenKeepBackup;
inline constexpr std::uint32_t kOpenFlag_RestoreBackup = kMXFXMP_OpenRestoreBackup;
inline constexpr std::uint32_t kOpenFlag_PrivateMask = kMXFXMP_OpenPrivateFlags;
