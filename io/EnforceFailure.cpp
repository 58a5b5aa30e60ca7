#include "io/EnforceFailure.hpp"

#include "sdk/xmp/XMP_AssertNotifier.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <string>

namespace xmp_io {

void RaiseEnforceFailure(const char* condition, const char* sourceFile, int line)
{
    std::string text = "XMP_Enforce failed: (";
    text += condition;
    text += ") in ..\\..\\..\\..\\..\\";
    text += sourceFile;
    text += " at line ";
    text += std::to_string(line);

    xmp_core::AssertNotifierProc notifier = nullptr;
    void* context = nullptr;
    xmp_core::GetAssertNotifier(&notifier, &context);
    if (notifier) {
        // The notifier only listens: whatever it does, the caller still gets the error.
        try {
            notifier(context, text.c_str());
        } catch (...) {
        }
    }
    throw XMP_Error(kXMPErr_EnforceFailure, std::move(text));
}

} // namespace xmp_io
