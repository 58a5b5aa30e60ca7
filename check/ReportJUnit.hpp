#pragma once
// `mxfxmp check --format junit`: JUnit XML, so that CI systems show each file as a test suite and
// each verdict as a test case: FAIL a failure, NOT JUDGED skipped, WARN a failure only with
// --strict (else its text in the case's output).

#include "check/CheckReport.hpp"

#include <string>

namespace mxfxmp::check {

// The document around the suites.
std::string JUnitBegin();
std::string JUnitEnd();

// One file's <testsuite> element.
std::string FormatJUnitSuite(const CheckReport& report, bool strict);

// Text fit for XML 1.0 character data or a quoted attribute: markup escaped, bytes that are no
// UTF-8 and characters XML cannot hold replaced by U+FFFD.
std::string XmlEscape(std::string_view text);

} // namespace mxfxmp::check
