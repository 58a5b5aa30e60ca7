#pragma once
// Text conversions at the SDK's interface: UTF-8 <-> wide strings (UTF-16 on Windows, UTF-32
// elsewhere) <-> the UTF-16 of MXF. Malformed input throws BaseException rather than guessing.

#include <string>
#include <string_view>

namespace MXF::SDK::Utils {

std::wstring stringToWstring(std::string_view utf8);
std::string wstringToString(std::wstring_view wide);

std::u16string WstringToUtf16(std::wstring_view wide);
std::wstring Utf16ToWstring(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace MXF::SDK::Utils
