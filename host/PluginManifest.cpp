// Parsing of the manifest resources and the host's format check.

#include "host/PluginManifest.hpp"
#include "host/RemoteInputs.hpp"

#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "io/Host_IO.hpp"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>

namespace mxfxmp::host {

namespace {

// Bit values of the handler flags and serialise options a manifest may name.
const std::map<std::string, std::uint32_t, std::less<>>& HandlerFlagBits()
{
    // Built on the first call and shared by later ones. OnStart refuses a name that is not listed
    // here, so accepting a new flag takes an entry in this table. Names match exactly, case
    // included.
    static const std::map<std::string, std::uint32_t, std::less<>> bits = {
        {"kXMPFiles_CanInjectXMP", 0x1},        {"kXMPFiles_CanExpand", 0x2},
        {"kXMPFiles_CanRewrite", 0x4},          {"kXMPFiles_PrefersInPlace", 0x8},
        {"kXMPFiles_CanReconcile", 0x10},       {"kXMPFiles_AllowsOnlyXMP", 0x20},
        {"kXMPFiles_ReturnsRawPacket", 0x40},   {"kXMPFiles_HandlerOwnsFile", 0x100},
        {"kXMPFiles_AllowsSafeUpdate", 0x200},  {"kXMPFiles_NeedsReadOnlyPacket", 0x400},
        {"kXMPFiles_UsesSidecarXMP", 0x800},    {"kXMPFiles_FolderBasedFormat", 0x1000},
        {"kXMPFiles_CanNotifyProgress", 0x2000}, {"kXMPFiles_NeedsPreloading", 0x4000},
    };
    return bits;
}

const std::map<std::string, std::uint32_t, std::less<>>& SerializeOptionBits()
{
    // Kept apart from the handler flags because the same bit means something else there: 0x40 is
    // kXMP_UseCompactFormat here and kXMPFiles_ReturnsRawPacket in the other table.
    static const std::map<std::string, std::uint32_t, std::less<>> bits = {
        {"kXMP_OmitPacketWrapper", 0x10},  {"kXMP_ReadOnlyPacket", 0x20},
        {"kXMP_UseCompactFormat", 0x40},   {"kXMP_IncludeThumbnailPad", 0x100},
        {"kXMP_ExactPacketLength", 0x200}, {"kXMP_OmitAllFormatting", 0x800},
        {"kXMP_OmitXMPMetaElement", 0x1000},
    };
    return bits;
}

// These limits bound what one check may ask for. With an offset of at most 2^40 and at most 4096
// bytes, the sum offset + size in RunFormatChecks cannot overflow 64 bits.
constexpr std::uint64_t kMaxCheckLength = 4096;
constexpr std::uint64_t kMaxCheckOffset = std::uint64_t{1} << 40;

std::uint64_t ParseUnsigned(const std::string& text, const std::string& what)
{
    // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so stoull cannot
    // overflow. Testing for digits first also refuses the signs and leading spaces that stoull
    // would accept.
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw ManifestError(what + " \"" + text + "\" is not a decimal number");
    return std::stoull(text);
}

// Turns hex text into bytes, two digits each: "0x1F2B" gives 1*16+15 = 31 and 2*16+11 = 43. The
// prefix is two characters long, so an even total means whole bytes. A bare "0x" gives no bytes
// and then matches only a Length of 0.
std::vector<std::uint8_t> ParseByteSequence(const std::string& text)
{
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') ||
        text.size() % 2 != 0)
        throw ManifestError("ByteSeq \"" + text + "\" is not an even run of hex digits after 0x");
    auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw ManifestError("ByteSeq \"" + text + "\" holds a non-hex character");
    };
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 2; i < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
    return bytes;
}

// What the expat callbacks share during one parse; ParseManifest passes its address as user data.
// The callbacks report trouble by filling error, which ParseManifest reads once XML_Parse has
// returned.
struct ParseState {
    PluginManifest manifest;
    std::vector<std::string> path; // open elements, outermost first
    // Counts Handler elements under the root, so that none and more than one can both be refused.
    int handlers = 0;
    std::string error;
    XML_Parser parser = nullptr;

