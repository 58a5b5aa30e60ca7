#include "tests/support/TestFiles.hpp"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace mxfxmp::test {

namespace fs = std::filesystem;

namespace {
std::string envOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
} // namespace

fs::path interopDir()
{
    fs::path dir = envOrEmpty("MXFXMP_INTEROP_DIR");
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec))
        return {};
    return dir;
}

fs::path interopXDir()
{
    const fs::path interop = interopDir();
    if (interop.empty())
        return {};
    std::error_code ec;
    const fs::path dir = interop / ".." / "interop-x";
    if (!fs::is_directory(dir, ec))
        return {};
    return fs::weakly_canonical(dir, ec);
}

fs::path binaryDir()
{
    return envOrEmpty("MXFXMP_BINARY_DIR");
}

ScratchDir::ScratchDir()
{
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() /
                             ("mxfxmp-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace mxfxmp::test
