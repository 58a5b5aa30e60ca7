/*
 * mxfxmp/plugin.h - the C interface of the mxfxmp plug-in (libmxfxmp.so, mxfxmp.dll), for
 * writers of hosts that load it. Plain C99 (C11 adds layout checks); also valid C++.
 *
 * The plug-in is a metadata file-handler for MXF files: it reads the AS-11 (UK DPP) descriptive
 * metadata of an MXF file as an XMP packet and writes a changed packet back into the file in
 * place, keeping a sidecar "<media>.xmp" beside it.
 *
 * ---------------------------------------------------------------------------------------------
 * Layout. Every table below is little-endian with 8-byte pointers (x86-64); the sizes and
 * offsets are part of the interface and do not change.
 *
 * Finding the plug-in without running it. The library carries its manifest as two texts: on
 * Linux in the ELF sections ".rsrc.TXT.MODULE_IDENTIFIER" and ".rsrc.TXT.XMPPLUGINUIDS", on
 * Windows as the TXT resources MODULE_IDENTIFIER and XMPPLUGINUIDS. The first is the module
 * identifier followed by CR LF; the second an XML document declaring the handler: its name (the
 * `uid` every handler call takes), its format check (the file's first bytes), format code,
 * handler flags. A third, optional text, ".rsrc.TXT.MXFXMP_BUILD" / MXFXMP_BUILD, names the
 * build ("<version> <build type> <compiler>" and a line end).
 *
 * ---------------------------------------------------------------------------------------------
 * Call order.
 *   1. Load the library and call InitializePlugin2(moduleID, &hostAPI, &pluginAPI, &record)
 *      once, on one thread, before anything else. moduleID is the manifest's module identifier
 *      (without CR LF). Set pluginAPI.size to sizeof(PluginAPI) (176); the plug-in fills the
 *      entries that fit in the size you declare. hostAPI must stay valid until the library is
 *      unloaded.
 *   2. Per file: MatchFileFormat(uid, path, NULL, &matches, &record) if you want the handler's
 *      own format check; CreateHandlerInstance2(uid, path, formatCode, handlerFlags, openFlags,
 *      &handle, &record, &notifier, NULL); then any of ReadPacket, StorePacket, FillMetadataFiles,
 *      GetAssociatedResources, QueryFileModDate, IsMetadataWritable on that handle; finally
 *      DeleteHandlerInstance(handle, &record). An update is ReadPacket then StorePacket on one
 *      instance opened with kMXFXMP_OpenForUpdate: the instance holds the file for itself from
 *      the first to the last call.
 *   3. ShutdownPlugin(&record) once, alone, after every instance was deleted; then unload.
 *
 * Results. Every entry returns the record's final code; -1 (kMXFXMP_Success) is success. Set the
 * record's code to -1 and its message to NULL before each call.
 *
 * Memory.
 *   - Texts the plug-in hands over (ReadPacket's packet, ImportNativeToText's text) come from
 *     the host's own buffer allocator (the first entry of hostAPI.textBufferSuite), asked for
 *     length + 1 bytes: the host owns and frees them.
 *   - Lists (FillMetadataFiles, GetAssociatedResources) reach the host through its list-setting
 *     procedure: first (list, NULL, 0) to empty the list, then (list, items, count) once. The
 *     texts are valid only during that call: copy them.
 *   - ErrorRecord.message points at text owned by the plug-in. It stays readable until the
 *     library is unloaded (identical messages share one copy; after 16 MiB of distinct messages
 *     in one process, further new ones read "(message not kept: too many distinct messages)").
 *   - Everything the host passes in (paths, packets, records) is only read during the call.
 *
 * Threads. Initialisation and ShutdownPlugin run alone. Between them, entries may be called
 * from any number of threads at once, each instance by one thread at a time. The plug-in's
 * shared state (handler registry, dictionaries, error texts) is safe for that.
 *
 * Texts. UTF-8 everywhere: paths, packets, messages. On Windows the plug-in turns paths into
 * UTF-16 itself.
 *
 * Dictionaries. The plug-in needs two files: "Dictionaries/mxf_file.bin" beside the host's
 * executable (the process's, not the library's), and "mxf_file_as11.bin" in the folder the host
 * registers as its "dictionaries" directory. A host registers it by exporting TarnFindDirectory
 * (below) from its executable; without it the plug-in reads no AS-11 metadata. On Linux export
 * it dynamically (-Wl,--export-dynamic-symbol=TarnFindDirectory); on Windows with dllexport.
 *
 * ---------------------------------------------------------------------------------------------
 * What the plug-in tells the host. Besides the error record, an instance reports through the
 * error notifier passed with CreateHandlerInstance2 (or SetErrorNotifier): the plug-in calls
 *     notifier.wrapperProc(notifier.clientProc, notifier.clientContext, path, severity, code,
 *                          message)
 * on the thread of the call that reports, before that call returns; `message` is valid only
 * during the call. Severity 0 and these codes:
 *   900 kMXFXMP_ReportUpdate    after StorePacket stored (or, with kMXFXMP_OpenPlanOnly, planned)
 *   901 kMXFXMP_ReportRestored  the file was rolled back (a journal of an interrupted update, or
 *                               the backup kMXFXMP_OpenRestoreBackup applies)
 *   902 kMXFXMP_ReportReadWarning  the file has AS-11 metadata that could not be decoded: the
 *                               packet lacks its AS-11 values
 * The message is UTF-8 text: a first line "mxfxmp-report 1", then "key: value" lines. Keys:
 *   result            not-maintained | unchanged | in-place | footer | planned-in-place |
 *                     planned-footer | planned-unchanged | rolled-back
 *   partition         header | body | footer      offset   byte offset of that partition
 *   copies            how many copies of the AS-11 metadata were written
 *   bytes-written     file-size-before     file-size-after
 *   changed           one line per property whose item value changed
 *   cause             for warnings: why, and where (file offset)
 * Unknown keys may follow; ignore them. The wrapper's return value is not used.
 *
 * ---------------------------------------------------------------------------------------------
 * Open flags. 0x1 read, 0x2 update, and four of this plug-in's own:
 *   kMXFXMP_OpenPlanOnly      (0x00100000) with update: StorePacket checks and plans the
 *                             update, reports it (900, result planned-*) and writes nothing.
 *   kMXFXMP_OpenKeepBackup    (0x00200000) with update: StorePacket keeps the file's previous
 *                             metadata bytes in "<media>.mxfxmp-backup".
 *   kMXFXMP_OpenRestoreBackup (0x00400000) with update: ReadPacket first puts the backup back
 *                             (only when the file still holds what that update wrote), then
 *                             reports 901.
 *   kMXFXMP_OpenNoSidecar     (0x00800000) with read, on a remote file (s3://, http(s)://):
 *                             ReadPacket looks for no sidecar object (the host listed the
 *                             file's prefix and the listing holds none). Ignored for a local
 *                             file and with update.
 * A plug-in that does not honour a flag it is given refuses the instance (code 4) rather than
 * ignore it.
 */
