#pragma once
// Text from a file made safe to stand in an HTML page: markup characters escaped, and every
// character a browser or a strict parser would refuse (controls, noncharacters, bytes that are
// no UTF-8) shown as a visible escape instead, so that a title "<script>" reads as text.

#include <string>
#include <string_view>

namespace mxfxmp::check {

// Appends `text` for element content or a quoted attribute value: & < > " ' as references,
// line feeds and tabs kept, other control characters as "\r", "\x01"; a noncharacter as
// "\uFFFE"; a byte that starts no valid UTF-8 sequence as U+FFFD.
void AppendHtmlText(std::string& out, std::string_view text);
std::string HtmlText(std::string_view text);

// A path as AppendHtmlText writes it, with a line break allowed after each folder separator,
// so that a long path wraps at its folders in a narrow column.
void AppendHtmlPath(std::string& out, std::string_view path);

// A file name as one segment of a relative URL: every byte outside the unreserved set
// (letters, digits, "-", ".", "_", "~") percent-encoded.
std::string UrlSegment(std::string_view name);

} // namespace mxfxmp::check
