#pragma once
// What every page of the HTML report shares: its head (character set, a policy that lets the
// page fetch and run nothing, the one style sheet), written once for the report and the index.

#include "check/CheckReport.hpp"

#include <string>
#include <string_view>

namespace mxfxmp::check {

// Appends "<!DOCTYPE html>" up to and including "<body>". `title` is escaped here; `script`
// names the hash of the one inline script the page may run (the index's), empty for none.
void AppendHtmlHead(std::string& out, std::string_view title, std::string_view scriptHash = {});

// Appends the foot ("checked by ...") and closes the document.
void AppendHtmlFoot(std::string& out, std::string_view generator);

// The class a verdict's colours hang on: "fail", "warn", "notjudged", "note", "pass".
std::string_view VerdictClass(Verdict v);

// Marks a page this program wrote, so that a later run replaces its own pages and no one else's.
inline constexpr std::string_view kGeneratorMeta = "<meta name=\"generator\" content=\"mxfxmp check\">";

} // namespace mxfxmp::check
