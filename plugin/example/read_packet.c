/*
 * A complete host of the mxfxmp plug-in in plain C: loads the library, initialises it, reads the
 * XMP packet of one MXF file and prints it, with the plug-in's warnings on stderr.
 *
 *     read_packet PLUGIN-LIBRARY DICTIONARIES-FOLDER MEDIA-FILE
 *
 * Build (Linux): cc -std=c99 -Iplugin/include read_packet.c -ldl \
 *                   -Wl,--export-dynamic-symbol=TarnFindDirectory
 * The plug-in also needs Dictionaries/mxf_file.bin beside this program.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mxfxmp/plugin.h"

/* What the manifest (the library's XMPPLUGINUIDS text) declares; a general host reads it there. */
static const char kModuleID[] = "velto.brimtarn.XMP.plugins.MXF";
static const char kHandler[] = "velto.brimtarn.xmp.MXF";
static const uint32_t kFormatMXF = 0x4D584620u;  /* "MXF " */
static const uint32_t kHandlerFlags = 0xB67u;    /* the eight flags the manifest names */

static const char* dictionaries; /* UTF-8, ASCII in this example */

static void AllocateBuffer(void** buffer, uint32_t size, ErrorRecord* record)
{
    *buffer = malloc(size ? size : 1);
    if (*buffer == NULL) {
        record->code = 15;
        record->message = "out of memory";
    }
}

static int suiteToken;
static void RequestSuite(const char* name, uint32_t version, void** suite, ErrorRecord* record)
{
    (void)version;
    if (strcmp(name, "StandardHandler") == 0) {
        *suite = &suiteToken;
    } else {
        record->code = 4;
        record->message = "no such suite";
    }
}

/* The "dictionaries" directory, for the plug-in's lookups (ASCII widened to UTF-16). */
int TarnFindDirectory(const uint16_t* name, size_t nameLength, uint16_t* path, size_t capacity, size_t* pathLength)
{
    static const char wanted[] = "dictionaries";
    size_t i, length = strlen(dictionaries);
    if (nameLength != sizeof wanted - 1)
        return 0;
    for (i = 0; i < nameLength; ++i)
        if (name[i] != (uint16_t)wanted[i])
            return 0;
    *pathLength = length + 1;
    if (path == NULL || capacity < length + 1)
        return -1;
    for (i = 0; i < length; ++i)
        path[i] = (uint16_t)(unsigned char)dictionaries[i];
    path[length] = '/';
    return 1;
}

/* Reports arrive here during the call that sends them. */
static XMP_Bool Notified(void* client, void* context, const char* path, uint8_t severity, int32_t code,
                         const char* message)
{
    (void)client;
    (void)context;
    (void)severity;
    if (code == kMXFXMP_ReportReadWarning)
        fprintf(stderr, "%s: warning: %s\n", path, message);
    return 1;
}

static ErrorRecord Fresh(void)
{
    ErrorRecord record = {kMXFXMP_Success, 0, NULL};
    return record;
}

int main(int argc, char** argv)
{
    TextBufferSuite buffers = {AllocateBuffer};
    HostAPI host = {sizeof(HostAPI), 4, &suiteToken, &buffers, &suiteToken, &suiteToken, RequestSuite};
    PluginAPI api;
    ErrorRecord record = Fresh();
    ErrorNotifierRecord notifier = {Notified, &suiteToken, NULL, 0};
    XMP_PluginHandle handle = NULL;
    const char* packet = NULL;
    InitializePlugin2Proc initialize;
    void* library;
    int status = 1;

    if (argc != 4) {
        fprintf(stderr, "usage: read_packet PLUGIN-LIBRARY DICTIONARIES-FOLDER MEDIA-FILE\n");
        return 2;
    }
    dictionaries = argv[2];
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    *(void**)&initialize = dlsym(library, "InitializePlugin2");
    memset(&api, 0, sizeof api);
    api.size = sizeof api;
    if (initialize == NULL || initialize(kModuleID, &host, &api, &record) != kMXFXMP_Success) {
        fprintf(stderr, "initialising the plug-in: %s\n", record.message ? record.message : "failed");
        dlclose(library);
        return 1;
    }

    record = Fresh();
    if (api.createHandlerInstance2(kHandler, argv[3], kFormatMXF, kHandlerFlags, kMXFXMP_OpenForRead, &handle,
                                   &record, &notifier, NULL) != kMXFXMP_Success) {
        fprintf(stderr, "%s: %s (code %d)\n", argv[3], record.message ? record.message : "cannot open", record.code);
    } else {
        record = Fresh();
        if (api.readPacket(handle, NULL, &packet, &record) == kMXFXMP_Success) {
            if (packet != NULL)
                fputs(packet, stdout);
            free((void*)packet); /* from our own allocator */
            status = fflush(stdout) == 0 ? 0 : 1;
        } else {
            fprintf(stderr, "%s: %s (code %d)\n", argv[3], record.message ? record.message : "cannot read",
                    record.code);
        }
        record = Fresh();
        api.deleteHandlerInstance(handle, &record);
    }
    record = Fresh();
    api.shutdownPlugin(&record);
    dlclose(library);
    return status;
}
