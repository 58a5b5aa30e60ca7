/*
 * Turns UTF-8 paths into NUL-ended wide strings, and sorts the file API's attribute and error
 * numbers into kinds of answer. A path goes through GetWidePath in a fixed order: the NUL test,
 * slashes to backslashes, the long-path form, then UTF-16. The prefix tests know backslashes only,
 * so the slashes have to be turned before LongPathForm sees the text. The two functions for
 * attributes and errors work on their argument alone.
 */
#include "io/win32/WidePath.hpp"

#include <windows.h>

namespace Host_IO::win32 {

namespace {

constexpr std::string_view kLongPrefix = "\\\\?\\";
constexpr std::string_view kUncLongPrefix = "\\\\?\\UNC\\";

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Prefixed(std::string_view prefix, std::string_view rest)
{
    std::string out;
    out.reserve(prefix.size() + rest.size());
    out.append(prefix);
    out.append(rest);
    return out;
}

bool BeginsWith(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && text.substr(0, start.size()) == start;
}

// `path` has backslashes only.
std::string LongPathForm(std::string_view path)
{
    // Tested before the UNC case, because this prefix also begins with two backslashes and would
    // otherwise be taken for a server path.
    if (BeginsWith(path, kLongPrefix))
        return std::string(path);
    if (BeginsWith(path, "\\\\"))
        return Prefixed(kUncLongPrefix, path.substr(2));
    // The third character matters: "C:name" is relative to the current folder of drive C, and a
    // prefix would change what it means.
    const bool drivePath = path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' &&
                           path[2] == '\\';
    if (drivePath && path.find(".\\") == std::string_view::npos)
        return Prefixed(kLongPrefix, path);
    return std::string(path);
}

} // namespace

bool GetWidePath(std::string_view path, std::wstring& widePath)
{
    // The host hands NUL-terminated text; a NUL inside would make Windows open a shorter name.
    if (path.find('\0') != std::string_view::npos)
        return false;

    std::string slashed(path);
    for (char& c : slashed) {
        if (c == '/')
            c = '\\';
    }
    const std::string copy = LongPathForm(slashed);

    widePath.clear();
    // MultiByteToWideChar fails on a length of 0, so the empty path is answered here.
    if (copy.empty()) {
        widePath.push_back(L'\0');
        return true;
    }
    // Invalid UTF-8 is refused rather than replaced by U+FFFD: replacement would let two
    // different host paths name the same file.
    const int byteCount = static_cast<int>(copy.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, copy.data(), byteCount,
                                          nullptr, 0);
    if (units <= 0)
        return false;
    // The byte count was given without a NUL, so `units` has none either: "C:\a" becomes the 8
    // units of "\\?\C:\a", the size is 9 and the NUL goes to index 8.
    widePath.resize(static_cast<std::size_t>(units) + 1);
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, copy.data(), byteCount,
                            widePath.data(), units) != units) {
        widePath.clear();
        return false;
    }
    widePath[static_cast<std::size_t>(units)] = L'\0';
    return true;
}

FileMode FileModeFromAttributes(std::uint32_t attributes)
{
    // This value has all bits set, so it must be tested before the flags or it would pass for a
    // folder.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FileMode::Absent;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileMode::IsFolder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return FileMode::IsOther;
    return FileMode::IsFile;
}

bool MeansNothingThere(std::uint32_t error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_ACCESS_DENIED:
        return true;
    default:
        return false;
    }
}

} // namespace Host_IO::win32
