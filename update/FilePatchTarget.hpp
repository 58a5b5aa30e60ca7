#pragma once
// An update's writes going to the MXF file through the SDK's file sink.

#include "sdk/mxf/DataIO/File/FileDataSink.hpp"
#include "update/WritePlan.hpp"

#include <string>

namespace XMP_PLUGIN {

class FilePatchTarget : public PatchTarget {
public:
    // Opens the existing file for update; nothing is truncated or created.
    explicit FilePatchTarget(const std::wstring& path) : sink_(path, true, -1) {}

    void seek(std::uint64_t offset) override { sink_.seek(offset); }
    void write(std::span<const std::uint8_t> bytes) override { sink_.write(bytes); }
    void truncate(std::uint64_t size) override { sink_.truncate(size); }
    // Everything reaches the file before the update reports success.
    void flush() override { sink_.close(); }

private:
    MXF::SDK::DataIO::File::FileDataSink sink_;
};

} // namespace XMP_PLUGIN
