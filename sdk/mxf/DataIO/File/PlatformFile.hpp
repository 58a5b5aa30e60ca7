#pragma once
// The few C stdio calls that differ between Windows and POSIX, with 64-bit offsets.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace MXF::SDK::DataIO::File::detail {

std::filesystem::path PathFromWide(const std::wstring& path);
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);
bool Seek64(std::FILE* file, std::uint64_t offset);
bool SeekEnd(std::FILE* file);
std::int64_t Tell64(std::FILE* file);
bool Truncate64(std::FILE* file, std::uint64_t size);
std::string LastError();

} // namespace MXF::SDK::DataIO::File::detail
