#!/usr/bin/env bash
# A file that another process is storing, met by the Windows host. There the store's open keeps
# every other opener out, the host's own look at the file's first bytes included; the user must
# still hear what the Linux host says: a second `set` fails at once with "<file> is being updated
# by another process" and changes nothing, a `read` waits for the store and reads the file once
# it ends, or names the writer after its wait; a folder's busy file is not taken for a non-MXF one.
# The holder is hostio_probe, which opens the file as an update session does.
# Usage: busy_under_wine.sh LINUX_FIXTURE_WRITER WINE64 WINDOWS_HOST HOSTIO_PROBE_EXE
# Exit 77 (skipped) when the fixture writer or mediainfo is not there.
set -uo pipefail
fixture=$(realpath -m "$1") wine64=$2 windows_host=$(realpath "$3") probe=$(realpath "$4")
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
[ -n "${WINEPREFIX:-}" ] || { echo "set WINEPREFIX (scripts/test-phase-windows.sh makes one)"; exit 1; }
[ -x "$fixture" ] || { echo "no $fixture (build the native tree first)"; exit 77; }
for tool in mediainfo cmp; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done

work=$(mktemp -d /tmp/mxfxmp-winbusy.XXXXXX)
trap 'exec 3>&-; wait; rm -rf "$work"' EXIT
cd "$work" || exit 1

status=0
fail() { echo "FAIL: $*"; status=1; }
now_ms() { date +%s%3N; }
# Into a file, not a pipe: wine's service processes may inherit the output and outlive the run.
# Sets rc, took (ms) and out (the output without CRs).
on_windows() { # NAME ARGS...
  local name=$1 start
  shift
  start=$(now_ms)
  rc=0
  # Without the holder's descriptor: it lets go when ours closes.
  "$wine64" "$windows_host" "$@" </dev/null >"$name.raw" 2>&1 3>&- || rc=$?
  took=$(($(now_ms) - start))
  out=$(tr -d '\r' <"$name.raw" | tr '\\' /)
}
# The holder keeps the file until its standard input (our descriptor 3) is closed.
hold() { # FILE
  rm -f held.txt
  exec 3> >("$wine64" "$probe" hold "$1" >held.txt 2>&1)
  for _ in $(seq 100); do
    grep -q "ok held" held.txt 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the holder did not get $1: $(cat held.txt 2>/dev/null)"
  exit 1
}
release() {
  exec 3>&-
  for _ in $(seq 100); do
    grep -q "ok released" held.txt && return 0
    sleep 0.1
  done
  fail "the holder did not let go: $(cat held.txt)"
  exit 1
}
title_of() { mediainfo "$1" | sed -n 's/^Programme Title *: //p' | head -1; }

mkdir d
"$fixture" --quiet --frames 3 d/f.mxf || exit 1
printf 'not mxf' >d/notes.txt
cp d/f.mxf orig.mxf
old_title=$(title_of orig.mxf)
[ -n "$old_title" ] || { echo "FAIL: MediaInfo reads no title in the fixture"; exit 1; }
busy="d/f.mxf is being updated by another process"

hold d/f.mxf
# A second writer: at once, with the writer named, and nothing written beside the file.
on_windows set set d/f.mxf as11c:programmeTitle="Second writer"
# Once in a few dozen runs wine gave this first call exit 1 and no output at all, which no path
# of the host does (every failure is printed): that is asked again once, and said.
if [ $rc -eq 1 ] && [ -z "$out" ]; then
  echo "note: set of a held file gave exit 1 and no output after $took ms; asking again"
  on_windows set set d/f.mxf as11c:programmeTitle="Second writer"
fi
[ $rc -eq 1 ] || fail "set of a held file: exit $rc, wanted 1: $out"
grep -qF "$busy" <<<"$out" || fail "set of a held file does not name the writer (exit $rc, $took ms): $out"
[ "$took" -lt 2500 ] || fail "set of a held file waited ${took} ms instead of failing at once"
cmp -s d/f.mxf orig.mxf || fail "set of a held file changed it"
[ "$(ls d | tr '\n' ' ')" = "f.mxf notes.txt " ] || fail "set of a held file left beside it: $(ls d)"
# Readers wait for the store, then name the writer: one file, and a folder holding it.
for args in "read d/f.mxf" "read -r d"; do
  on_windows read $args
  [ $rc -eq 1 ] || fail "$args of a held file: exit $rc, wanted 1: $out"
  grep -qF "$busy" <<<"$out" || fail "$args of a held file does not name the writer: $out"
  [ "$took" -ge 2900 ] || fail "$args of a held file gave up after ${took} ms, before the 3 s wait"
done
on_windows info info d/f.mxf
grep -q "manifest check: not made, another process holds the file" <<<"$out" ||
  fail "info of a held file: $out"
release

# A store that ends while a reader waits: the read gets the file, not an error.
hold d/f.mxf
(on_windows read read d/f.mxf; echo "$rc $took" >read.rc) 3>&- &
reader=$!
sleep 1
release
wait $reader
read -r rc took <read.rc
[ "$rc" -eq 0 ] || fail "a read that waited for the store failed: $(cat read.raw)"
grep -qF "$old_title" read.raw || fail "a read that waited for the store does not show the title: $(cat read.raw)"

# Once nobody holds the file, the same set lands (MediaInfo reads it).
on_windows set set d/f.mxf as11c:programmeTitle="After the store"
[ $rc -eq 0 ] || fail "set after the holder ended: exit $rc: $out"
[ "$(title_of d/f.mxf)" = "After the store" ] || fail "MediaInfo does not read the title set after the hold"

[ $status -eq 0 ] && echo "Windows host and a file being updated: all cases passed"
exit $status
