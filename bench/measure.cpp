// Runs one command and reports its wall time, the bytes it read through system calls and from
// the block device, and its peak resident memory. The child is reaped only after its /proc
// accounting has been read, so even a command that exits at once is measured.
//
// Usage: mxfxmp-measure [--runs N] -- COMMAND [ARGS...]
// Output (one line): seconds=<median> rchar=<bytes> read_bytes=<bytes> wchar=<bytes> maxrss_kib=<KiB> status=<exit>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct RunFigures {
    double seconds = 0;
    std::uint64_t rchar = 0;
    std::uint64_t readBytes = 0;
    std::uint64_t wchar = 0;
    long maxRssKiB = 0;
    int status = -1;
};

std::uint64_t ProcIoField(pid_t pid, const std::string& name)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == name + ":")
            return value;
    }
    return 0;
}

RunFigures RunOnce(char** argv)
{
    RunFigures figures;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("mxfxmp-measure: fork");
        std::exit(2);
    }
    if (pid == 0) {
        // The measured command's own output is not part of the figures.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            close(devNull);
        }
        execvp(argv[0], argv);
        std::perror("mxfxmp-measure: exec");
        _exit(127);
    }
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
        std::perror("mxfxmp-measure: waitid");
        std::exit(2);
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.rchar = ProcIoField(pid, "rchar");
    figures.readBytes = ProcIoField(pid, "read_bytes");
    figures.wchar = ProcIoField(pid, "wchar");
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    figures.maxRssKiB = usage.ru_maxrss;
    figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 1;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else {
            std::fprintf(stderr, "usage: mxfxmp-measure [--runs N] -- COMMAND [ARGS...]\n");
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: mxfxmp-measure [--runs N] -- COMMAND [ARGS...]\n");
        return 2;
    }
    std::vector<RunFigures> all;
    for (int r = 0; r < runs; ++r)
        all.push_back(RunOnce(argv + i));
    std::vector<double> times;
    RunFigures worst = all.front();
    for (const RunFigures& f : all) {
        times.push_back(f.seconds);
        worst.rchar = std::max(worst.rchar, f.rchar);
        worst.readBytes = std::max(worst.readBytes, f.readBytes);
        worst.wchar = std::max(worst.wchar, f.wchar);
        worst.maxRssKiB = std::max(worst.maxRssKiB, f.maxRssKiB);
        if (f.status != 0)
            worst.status = f.status;
    }
    std::sort(times.begin(), times.end());
    std::printf("seconds=%.6f rchar=%llu read_bytes=%llu wchar=%llu maxrss_kib=%ld status=%d\n",
                times[times.size() / 2], static_cast<unsigned long long>(worst.rchar),
                static_cast<unsigned long long>(worst.readBytes), static_cast<unsigned long long>(worst.wchar),
                worst.maxRssKiB, worst.status);
    return 0;
}
