#include "check/Utf16Text.hpp"

#include "sdk/mxf/Utils/StringConversion.hpp"

namespace mxfxmp::check {

namespace {

bool IsHigh(char16_t u) { return u >= 0xd800 && u <= 0xdbff; }
bool IsLow(char16_t u) { return u >= 0xdc00 && u <= 0xdfff; }

} // namespace

std::string Utf16ToDisplayUtf8(std::u16string_view text)
{
    // Every unpaired surrogate replaced, the text is UTF-16 the SDK's conversion takes.
    std::u16string clean(text);
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (IsHigh(clean[i]) && i + 1 < clean.size() && IsLow(clean[i + 1]))
            ++i;
        else if (IsHigh(clean[i]) || IsLow(clean[i]))
            clean[i] = 0xfffd;
    }
    return MXF::SDK::Utils::Utf16ToUtf8(clean);
}

} // namespace mxfxmp::check
