#pragma once
// Whole-content helpers over XMP_IO.

#include "io/XMP_IO.hpp"

#include <string_view>

namespace XIO {

// Makes `file` hold exactly `content`. With safeUpdate the content goes into a temporary
// sibling that then takes the file's name, so the file is never seen half-written; without
// it the file is rewritten in place.
void ReplaceFileContent(XMP_IO& file, std::string_view content, bool safeUpdate);

} // namespace XIO
