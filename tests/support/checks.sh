# Shared by the shell tests of real processes: a counter of passed and failed checks, and what
# MediaInfo, the independent reader, finds in a file. Source it; it defines functions only.
passed=0
failed=0
check() { # WHAT COMMAND...: runs COMMAND, counts it, names WHAT when it fails
    local what=$1
    shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); fi
}
title_of() { mediainfo "$1" | sed -n 's/^Programme Title *: //p' | head -1; }
series_of() { mediainfo "$1" | sed -n 's/^Series Title *: //p' | head -1; }