#ifndef MXFXMP_PLUGIN_H
#define MXFXMP_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t XMP_Bool;

/* Crosses every entry. code -1 means success; message is written only when there is one. */
typedef struct ErrorRecord {
    int32_t code;
    uint32_t reserved;
    const char* message;
} ErrorRecord;

/* Opaque values the host hands through. The MXF handler opens files by path and never reads a
   file reference; pass NULL. */
typedef void* XMP_FileRef;
typedef void* XMP_MetaRef;
typedef void* XMP_ListRef;
typedef void* XMP_PluginHandle;
struct ProgressNotifierRecord; /* accepted and ignored */

/* The date-time record QueryFileModDate fills (40 bytes). In C it is defined here; C++ code of
   the plug-in has its own definition of the same layout. */
struct XMPDateValue;
#ifndef __cplusplus
struct XMPDateValue {
    int32_t year, month, day, hour, minute, second; /* offsets 0 to 20 */
    XMP_Bool hasDate, hasTime, hasTimeZone;          /* 24, 25, 26 */
    int8_t tzSign;                                   /* 27: -1 west of UTC, 0 UTC, +1 east */
    int32_t tzHour, tzMinute, nanoSecond;            /* 28, 32, 36 */
};
#endif

/* Host services. */
typedef void (*BufferAllocatorProc)(void** buffer, uint32_t size, ErrorRecord* record);
typedef void (*RequestAPISuiteProc)(const char* name, uint32_t version, void** suite,
                                    ErrorRecord* record);