    void Fail(std::string why)
    {
        // The first reason wins, so an error that merely follows from an earlier one does not hide
        // it.
        if (error.empty())
            error = std::move(why);
        // XML_FALSE makes the stop final: the parse cannot be resumed, and XML_Parse returns an
        // error status. The parser field must be set before parsing starts.
        XML_StopParser(parser, XML_FALSE);
    }
};

std::map<std::string, std::string> Attributes(const XML_Char** attrs)
{
    std::map<std::string, std::string> out;
    // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
    for (int i = 0; attrs[i] != nullptr && attrs[i + 1] != nullptr; i += 2)
        out[attrs[i]] = attrs[i + 1];
    return out;
}

// Looks up an attribute that must be there. A missing one is recorded through Fail and an empty
// text returned, so the caller runs on: for a missing Offset, ParseUnsigned then throws on the
// empty text, but Fail keeps the first message, "CheckFormat lacks the attribute Offset".
std::string Required(ParseState& state, const std::map<std::string, std::string>& attrs,
                     const std::string& element, const std::string& name)
{
    auto found = attrs.find(name);
    if (found == attrs.end()) {
        state.Fail(element + " lacks the attribute " + name);
        return {};
    }
    return found->second;
}

void OnStart(void* data, const XML_Char* name, const XML_Char** rawAttrs)
{
    auto& state = *static_cast<ParseState*>(data);
    // Expat may still deliver a callback after XML_StopParser; once an error is recorded, such a
    // call must not change the manifest.
    if (!state.error.empty())
        return;
    const std::string element = name;
    // The parent has to be read before the element is pushed, or the element would be taken for
    // its own parent.
    const std::string parent = state.path.empty() ? std::string() : state.path.back();
    // Elements that no branch below handles are pushed as well, so path stays in step with OnEnd;
    // otherwise they are ignored.
    state.path.push_back(element);
    const auto attrs = Attributes(rawAttrs);
    HandlerDeclaration& handler = state.manifest.handler;

    try {
        if (state.path.size() == 1) {
            if (element != "PluginResource")
                return state.Fail("the root element is " + element + ", not PluginResource");
            state.manifest.architecture = Required(state, attrs, element, "Architecture");
        } else if (element == "Handler" && parent == "PluginResource") {
            // The manifest has room for a single handler; a second element would overwrite some of
            // its fields and add to its lists.
            if (++state.handlers > 1)
                return state.Fail("more than one Handler");
            handler.name = Required(state, attrs, element, "Name");
            handler.version = Required(state, attrs, element, "Version");
            handler.handlerType = Required(state, attrs, element, "HandlerType");
            // Priority is optional, and only the exact text "true" sets it.
            auto priority = attrs.find("Priority");
            handler.priority = priority != attrs.end() && priority->second == "true";
        } else if (element == "CheckFormat" && parent == "Handler") {
            FormatCheck check;
            check.offset = ParseUnsigned(Required(state, attrs, element, "Offset"), "Offset");
            if (check.offset > kMaxCheckOffset)
                return state.Fail("CheckFormat Offset " + std::to_string(check.offset) +
                                  " exceeds the limit " + std::to_string(kMaxCheckOffset));
            const std::uint64_t length =
                ParseUnsigned(Required(state, attrs, element, "Length"), "Length");
            check.bytes = ParseByteSequence(Required(state, attrs, element, "ByteSeq"));
            if (length > kMaxCheckLength)
                return state.Fail("CheckFormat Length " + std::to_string(length) +
                                  " exceeds the limit " + std::to_string(kMaxCheckLength));
            // Length and ByteSeq state the size twice and must agree: a Length of 4 with "0x1F2B"
            // fails, as that holds two bytes.
            if (check.bytes.size() != length)
                return state.Fail("CheckFormat Length " + std::to_string(length) + " but ByteSeq holds " +
                                  std::to_string(check.bytes.size()) + " bytes");
            handler.checks.push_back(std::move(check));
        } else if (element == "FormatID" && parent == "FormatIDs") {
            handler.formatIDs.push_back(Required(state, attrs, element, "Name"));
        } else if (element == "Extension" && parent == "Extensions") {
            handler.extensions.push_back(Required(state, attrs, element, "Name"));
        } else if (element == "HandlerFlag" && parent == "HandlerFlags") {
            const std::string flag = Required(state, attrs, element, "Name");
            auto bit = HandlerFlagBits().find(flag);
            if (bit == HandlerFlagBits().end())
                return state.Fail("unknown handler flag " + flag);
            handler.handlerFlagNames.push_back(flag);
            // Bits add up over the elements: kXMPFiles_CanInjectXMP (0x1) and kXMPFiles_CanExpand
            // (0x2) give 0x3. A flag named twice leaves the bits as they are but appears twice in
            // the name list.
            handler.handlerFlags |= bit->second;
        } else if (element == "SerializeOption" && parent == "SerializeOptions") {
            const std::string option = Required(state, attrs, element, "Name");
            auto bit = SerializeOptionBits().find(option);
            if (bit == SerializeOptionBits().end())
                return state.Fail("unknown serialize option " + option);
            handler.serializeOptionNames.push_back(option);
            handler.serializeOptions |= bit->second;
        }
    } catch (const ManifestError& error) {
        // OnStart is called from expat's C code, which a C++ exception should not unwind through,
        // so a ManifestError from the parsing helpers becomes a recorded error here.
        state.Fail(error.what());
    }
}

