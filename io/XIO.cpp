#include "io/XIO.hpp"

#include "io/EnforceFailure.hpp"

#include <cstdint>
#include <string>

namespace XIO {

namespace {

void WriteSpaces(XMP_IO& file, std::int64_t count)
{
    const std::string spaces(static_cast<std::size_t>(count < 4096 ? count : 4096), ' ');
    while (count > 0) {
        const auto chunk = static_cast<std::uint32_t>(count < 4096 ? count : 4096);
        file.Write(spaces.data(), chunk);
        count -= chunk;
    }
}

} // namespace

void ReplaceFileContent(XMP_IO& file, std::string_view content, bool safeUpdate)
{
    const auto newContentSize = static_cast<std::uint64_t>(content.size());
    if (!(newContentSize <= 0xFFFFFFFFULL))
        xmp_io::RaiseEnforceFailure("newContentSize <= (XMP_Int64)0xFFFFFFFFULL",
                                    "xmp\\toolkit\\source\\XIO", 135);
    const auto size = static_cast<std::uint32_t>(newContentSize);

    if (safeUpdate) {
        XMP_IO* temp = file.DeriveTemp();
        // A temporary file left from an earlier attempt must not contribute stale bytes.
        temp->Truncate(0);
        temp->Write(content.data(), size);
        file.AbsorbTemp();
        return;
    }

    // Grow first, so that a disk too full for the new length fails before the old content
    // has been overwritten.
    const std::int64_t oldLength = file.Length();
    if (oldLength < static_cast<std::int64_t>(size)) {
        file.Seek(0, SeekMode::FromEnd);
        WriteSpaces(file, static_cast<std::int64_t>(size) - oldLength);
    }
    file.Seek(0, SeekMode::FromStart);
    file.Write(content.data(), size);
    if (static_cast<std::int64_t>(size) < oldLength)
        file.Truncate(size);
}

} // namespace XIO