typedef void (*SetStringListProc)(XMP_ListRef list, const char* const* items, uint32_t count);
typedef XMP_Bool (*ErrorWrapperProc)(void* clientProc, void* clientContext, const char* path,
                                     uint8_t severity, int32_t code, const char* message);

/* The text buffer suite: the plug-in uses only its first entry. */
typedef struct TextBufferSuite {
    BufferAllocatorProc allocateBuffer;
} TextBufferSuite;

/* The host's table (48 bytes). Version 4 or more: requestAPISuite is required and the plug-in
   asks it once for the "StandardHandler" suite, version 3 (any non-null pointer will do). The
   three other suites must be non-null and are never called. */
typedef struct HostAPI {
    uint32_t size;
    uint32_t version;
    void* fileIOSuite;
    TextBufferSuite* textBufferSuite;
    void* errorSuite;
    void* progressSuite;
    RequestAPISuiteProc requestAPISuite;
} HostAPI;

/* Passed with CreateHandlerInstance2 or SetErrorNotifier; read once (32 bytes). */
typedef struct ErrorNotifierRecord {
    ErrorWrapperProc wrapperProc;
    void* clientProc;    /* reports are sent only when this is not NULL */
    void* clientContext;
    uint32_t limit;
} ErrorNotifierRecord;

/* Entries of the plug-in API table, in table order. */
typedef int32_t (*ShutdownPluginProc)(ErrorRecord* record);
typedef int32_t (*SetHostAPIProc)(HostAPI* hostAPI, int32_t* code);
typedef int32_t (*CreateHandlerInstanceProc)(const char* uid, const char* path, uint32_t formatCode,
                                             uint32_t handlerFlags, uint32_t openFlags,
                                             XMP_PluginHandle* handle, ErrorRecord* record);
typedef int32_t (*DeleteHandlerInstanceProc)(XMP_PluginHandle handle, ErrorRecord* record);
typedef int32_t (*MatchFileFormatProc)(const char* uid, const char* path, XMP_FileRef file,
                                       XMP_Bool* matches, ErrorRecord* record);
typedef int32_t (*MatchFolderFormatProc)(const char* uid, const char* rootPath, const char* gpName,
                                         const char* parentName, const char* leafName,
                                         XMP_Bool* matches, ErrorRecord* record);
typedef int32_t (*QueryFileModDateProc)(XMP_PluginHandle handle, XMP_Bool* ok,
                                        struct XMPDateValue* modDate, ErrorRecord* record);
typedef int32_t (*ReadPacketProc)(XMP_PluginHandle handle, XMP_FileRef file, const char** packet,
                                  ErrorRecord* record);
typedef int32_t (*StorePacketProc)(XMP_PluginHandle handle, XMP_FileRef file, XMP_Bool safeUpdate,
                                   const char* packet, ErrorRecord* record);
typedef int32_t (*StorePacketCopyProc)(XMP_PluginHandle handle, XMP_FileRef source,
                                       XMP_FileRef copy, const char* packet, ErrorRecord* record);
