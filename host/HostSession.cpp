// The common start of every command.

#include "host/HostSession.hpp"

#include <cstdio>

#include "host/HostDirectories.hpp"
#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "host/RemoteInputs.hpp"

namespace mxfxmp::host {

std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    std::string text = "0x";
    for (std::uint8_t b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

PluginManifest ReadPluginManifest(const std::filesystem::path& pluginFile)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(pluginFile, error)) {
        // A file system that cannot say is not one without the plug-in.
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            throw HostError("finding the plug-in " + Utf8Path(pluginFile), error.message());
        throw HostError("finding the plug-in " + Utf8Path(pluginFile),
                        "no such file (give --plugin or set MXFXMP_PLUGIN)");
    }
    try {
        return ReadManifest(pluginFile);
    } catch (const ManifestError& e) {
        throw HostError("reading the plug-in manifest", e.what());
    }
}

void RequireHostArchitecture(const PluginManifest& manifest)
{
#if defined(__x86_64__) || defined(_M_X64)
    constexpr const char* kHostArchitecture = "x64";
#else
#error "the manifest names no architecture for this host"
#endif
    if (manifest.architecture != kHostArchitecture)
        throw HostError("checking the plug-in manifest",
                        "the plug-in is declared for architecture \"" + manifest.architecture +
                            "\", this host is " + kHostArchitecture);
}

HostSession::HostSession(const GlobalOptions& options) : pluginFile_(PluginPath(options))
{
    PluginManifest manifest = ReadPluginManifest(pluginFile_);
    RequireHostArchitecture(manifest);
    const auto dictionaries = DictionariesDirectory(options);
    RegisterDictionariesDirectory(dictionaries);
    try {
        host_ = std::make_unique<PluginHost>(pluginFile_, std::move(manifest));
    } catch (const HostError& error) {
        // A handler type that cannot be prepared says nothing more; its dictionaries are the
        // usual reason.
        if (error.Why() != "the plug-in reported an error (code 501)")
            throw;
        throw HostError(error.WhatFailed(),
                        "its handler could not be prepared; are the dictionaries in " +
                            dictionaries.string() + " (see --dictionaries)? (code 501)");
    }
}

void HostSession::RequireAcceptedFile(const std::filesystem::path& file)
{
    // A remote file's first bytes cost a request: the plug-in's own check reads them once, for
    // the check and the read that follows it.
    if (IsRemoteInput(Utf8Path(file))) {
        if (!Host().MatchFileFormat(file))
            throw HostError(ShownRemote(Utf8Path(file)), "not an MXF file (no header partition pack at its start)");
        return;
    }
    ByteCheck bytes = ByteCheck::Fails;
    try {
        bytes = RunFormatChecks(Manifest().handler, file);
    } catch (const ManifestError& e) {
        throw HostError(Utf8Path(file), e.what());
    }
    // A file held by a store under way goes on: the handler's check accepts it, and the
    // session's open fails a second writer at once and lets a reader wait for the store.
    if (bytes == ByteCheck::Fails) {
        const FormatCheck& check = Manifest().handler.checks.front();
        throw HostError(Utf8Path(file), "not an MXF file (the " + std::to_string(check.bytes.size()) +
                                           " bytes at offset " + std::to_string(check.offset) +
                                           " are not " + HexBytes(check.bytes) + ")");
    }
    if (!Host().MatchFileFormat(file)) {
        // Tell a build without the handler from a file the handler refuses.
        if (!Host().OpenInstance(file, kOpenForRead))
            throw HostError(Utf8Path(file), "not supported yet: the plug-in has no handler " +
                                               Manifest().handler.name);
        throw HostError(Utf8Path(file), "the plug-in's format check does not accept it");
    }
}

std::unique_ptr<HandlerInstance> HostSession::Open(const std::filesystem::path& file,
                                                   std::uint32_t openFlags)
{
    auto instance = Host().OpenInstance(file, openFlags);
    if (!instance)
        throw HostError(Utf8Path(file), "not supported yet: the plug-in has no handler " +
                                           Manifest().handler.name);
    return instance;
}

std::unique_ptr<HandlerInstance> HostSession::OpenAccepted(const std::filesystem::path& file,
                                                           std::uint32_t openFlags)
{
    RequireAcceptedFile(file);
    return Open(file, openFlags);
}

bool HostSession::PassesManifestCheck(const std::filesystem::path& file) const
{
    // A listed object: the plug-in's own check fetches the reader's first answer and keeps it,
    // so the look costs no request of its own. One that cannot be read passes, and its open
    // names the failure.
    if (IsRemoteInput(Utf8Path(file)))
        return host_->MatchFileFormat(file);
    try {
        return RunFormatChecks(Manifest().handler, file) != ByteCheck::Fails;
    } catch (const ManifestError&) {
        // A file of the folder that cannot be opened is not taken up; one whose bytes cannot be
        // read (HostError) fails as a file of its own.
        return false;
    }
}

SXMPMeta ReadFilePacket(HostSession& session, const std::filesystem::path& file)
{
    auto instance = session.OpenAccepted(file, kOpenForRead);
    SXMPMeta packet;
    try {
        packet.ParsePacket(instance->ReadPacket());
    } catch (const XMP_Error& e) {
        throw HostError("", std::string("the XMP packet does not parse: ") + e.GetErrMsg());
    }
    return packet;
}

} // namespace mxfxmp::host
