// Checked writes to stdout.

#include "host/StandardOutput.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace mxfxmp::host {

namespace {

struct OutputState {
    std::mutex mutex;
    bool failed = false;
    bool told = false; // the failure was handed to a caller to report
    int errorCode = 0; // errno of the first failure, 0 when the library gave none
};

OutputState& State()
{
    static OutputState state;
    return state;
}

void NoteFailure(OutputState& state) noexcept
{
    state.failed = true;
    state.errorCode = errno;
}

} // namespace

void UseBinaryStandardStreams() noexcept
{
#if defined(_WIN32)
    (void)_setmode(_fileno(stdin), _O_BINARY);
    (void)_setmode(_fileno(stdout), _O_BINARY);
#endif
}

bool WriteStdout(std::string_view text) noexcept
{
    OutputState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.failed)
        return false;
    if (text.empty())
        return true;
    errno = 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
    if (written == text.size() && std::ferror(stdout) == 0)
        return true;
    NoteFailure(state);
    return false;
}

std::optional<std::string> FinishStdout() noexcept
{
    OutputState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.failed) {
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
            NoteFailure(state);
    }
    if (!state.failed || state.told)
        return std::nullopt;
    state.told = true;
    try {
        return state.errorCode != 0 ? std::string(std::strerror(state.errorCode))
                                    : std::string("write failed");
    } catch (...) {
        return std::string(); // no memory for the text; the failure still counts
    }
}

} // namespace mxfxmp::host
