#!/usr/bin/env bash
# The Windows host as a user runs it: it finds mxfxmp.dll beside itself, takes UTF-8 paths
# (non-ASCII, and Unix-style ones that start with "/"), and reports a missing or foreign
# plug-in as an error; a missing file fails that file, bad usage is 2.
# Usage: host_under_wine.sh WINE64 HOST_EXE
set -euo pipefail
wine64=$1 host=$(realpath "$2")
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
[ -n "${WINEPREFIX:-}" ] || { echo "set WINEPREFIX (scripts/test-phase-windows.sh makes one)"; exit 1; }
work=$(mktemp -d /tmp/mxfxmp-winhost.XXXXXX)
trap 'rm -rf "$work"' EXIT

status=0
run() { # expected-status expected-text args...
  local want_status=$1 want_text=$2; shift 2
  local got got_status
  # Into a file, not a pipe: wine's service processes may inherit the output and outlive the run.
  local rc=0
  (cd "$work" && env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES "$wine64" "$host" "$@" </dev/null >"$work/out" 2>&1) || rc=$?
  echo "exit status $rc" >>"$work/out"
  got=$(tr -d '\r' <"$work/out")
  got_status=${got##*exit status }
  if ! grep -qF -- "$want_text" <<<"$got" || [ "$got_status" != "$want_status" ]; then
    echo "FAIL mxfxmp $*: expected '$want_text' and exit status $want_status, got:"
    echo "$got" | tail -8
    status=1
  fi
}

# The 16 bytes of a closed, complete header partition pack key.
printf '\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x02\x04\x00' >"$work/Ærø 🎬.mxf"
printf 'not mxf' >"$work/plain.txt"
printf 'MZ' >"$work/fake.dll"

run 0 "mxfxmp.dll beside this program" --help
run 0 "manifest check: passes" info "Ærø 🎬.mxf"
run 0 "file: Ærø 🎬.mxf" info "Ærø 🎬.mxf"
run 0 "manifest check: passes" info "$work/Ærø 🎬.mxf"
run 0 "manifest check: fails" info plain.txt
run 1 "mxfxmp: finding the plug-in" --plugin missing.dll info plain.txt
run 1 "mxfxmp: reading the plug-in manifest" --plugin fake.dll info plain.txt
run 1 "not an MXF file" read plain.txt
run 1 "mxfxmp: no such file.mxf: " read "no such file.mxf"
run 2 "mxfxmp: usage:" read --no-such-option plain.txt

# URLs: this build reads no remote files. Every command says so and fails the file, never takes
# the URL for a local path (nothing is created under the working folder), and shows no query.
touch "$work/before-urls"
unsupported="remote files (s3://, http://, https://) are not supported in this build"
for url in "s3://bucket/clip.mxf" "https://example.invalid/clip.mxf?X-Amz-Signature=SECRETSIG" "HTTP://example.invalid/c.mxf"; do
  run 1 "$unsupported" read "$url"
  if grep -q SECRETSIG "$work/out"; then echo "FAIL read $url: the query was shown"; status=1; fi
done
run 1 "$unsupported" info s3://bucket/clip.mxf
run 1 "$unsupported" check s3://bucket/clip.mxf
run 1 "$unsupported" set s3://bucket/clip.mxf as11c:programmeTitle=x
run 1 "$unsupported" set --backup s3://bucket/clip.mxf as11c:programmeTitle=x
run 1 "$unsupported" restore s3://bucket/clip.mxf
run 1 "$unsupported" read -r s3://bucket/prefix/
made=$(find "$work" -newer "$work/before-urls" ! -name out ! -path "$work" | head -3)
if [ -n "$made" ]; then echo "FAIL a URL was taken for a local path: $made"; status=1; fi

[ $status -eq 0 ] && echo "Windows host: all cases passed"
exit $status
