#!/usr/bin/env bash
# The plug-in DLL exports exactly the two initialisation entries, by name, undecorated.
# Usage: check_dll_exports.sh OBJDUMP DLL
set -euo pipefail
objdump=$1 dll=$2
# The name table lists one "[ordinal] name" line per export.
names=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort | tr '\n' ' ')
expected="InitializePlugin InitializePlugin2 "
if [ "$names" != "$expected" ]; then
  echo "exports of $(basename "$dll"): '$names', expected '$expected'"
  exit 1
fi
echo "$(basename "$dll") exports exactly: $names"
