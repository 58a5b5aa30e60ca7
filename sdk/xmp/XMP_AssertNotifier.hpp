#pragma once
// The XMP core's assertion notifier: a client may install a callback that hears about a failed
// enforcement check before the XMP_Error for it is raised.

namespace xmp_core {

using AssertNotifierProc = void (*)(void* context, const char* failureText);

struct AssertNotifier {
    AssertNotifierProc proc = nullptr;
    void* context = nullptr;
};

// Process-wide; written by the client at start-up, read afterwards.
inline AssertNotifier& assertNotifierSlot()
{
    static AssertNotifier slot;
    return slot;
}

inline void GetAssertNotifier(AssertNotifierProc* proc, void** context)
{
    if (proc)
        *proc = assertNotifierSlot().proc;
    if (context)
        *context = assertNotifierSlot().context;
}

inline void SetAssertNotifier(AssertNotifierProc proc, void* context)
{
    assertNotifierSlot() = AssertNotifier{proc, context};
}

} // namespace xmp_core
