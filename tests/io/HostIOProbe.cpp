// Runs one Host_IO operation in a process of its own and prints the outcome, so tests can ask
// as another user (permission errors; root ignores them) or from another process (locks).
// Output: "ok <result>" or "error <code> <message>".
// "hold" opens the file as an update session does and keeps it until standard input ends, so a
// test can meet a store under way for as long as it needs.

#include "io/Host_IO.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hostio_probe OPERATION PATH\n");
        return 2;
    }
    const std::string op = argv[1];
    const std::string path = argv[2];
    try {
        std::string result;
        if (op == "open-rw" || op == "open-ro") {
            const Host_IO::FileHandle h = Host_IO::Open(path, op == "open-ro");
            result = h == Host_IO::kInvalidFileHandle ? "invalid" : "handle";
            Host_IO::Close(h);
        } else if (op == "hold") {
            const Host_IO::FileHandle h = Host_IO::OpenMedia(path, false);
            if (h == Host_IO::kInvalidFileHandle) {
                result = "invalid";
            } else {
                std::printf("ok held\n");
                std::fflush(stdout);
                while (std::getchar() != EOF) {
                }
                Host_IO::Close(h);
                result = "released";
            }
        } else if (op == "writable") {
            result = Host_IO::Writable(path, false) ? "true" : "false";
        } else if (op == "writable-probe") {
            result = Host_IO::Writable(path, true) ? "true" : "false";
        } else if (op == "create") {
            result = Host_IO::Create(path) ? "true" : "false";
        } else if (op == "create-temp") {
            result = Host_IO::CreateTemp(path);
        } else if (op == "delete") {
            Host_IO::Delete(path);
            result = "done";
        } else {
            std::fprintf(stderr, "hostio_probe: unknown operation %s\n", op.c_str());
            return 2;
        }
        std::printf("ok %s\n", result.c_str());
    } catch (const XMP_Error& e) {
        std::printf("error %d %s\n", static_cast<int>(e.GetID()), e.GetErrMsg());
    }
    return 0;
}