typedef int32_t (*ImportNativeToMetaProc)(XMP_PluginHandle handle, XMP_MetaRef meta,
                                          ErrorRecord* record);
typedef int32_t (*ExportMetaToNativeProc)(XMP_PluginHandle handle, XMP_MetaRef meta,
                                          ErrorRecord* record);
typedef int32_t (*FillMetadataFilesProc)(XMP_PluginHandle handle, XMP_ListRef list,
                                         SetStringListProc setList, ErrorRecord* record);
typedef int32_t (*ImportNativeToTextProc)(XMP_PluginHandle handle, const char** packet,
                                          ErrorRecord* record, void* further);
typedef int32_t (*ExportTextToNativeProc)(XMP_PluginHandle handle, const char* packet,
                                          ErrorRecord* record, void* further);
typedef int32_t (*GetAssociatedResourcesProc)(XMP_PluginHandle handle, XMP_ListRef list,
                                              SetStringListProc setList, ErrorRecord* record);
typedef int32_t (*IsMetadataWritableProc)(XMP_PluginHandle handle, XMP_Bool* writable,
                                          ErrorRecord* record);
typedef int32_t (*ImportNativeToTextExProc)(XMP_PluginHandle handle, const char** packet,
                                            ErrorRecord* record, void* further1, void* further2);
typedef int32_t (*SetErrorNotifierProc)(XMP_PluginHandle handle,
                                        const ErrorNotifierRecord* notifier, ErrorRecord* record);
typedef int32_t (*CreateHandlerInstance2Proc)(const char* uid, const char* path,
                                              uint32_t formatCode, uint32_t handlerFlags,
                                              uint32_t openFlags, XMP_PluginHandle* handle,
                                              ErrorRecord* record,
                                              const ErrorNotifierRecord* errorNotifier,
                                              const struct ProgressNotifierRecord* progress);
typedef int32_t (*SetProgressNotifierProc)(XMP_PluginHandle handle,
                                           const struct ProgressNotifierRecord* progress,
                                           ErrorRecord* record, void* further);

/* The plug-in API table (176 bytes). The host allocates it and sets `size`; the plug-in fills
   the version (4, or 1 for a size of 104 or less) and every entry that fits in `size`. */
typedef struct PluginAPI {
    uint32_t size;
    uint32_t version;
    ShutdownPluginProc shutdownPlugin;                 /*   8 */
    SetHostAPIProc setHostAPI;                         /*  16 */
    CreateHandlerInstanceProc createHandlerInstance;   /*  24 */
    DeleteHandlerInstanceProc deleteHandlerInstance;   /*  32 */
    MatchFileFormatProc matchFileFormat;               /*  40 */
    MatchFolderFormatProc matchFolderFormat;           /*  48 */
    QueryFileModDateProc queryFileModDate;             /*  56 */
    ReadPacketProc readPacket;                         /*  64 */
    StorePacketProc storePacket;                       /*  72 */
    StorePacketCopyProc storePacketCopy;               /*  80 */
    ImportNativeToMetaProc importNativeToMeta;         /*  88 */
    ExportMetaToNativeProc exportMetaToNative;         /*  96 */
    FillMetadataFilesProc fillMetadataFiles;           /* 104 */
    ImportNativeToTextProc importNativeToText;         /* 112 */
    ExportTextToNativeProc exportTextToNative;         /* 120 */
    GetAssociatedResourcesProc getAssociatedResources; /* 128 */
    IsMetadataWritableProc isMetadataWritable;         /* 136 */
    ImportNativeToTextExProc importNativeToTextEx;     /* 144 */
    SetErrorNotifierProc setErrorNotifier;             /* 152 */
    CreateHandlerInstance2Proc createHandlerInstance2; /* 160 */
    SetProgressNotifierProc setProgressNotifier;       /* 168 */
} PluginAPI;

/* The two exports. */
typedef int32_t (*InitializePluginProc)(const char* moduleID, PluginAPI* pluginAPI,
                                        ErrorRecord* record);
