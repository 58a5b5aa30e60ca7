#!/usr/bin/env bash
# Every PE file the Windows build ships must load on a bare Windows: it may import
# only KERNEL32.dll, msvcrt.dll and bcrypt.dll, which every Windows since Vista has (the C++
# runtime and winpthreads are linked in).
# Usage: check_imports.sh OBJDUMP DIR
set -euo pipefail
objdump=$1 dir=$2
shopt -s nullglob
files=("$dir"/*.exe "$dir"/*.dll)
[ ${#files[@]} -gt 0 ] || { echo "no .exe or .dll in $dir"; exit 1; }
status=0
for f in "${files[@]}"; do
  imports=$("$objdump" -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
  for dll in $imports; do
    case $dll in
      kernel32.dll|msvcrt.dll|bcrypt.dll) ;;
      *) echo "$(basename "$f") imports $dll"; status=1 ;;
    esac
  done
done
[ $status -eq 0 ] && echo "${#files[@]} PE files import only KERNEL32, msvcrt and bcrypt"
exit $status
