# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model).
# Tests run through wine64: CMAKE_CROSSCOMPILING_EMULATOR makes add_test and
# gtest_discover_tests prefix every Windows executable with the wine loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MXFXMP_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MXFXMP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MXFXMP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MXFXMP_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MXFXMP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static, not just -static-libgcc/-static-libstdc++: with the posix thread model
# libstdc++ would otherwise pull in libwinpthread-1.dll. Binaries then import only
# KERNEL32 and msvcrt.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Debian's wine64 package keeps its loader outside PATH.
find_program(MXFXMP_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine
             NO_CMAKE_FIND_ROOT_PATH)
if(MXFXMP_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${MXFXMP_WINE64})
endif()
