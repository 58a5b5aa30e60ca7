/*
 * Turns the wide strings and error codes of the Windows API into UTF-8 text for error messages;
 * SystemMessage fetches the system's text and passes it through Utf8.
 */
#pragma once
// UTF-8 text for messages from the wide strings Windows hands back.

#include <windows.h>

#include <string>

namespace mxfxmp::host::win32 {

inline std::string Utf8(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    // The first call only measures. The explicit length means no terminating null is counted.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    // A failed conversion reports 0 and so gives empty text, not an error.
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

// The system's text for an error code, without its line end.
inline std::string SystemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in `text`, hence the cast
    // and the LocalFree below.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
    if (text)
        LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied", ready for " (Windows error 5)".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    if (message.empty())
        return "Windows error " + std::to_string(code);
    return Utf8(message) + " (Windows error " + std::to_string(code) + ")";
}

} // namespace mxfxmp::host::win32
