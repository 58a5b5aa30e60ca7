// Texts from files as the HTML report takes them: any bytes come out as a page's text (valid
// UTF-8, no markup character, no character a page may not hold), and any timecode text that
// parses names a frame count that prints and parses back to itself.

#include "check/HtmlText.hpp"
#include "check/Timecode.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Valid UTF-8 with nothing HTML refuses and no markup character left raw.
bool SafeForAPage(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7f || b == '<' || b == '>' || b == '"' || b == '\'')
                return false;
            ++i;
            continue;
        }
        const std::size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t cp = b & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3f);
        }
        if ((cp >= 0x80 && cp <= 0x9f) || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff ||
            (cp >= 0xfdd0 && cp <= 0xfdef) || (cp & 0xfffe) == 0xfffe)
            return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!SafeForAPage(mxfxmp::check::HtmlText(text)))
        std::abort();
    std::string path;
    mxfxmp::check::AppendHtmlPath(path, text);
    for (std::size_t at; (at = path.find("<wbr>")) != std::string::npos;)
        path.erase(at, 5);
    if (path != mxfxmp::check::HtmlText(text))
        std::abort();
    for (const mxfxmp::check::TimecodeBase base : {mxfxmp::check::TimecodeBase{25, false},
                                                   mxfxmp::check::TimecodeBase{30, true}}) {
        for (const auto form : {mxfxmp::check::TimecodeForm::TimeOfDay, mxfxmp::check::TimecodeForm::Duration}) {
            const auto frames = mxfxmp::check::ParseTimecode(text, base, form);
            if (frames && mxfxmp::check::ParseTimecode(mxfxmp::check::FormatTimecode(*frames, base), base,
                                                       mxfxmp::check::TimecodeForm::Duration) != frames)
                std::abort();
        }
    }
    return 0;
}