void OnEnd(void* data, const XML_Char*)
{
    auto& state = *static_cast<ParseState*>(data);
    // After an error OnStart returns without pushing, so an end tag may have no entry to remove.
    if (!state.path.empty())
        state.path.pop_back();
}

// The manifest is a plain document: no DTD, so no entities of any kind.
void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<ParseState*>(data)->Fail("a DOCTYPE is not allowed in the manifest");
}

std::string ModuleIdentifierText(const std::vector<std::uint8_t>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    // The resource must end in CR LF, which is then cut off: "abc" followed by CR LF gives "abc".
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        throw ManifestError("MODULE_IDENTIFIER does not end with CR LF");
    text.resize(text.size() - 2);
    // The length 3 is needed to get the NUL into the search set; without it the literal would end
    // there. A NUL inside the identifier would cut it short where PluginHost passes it on as a C
    // string.
    if (text.empty() || text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw ManifestError("MODULE_IDENTIFIER is not a single identifier line");
    return text;
}

// One printable line, at most a few hundred bytes; anything else is not shown.
std::string BuildText(const std::vector<std::uint8_t>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Bytes from 0x80 up fail whether char is signed or not: as negative values they miss the
    // first bound, as positive ones the second.
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    return printable && text.size() <= 256 ? text : std::string();
}

} // namespace

// Builds the manifest from its three resources and raises ManifestError when the XML or the module
// identifier is not acceptable; an unusable build text merely becomes empty. The XML comes first,
// and requirements on the document as a whole are checked after the parse, since the callbacks see
// one element at a time.
PluginManifest ParseManifest(const ManifestResources& resources)
{
    // Declared before the parser, so it is destroyed after the parser that holds a pointer to it.
    ParseState state;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (!parser)
        throw ManifestError("cannot create an XML parser");
    state.parser = parser.get();
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
    XML_SetStartDoctypeDeclHandler(parser.get(), &OnDoctype);

    const auto& xml = resources.pluginUIDs;
    // The limit also keeps the size within the int that XML_Parse takes.
    if (xml.size() > 1u << 20)
        throw ManifestError("XMPPLUGINUIDS is larger than 1 MiB");
    const XML_Status status = XML_Parse(parser.get(), reinterpret_cast<const char*>(xml.data()),
                                        static_cast<int>(xml.size()), XML_TRUE);
    // Looked at before status, because a parse stopped by Fail also returns an error status, and
    // expat's own text would merely say that parsing was aborted.
    if (!state.error.empty())
        throw ManifestError("XMPPLUGINUIDS: " + state.error);
    if (status != XML_STATUS_OK)
        throw ManifestError("XMPPLUGINUIDS: " +
                            std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) +
                            " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                            ", column " +
                            std::to_string(XML_GetCurrentColumnNumber(parser.get())));
    if (state.handlers == 0)
        throw ManifestError("XMPPLUGINUIDS declares no Handler");

    HandlerDeclaration& handler = state.manifest.handler;
    // RunFormatChecks passes when no check fails, so a handler without checks would match whatever
    // file it is given.
    if (handler.checks.empty())
        throw ManifestError("XMPPLUGINUIDS declares no CheckFormat");
    // Format IDs are optional, and only the first one forms the code; later ones stay in the list
    // and their length is not checked.
    if (!handler.formatIDs.empty()) {
        const std::string& id = handler.formatIDs.front();
        if (id.size() != 4)
            throw ManifestError("FormatID \"" + id + "\" is not four characters");
        // The characters are packed with the first one highest: starting from 0, "ABCD" gives
        // 0x41424344. The cast to an unsigned byte keeps a character above 0x7F from being
        // sign-extended over the bytes already packed.
        for (char c : id)
            handler.formatCode = (handler.formatCode << 8) | static_cast<std::uint8_t>(c);
    }
    state.manifest.moduleIdentifier = ModuleIdentifierText(resources.moduleIdentifier);
    state.manifest.build = BuildText(resources.build);
    // A member of a local object is not moved implicitly on return, so without std::move the
    // manifest would be copied.
    return std::move(state.manifest);
}

