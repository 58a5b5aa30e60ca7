#pragma once
// Compiled into a host program (not into a library): exports the program's directory registry
// to the plug-ins it loads. The program must also export the symbol dynamically (on ELF:
// -Wl,--export-dynamic-symbol=TarnFindDirectory).

#include <cstddef>

#if defined(_WIN32)
#define TARN_PROGRAM_EXPORT __declspec(dllexport)
#else
#define TARN_PROGRAM_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TARN_PROGRAM_EXPORT int TarnFindDirectory(const char16_t* name, std::size_t nameLength,
                                                     char16_t* path, std::size_t capacity,
                                                     std::size_t* pathLength);
