#pragma once
// Reads what the checker reports from one MXF file, read-only, through the session the plug-in
// reads with (mxfaccess/): the partition walk and the random index pack, every header metadata
// copy and the rule that picks the final one, and from the copy shown the packages, tracks,
// timeline, essence descriptors and embedded documents. Unless asked it never reads essence, index
// segments or the fill after the header metadata beyond what the partition structure needs.

#include "check/FileFacts.hpp"

#include <filesystem>
#include <string>

namespace mxfxmp::check {

// What is read beyond the file's structure and metadata.
struct FactsToRead {
    bool essence = false; // the index table segments and the essence (FileFacts::scan)
    bool packet = false;  // the metadata as the plug-in's packet (FileFacts::packet)
};

// What cannot be read is recorded in the facts (FileFacts::fatal for a file that is not MXF at
// all, the copy's or component's error otherwise). An I/O failure of the file is raised
// (XMP_Error, kXMPErr_ReadError). The AS-11 dictionary must be found (the "dictionaries"
// directory registered). `displayPath` is the name reports use.
FileFacts ReadFileFacts(const std::filesystem::path& path, std::string displayPath, const FactsToRead& extra = {});

} // namespace mxfxmp::check
