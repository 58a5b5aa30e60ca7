#!/usr/bin/env bash
# ctest's emulator for the Windows tree: runs one Windows program under wine64.
# Usage: wine-run.sh WINE64 PROGRAM.exe ARGS...
# A program that ends without printing a byte did not get to run (every test executable
# prints before its first test): under heavy load wine rarely fails to start one. That case
# is reported and tried once more; any run that printed something counts as it is.
wine64=$1
shift
out=$(mktemp /tmp/mxfxmp-wine-run.XXXXXX)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  "$wine64" "$@" >"$out" 2>&1
  status=$?
  if [ -s "$out" ] || [ $status -eq 0 ]; then
    cat "$out"
    exit $status
  fi
  echo "wine-run: $(basename "$1") ended with status $status before printing anything (attempt $attempt)" >&2
done
exit $status
