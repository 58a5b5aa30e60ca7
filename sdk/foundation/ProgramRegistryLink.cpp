// Finding the host program's registry export.

#include "sdk/foundation/ProgramRegistryLink.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace Tarn {

ProgramFindDirectoryProc ProgramFindDirectory() noexcept
{
#if defined(_WIN32)
    FARPROC proc = GetProcAddress(GetModuleHandleW(nullptr), kProgramFindDirectorySymbol);
    return reinterpret_cast<ProgramFindDirectoryProc>(reinterpret_cast<void*>(proc));
#else
    // The program's exported symbols are in the global scope; a plug-in's own copy of the
    // export (if any) is local to it and not found here.
    return reinterpret_cast<ProgramFindDirectoryProc>(dlsym(RTLD_DEFAULT,
                                                            kProgramFindDirectorySymbol));
#endif
}

} // namespace Tarn
