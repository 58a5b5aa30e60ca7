#pragma once
// UTF-16 text of MXF (big-endian on the wire). Files often end a string with 0x0000 counted in the
// item length; the text never holds it, the flag remembers it so a rewrite keeps the convention.

#include <string>

namespace MXF::SDK::Types {

class UTF16String {
public:
    UTF16String() = default;
    explicit UTF16String(std::u16string text, bool terminated = true)
        : text_(std::move(text)), terminated_(terminated)
    {
    }
    // From a wide string (UTF-16 on Windows, UTF-32 elsewhere).
    explicit UTF16String(const std::wstring& text, bool terminated = true);

    const std::u16string& value() const { return text_; }
    std::wstring toWString() const;
    bool terminated() const { return terminated_; }
    void setTerminated(bool terminated) { terminated_ = terminated; }

    // The terminator is a matter of encoding, not of the text.
    bool operator==(const UTF16String& o) const { return text_ == o.text_; }

private:
    std::u16string text_;
    bool terminated_ = true;
};

} // namespace MXF::SDK::Types