typedef int32_t (*InitializePlugin2Proc)(const char* moduleID, HostAPI* hostAPI,
                                         PluginAPI* pluginAPI, ErrorRecord* record);

/* Exported by the host program (see "Dictionaries"): for `name` (UTF-16, nameLength units, not
   terminated; the plug-in asks for "dictionaries") write the folder's path, ending with a path
   separator, into `path` (UTF-16, at most `capacity` units, not terminated) and its length into
   *pathLength. Answer 1 when written, 0 when the name is unknown, -1 when `capacity` is too small
   (*pathLength then says how many units are needed). May be called from any thread. */
typedef int (*TarnFindDirectoryProc)(const uint16_t* name, size_t nameLength, uint16_t* path, size_t capacity,
                                     size_t* pathLength);

/* Codes. Each entry presets its own (501 to 516) and leaves it when it fails without a more
   precise one; other codes come with the error: 4 missing argument, 11 file failure, 106 bad
   value, 112 permission, 113 disk full, 114 read error, 115 write error, and the XMP parser's
   2xx for a packet that does not parse. */
enum {
    kMXFXMP_Success = -1,
    kMXFXMP_CodeInitialize = 501,
    kMXFXMP_CodeShutdown = 502,
    kMXFXMP_CodeCreateHandler = 503,
    kMXFXMP_CodeDeleteHandler = 504,
    kMXFXMP_CodeReadPacket = 505,
    kMXFXMP_CodeStorePacket = 506,
    kMXFXMP_CodeStorePacketCopy = 507,
    kMXFXMP_CodeImport = 508,
    kMXFXMP_CodeExport = 509,
    kMXFXMP_CodeMatchFileFormat = 510,
    kMXFXMP_CodeMatchFolderFormat = 511,
    kMXFXMP_CodeSetHostAPI = 512,
    kMXFXMP_CodeQueryFileModDate = 513,
    kMXFXMP_CodeFillMetadataFiles = 514,
    kMXFXMP_CodeGetAssociatedResources = 515,
    kMXFXMP_CodeIsMetadataWritable = 516
};

/* Notifier report codes (see above). */
enum {
    kMXFXMP_ReportUpdate = 900,
    kMXFXMP_ReportRestored = 901,
    kMXFXMP_ReportReadWarning = 902
};

/* Open flags. */
#define kMXFXMP_OpenForRead 0x00000001u
#define kMXFXMP_OpenForUpdate 0x00000002u
#define kMXFXMP_OpenPlanOnly 0x00100000u
#define kMXFXMP_OpenKeepBackup 0x00200000u
#define kMXFXMP_OpenRestoreBackup 0x00400000u
#define kMXFXMP_OpenNoSidecar 0x00800000u
#define kMXFXMP_OpenPrivateFlags 0x00F00000u

/* Handler flag bits the manifest's names stand for. */
#define kMXFXMP_HandlerOwnsFile 0x00000100u
#define kMXFXMP_UsesSidecarXMP 0x00000800u

#ifdef __cplusplus
} /* extern "C" */
#endif

#if !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(void*) == 8, "the plug-in tables assume 8-byte pointers");
_Static_assert(sizeof(ErrorRecord) == 16, "ErrorRecord is 16 bytes");
_Static_assert(sizeof(HostAPI) == 48, "HostAPI is 48 bytes");
_Static_assert(sizeof(ErrorNotifierRecord) == 32, "ErrorNotifierRecord is 32 bytes");
_Static_assert(sizeof(PluginAPI) == 176, "PluginAPI is 176 bytes");
_Static_assert(sizeof(struct XMPDateValue) == 40, "XMPDateValue is 40 bytes");
_Static_assert(offsetof(struct XMPDateValue, tzHour) == 28, "XMPDateValue layout");
#endif

#endif /* MXFXMP_PLUGIN_H */
