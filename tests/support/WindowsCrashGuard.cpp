// Linked into every Windows test executable. An access violation or other SEH fault is
// not caught by GoogleTest in MinGW builds; without this filter wine's debugger (or its
// absence) decides the exit status. Report the fault and end with a status ctest sees.
#ifdef _WIN32
#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT kCrashExitCode = 70;

LONG WINAPI reportUnhandledException(EXCEPTION_POINTERS* info)
{
    const DWORD code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
    std::fprintf(stderr, "\nunhandled exception 0x%08lx: test process ends\n",
                 static_cast<unsigned long>(code));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

const bool installed = [] {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(reportUnhandledException);
    return true;
}();

} // namespace
#endif