// Compares the file's bytes with the handler's checks, all of which must match. A mismatch or a
// file too short for a check gives Fails, a local file that another process holds gives Held, and
// other trouble in reading is raised, so that it is not taken for a wrong format.
ByteCheck RunFormatChecks(const HandlerDeclaration& handler, const std::filesystem::path& file)
{
    if (IsRemoteInput(Utf8Path(file))) {
        // One small ranged request covers every check.
        std::uint64_t end = 0;
        // Finds where the furthest check ends: 14 bytes at offset 0 and 4 bytes at offset 20 give
        // 24.
        for (const FormatCheck& check : handler.checks)
            end = std::max<std::uint64_t>(end, check.offset + check.bytes.size());
        // At least one byte is asked for, even when the checks hold no bytes at all.
        const auto first = RemoteFirstBytes(Utf8Path(file), std::max<std::uint64_t>(end, 1));
        if (!first)
            throw ManifestError("cannot read " + ShownRemote(Utf8Path(file)));
        // The size is tested before the comparison, so begin() + offset stays inside the bytes
        // received; a shorter answer fails the check.
        for (const FormatCheck& check : handler.checks)
            if (first->size() < check.offset + check.bytes.size() ||
                !std::equal(check.bytes.begin(), check.bytes.end(), first->begin() + static_cast<std::ptrdiff_t>(check.offset)))
                return ByteCheck::Fails;
        return ByteCheck::Passes;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // Asked only after opening has failed, to tell a file in use from one that is missing or
        // cannot be opened for another reason.
        if (Host_IO::HeldByAnotherProcess(Utf8Path(file)))
            return ByteCheck::Held;
        throw ManifestError("cannot open " + Utf8Path(file));
    }
    for (const FormatCheck& check : handler.checks) {
        std::vector<char> found(check.bytes.size());
        in.clear();
        // Reset for each check, so that a value left by an earlier call is not reported as the
        // reason for this one.
        errno = 0;
        in.seekg(static_cast<std::streamoff>(check.offset));
        if (!in) // a seek within a file fails only when the system does
            throw HostError(Utf8Path(file), "cannot seek to offset " + std::to_string(check.offset) + ": " +
                                                (errno != 0 ? std::strerror(errno) : "seek failure"));
        // Running into the end of the file sets eofbit and failbit but not badbit, which is how a
        // short file is told from a failed read. In a file of 10 bytes, a check of 8 bytes at
        // offset 4 gets only 6 and returns Fails.
        if (!in.read(found.data(), static_cast<std::streamsize>(found.size()))) {
            // Bytes that could not be read say nothing about the format: an error, not "not MXF".
            if (in.bad())
                throw HostError(Utf8Path(file), "cannot read " + std::to_string(found.size()) + " bytes at offset " +
                                                    std::to_string(check.offset) + ": " +
                                                    (errno != 0 ? std::strerror(errno) : "read failure"));
            return ByteCheck::Fails; // shorter than the check: not this format
        }
        // Where char is signed, the byte 0x80 is read as -128 and would not equal 128 without the
        // cast.
        if (!std::equal(found.begin(), found.end(), check.bytes.begin(),
                        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
            return ByteCheck::Fails;
    }
    return ByteCheck::Passes;
}

} // namespace mxfxmp::host
