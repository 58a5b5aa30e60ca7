// The Windows-only parts of Host_IO: path rewriting, attribute classification, long and
// non-ASCII paths through the real API, and the modification time in UTC.

#include "io/Host_IO.hpp"
#include "io/win32/WidePath.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using Host_IO::FileMode;
using Host_IO::kInvalidFileHandle;
using Host_IO::win32::GetWidePath;
using mxfxmp::test::ScratchDir;

// GetWidePath leaves the terminating NUL inside the string's size. It is checked and then removed
// here, so the result compares equal to a plain literal.
std::wstring Wide(std::string_view path)
{
    std::wstring wide;
    EXPECT_TRUE(GetWidePath(path, wide)) << path;
    EXPECT_FALSE(wide.empty());
    EXPECT_EQ(wide.back(), L'\0');
    if (!wide.empty())
        wide.pop_back();
    return wide;
}

// The UTF-8 text of a scratch path, so tests can build names Windows sees as given.
std::string Utf8(const std::filesystem::path& path)
{
    // u8string() gives UTF-8 whatever the system code page is, but in char8_t, so the bytes are
    // copied into an ordinary string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TEST(GetWidePath, PrefixesDriveAndUncPathsOnly)
{
    // In each case slashes become backslashes. The prefix is added only to a full drive or UNC
    // path without "." or ".." parts; a path that already has it does not get it twice, and
    // relative paths stay relative.
    const struct {
        const char* path;
        const wchar_t* wide;
    } cases[] = {
        {"C:/media/clip.mxf", LR"(\\?\C:\media\clip.mxf)"},
        {R"(z:\clip.mxf)", LR"(\\?\z:\clip.mxf)"},
        {R"(\\server\share\clip.mxf)", LR"(\\?\UNC\server\share\clip.mxf)"},
        {"//server/share/clip.mxf", LR"(\\?\UNC\server\share\clip.mxf)"},
        {R"(\\?\C:\media\clip.mxf)", LR"(\\?\C:\media\clip.mxf)"},
        {"//?/C:/media/clip.mxf", LR"(\\?\C:\media\clip.mxf)"},
        // "." must still be resolved by Windows, which the prefix would prevent.
        {R"(C:\media\.\clip.mxf)", LR"(C:\media\.\clip.mxf)"},
        {"C:/media/../media/./clip.mxf", LR"(C:\media\..\media\.\clip.mxf)"},
        {"clip.mxf", L"clip.mxf"},
        {"media/clip.mxf", LR"(media\clip.mxf)"},
        {R"(\media\clip.mxf)", LR"(\media\clip.mxf)"},
        {"C:clip.mxf", L"C:clip.mxf"},   // drive-relative
        {"C:", L"C:"},
        {R"(1:\clip.mxf)", LR"(1:\clip.mxf)"}, // not a drive letter
        {"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Wide(c.path), c.wide);
    }
}

TEST(GetWidePath, ConvertsUtf8AndRefusesWhatItCannotRepresent)
{
    // U+00E9, U+20AC and U+1F3AC (a surrogate pair in UTF-16).
    EXPECT_EQ(Wide("C:/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC.mxf"),
              L"\\\\?\\C:\\\u00E9t\u00E9 \u20AC \xD83C\xDFAC.mxf");

    // The last entry needs its explicit length, 8 + 1 + 4 = 13, because construction from the bare
    // literal would stop at the NUL.
    const std::string refused[] = {
        std::string("clip\xFF.mxf"),          // not UTF-8
        std::string("clip\xC3.mxf"),          // cut sequence
        std::string("\xED\xA0\x80.mxf"),      // encoded surrogate
        std::string("clip.mxf\0.exe", 13),    // a NUL would shorten the name
    };
    for (const std::string& path : refused) {
        std::wstring wide = L"old";
        EXPECT_FALSE(GetWidePath(path, wide)) << path;
        // A name that cannot be converted is reported as not existing.
        EXPECT_FALSE(Host_IO::Exists(path));
    }
}

TEST(Host_IO_Win32, FileModeFromAttributesTestsTheFolderFlagFirst)
{
    using Host_IO::win32::FileModeFromAttributes;
    // INVALID_FILE_ATTRIBUTES has every bit set, the folder flag included, so it must be
    // recognised before any single flag is tested.
    EXPECT_EQ(FileModeFromAttributes(INVALID_FILE_ATTRIBUTES), FileMode::Absent);
    EXPECT_EQ(FileModeFromAttributes(FILE_ATTRIBUTE_NORMAL), FileMode::IsFile);
    EXPECT_EQ(FileModeFromAttributes(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY),
              FileMode::IsFile);
    EXPECT_EQ(FileModeFromAttributes(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY),
              FileMode::IsFolder);
    EXPECT_EQ(FileModeFromAttributes(FILE_ATTRIBUTE_DEVICE), FileMode::IsOther);
    // With both flags set the folder flag decides, which fixes the order of the two tests.
    EXPECT_EQ(FileModeFromAttributes(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE),
              FileMode::IsFolder);
}

// Beyond MAX_PATH only the prefixed form works on Windows (wine accepts both, so this shows
// that the prefixed path is usable, not that it is needed).
TEST(Host_IO_Win32, PathsLongerThanMaxPathWork)
{
    ScratchDir dir;
    std::string path = Utf8(dir.path());
    const std::string segment(60, 'd');
    // Five levels of 61 characters add 305 to the path, so it passes MAX_PATH (260) however short
    // the scratch folder's own path is. CreateDirectoryW makes only the last part of a path, so
    // each level is created in turn.
    for (int i = 0; i < 5; ++i) {
        path += "/" + segment;
        std::wstring wide;
        ASSERT_TRUE(GetWidePath(path, wide));
        ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError();
    }
    const std::string file = path + "/clip.mxf.xmp";
    ASSERT_GT(file.size(), 300u);

    EXPECT_TRUE(Host_IO::Create(file));
    EXPECT_EQ(Host_IO::GetFileMode(file), FileMode::IsFile);
    // The second argument asks for read-only access; false opens the file for writing too.
    const Host_IO::FileHandle h = Host_IO::Open(file, false);
    ASSERT_NE(h, kInvalidFileHandle);
    Host_IO::Write(h, "packet", 6);
    EXPECT_EQ(Host_IO::Length(h), 6);
    // Closed before the rename, so that no handle of this test is still holding the file.
    Host_IO::Close(h);
    Host_IO::Rename(file, file + ".old");
    EXPECT_FALSE(Host_IO::Exists(file));
    Host_IO::Delete(file + ".old");
    EXPECT_FALSE(Host_IO::Exists(file + ".old"));
}

TEST(Host_IO_Win32, NonAsciiNamesReachWindowsAsUtf16)
{
    ScratchDir dir;
    const std::string name = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xAC.mxf";
    EXPECT_TRUE(Host_IO::Create(Utf8(dir.path()) + "/" + name));

    // The folder is searched with the Windows API directly, not through Host_IO, so a conversion
    // error made the same way on creating and on looking up could not hide.
    const std::wstring pattern = dir.path().wstring() + L"\\*.mxf";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(std::wstring(found.cFileName), L"\u00E9t\u00E9 \xD83C\xDFAC.mxf");
}

// Runs hostio_probe.exe (beside this test) as a separate process; its one line of output.
std::string RunProbe(const std::string& operation, const std::string& path)
{
    std::wstring exe(MAX_PATH, L'\0');
    // The call returns the length without the NUL, so resizing to it drops the unused rest of the
    // buffer.
    exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"hostio_probe.exe";
    std::wstring widePath;
    EXPECT_TRUE(GetWidePath(path, widePath));
    // The NUL must go, or the command line would end before the closing quote.
    widePath.pop_back();
    // The operation is widened byte by byte, which is right only for ASCII words such as those
    // used below. The quotes keep paths with spaces in one argument.
    std::wstring command = L"\"" + exe + L"\" " + std::wstring(operation.begin(), operation.end()) +
                           L" \"" + widePath + L"\"";

    // The TRUE makes both pipe ends inheritable, which the child needs to use the write end as its
    // output.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return "CreatePipe failed";
    // The read end stays with this process; the child has no use for it.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify the command line, so it gets the string's own writable buffer.
    const BOOL started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // This copy of the write end must be closed before reading. While it is open the pipe never
    // reports its end, and the loop below would wait forever.
    CloseHandle(writeEnd);
    std::string out;
    if (started) {
        char chunk[256];
        DWORD n = 0;
        while (ReadFile(readEnd, chunk, sizeof chunk, &n, nullptr) && n > 0)
            out.append(chunk, n);
        // Waiting comes after the output is drained: a child blocked on a full pipe would never
        // exit.
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    } else {
        // Failures are returned as text too, so the caller's comparison fails and shows the cause.
        out = "CreateProcessW failed";
    }
    CloseHandle(readEnd);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Windows enforces the sharing modes between processes, not only between handles of one.
TEST(Host_IO_Win32, HeldFileIsRefusedToOtherProcesses)
{
    ScratchDir dir;
    const std::string path = Utf8(dir.path()) + "/held.mxf.xmp";
    ASSERT_TRUE(Host_IO::Create(path));

    // A handle open for writing keeps out other processes entirely, readers included. The
    // "writable" query answers false where the opens and the deletion report an error.
    const Host_IO::FileHandle writer = Host_IO::Open(path, false);
    ASSERT_NE(writer, kInvalidFileHandle);
    EXPECT_EQ(RunProbe("open-rw", path), "error 11 Open, other failure");
    EXPECT_EQ(RunProbe("open-ro", path), "error 11 Open, other failure");
    EXPECT_EQ(RunProbe("writable", path), "ok false");
    EXPECT_EQ(RunProbe("delete", path), "error 11 Host_IO::Delete, DeleteFileW failure");
    Host_IO::Close(writer);

    // A read-only handle lets other readers in but no writer. "writable" still answers true, so
    // that answer does not promise that opening for writing will succeed at that moment.
    const Host_IO::FileHandle reader = Host_IO::Open(path, true);
    ASSERT_NE(reader, kInvalidFileHandle);
    EXPECT_EQ(RunProbe("open-ro", path), "ok handle");
    EXPECT_EQ(RunProbe("writable", path), "ok true");
    EXPECT_EQ(RunProbe("open-rw", path), "error 11 Open, other failure");
    Host_IO::Close(reader);
    // The same request succeeds once the reader is closed, so the refusal above came from the held
    // handle.
    EXPECT_EQ(RunProbe("open-rw", path), "ok handle");
}

} // namespace
