#!/usr/bin/env bash
# The Linux build and the Windows build under wine exclude each other on one file: wine turns the
# Windows build's LockFileEx into a POSIX record lock, which conflicts with the Linux build's
# open-file-description locks. A real Linux `set` held at its journal's sync while a real wine
# `set` comes: the wine one fails at once, "being updated by another process", and the Linux one
# lands; the other way round, a wine `set` held at its first flush (its journal on the disk) while
# a Linux `set` and a Linux `read` come: they fail or wait and never roll back the live store's
# journal (once, the Linux set did, and the wine store then undid its edit over the Linux one).
# Then Linux sets come one after another while a wine set runs: every edit that exited 0 is in
# the file, every other was refused as busy, MediaInfo reads every result.
# Usage: race_under_wine.sh LINUX_HOST LINUX_FIXTURE_WRITER WINE64 WINDOWS_HOST
# MXFXMP_CRASH_SWEEP=1 races more rounds. Exit 77 (skipped) without the Linux tools.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
side_by_side_start winrace strace mediainfo cmp -- "$@"
# Into files, not pipes: wine's service processes may inherit the output and outlive the run.
windows_set() { # DIR NAME EDITS... (on DIR/f.mxf; exit status in DIR/NAME.rc)
  local dir=$1 name=$2
  shift 2
  (cd "$dir" && "$wine64" "$windows_host" set f.mxf "$@" </dev/null >"$name.out" 2>&1; echo $? >"$name.rc")
  tr -d '\r' <"$dir/$name.out" >"$dir/$name.txt"
}
linux_set() { # DIR NAME EDITS...
  local dir=$1 name=$2
  shift 2
  (cd "$dir" && "$linux_host" set -q f.mxf "$@" >"$name.out" 2>"$name.txt"; echo $? >"$name.rc")
}
title_of() { mediainfo "$1" | sed -n 's/^Programme Title *: //p' | head -1; }
series_of() { mediainfo "$1" | sed -n 's/^Series Title *: //p' | head -1; }
busy() { grep -q "being updated by another process\|being read by another process" "$1"; }

"$fixture" --quiet --preset ukdpp orig.mxf || exit 1
old_title=$(title_of orig.mxf)
old_series=$(series_of orig.mxf)

# --- A Linux store under way, held at its journal's sync; a wine set comes.
mkdir a
cp orig.mxf a/f.mxf
(cd a && strace -f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:delay_enter=2000000:when=1 \
  "$linux_host" set -q f.mxf as11c:programmeTitle="Linux title" >l.out 2>l.txt; echo $? >l.rc) &
for _ in $(seq 500); do [ -e a/f.mxf.mxfxmp-journal-new ] && break; sleep 0.02; done
[ -e a/f.mxf.mxfxmp-journal-new ] || fail "the Linux store did not start"
windows_set a w as11c:seriesTitle="Windows series"
wait
[ "$(cat a/w.rc)" = 1 ] || fail "a wine set during a Linux store: exit $(cat a/w.rc), wanted 1: $(cat a/w.txt)"
busy a/w.txt || fail "the wine set does not say the file is being updated: $(cat a/w.txt)"
[ "$(cat a/l.rc)" = 0 ] || fail "the Linux store failed: $(cat a/l.txt)"
[ "$(title_of a/f.mxf)" = "Linux title" ] || fail "MediaInfo does not read the Linux store's title"
[ "$(series_of a/f.mxf)" = "$old_series" ] || fail "the refused wine edit is in the file"
[ "$(ls a | grep -c mxfxmp)" = 0 ] || fail "left beside the file: $(ls a)"

# --- A wine store under way, held at its first flush (its journal is complete); a Linux set and a
# Linux read come.
mkdir b
cp orig.mxf b/f.mxf
(cd b && strace -f -qq --seccomp-bpf -o /dev/null -e trace=fsync,fdatasync \
  -e inject=fsync:delay_enter=4000000:when=1 -e inject=fdatasync:delay_enter=4000000:when=1 \
  "$wine64" "$windows_host" set f.mxf as11c:programmeTitle="Windows title" </dev/null >w.out 2>&1; echo $? >w.rc) &
for _ in $(seq 1000); do [ -e b/f.mxf.mxfxmp-journal-new ] || [ -e b/f.mxf.mxfxmp-journal ] && break; sleep 0.02; done
if [ -e b/f.mxf.mxfxmp-journal-new ] || [ -e b/f.mxf.mxfxmp-journal ]; then
  linux_set b l as11c:seriesTitle="Linux series"
  [ "$(cat b/l.rc)" = 1 ] || fail "a Linux set during a wine store: exit $(cat b/l.rc), wanted 1: $(cat b/l.txt)"
  busy b/l.txt || fail "the Linux set does not say the file is being updated: $(cat b/l.txt)"
  grep -q "rolled back" b/l.txt && fail "the Linux set rolled back the live wine store's journal"
  (cd b && "$linux_host" read f.mxf >r.out 2>r.txt; echo $? >r.rc)
  grep -q "rolled back" b/r.txt && fail "a Linux read rolled back the live wine store's journal"
  wait
  tr -d '\r' <b/w.out >b/w.txt
  [ "$(cat b/w.rc)" = 0 ] || fail "the wine store failed: $(cat b/w.txt)"
  [ "$(title_of b/f.mxf)" = "Windows title" ] || fail "MediaInfo does not read the wine store's title"
  [ "$(series_of b/f.mxf)" = "$old_series" ] || fail "the refused Linux edit is in the file"
  [ "$(ls b | grep -c mxfxmp)" = 0 ] || fail "left beside the file: $(ls b)"
else
  wait
  fail "the wine store left no journal to be met while it ran: $(ls b)"
fi

# --- Free races: Linux sets one after another, as fast as they go, while a wine set runs. Every
# set lands or is refused as busy; the last one that landed and the wine one, when it
# exited 0, are both in the file.
rounds=4
[ "${MXFXMP_CRASH_SWEEP:-0}" != 0 ] && rounds=20
lost=0 refused=0 unexplained=0
for i in $(seq "$rounds"); do
  d=race$i
  mkdir "$d"
  cp orig.mxf "$d/f.mxf"
  windows_set "$d" w as11c:seriesTitle="Windows $i" &
  wine_job=$!
  last=""
  for k in $(seq 200); do
    linux_set "$d" l as11c:programmeTitle="Linux $i.$k"
    if [ "$(cat "$d/l.rc")" = 0 ]; then last="Linux $i.$k"
    elif busy "$d/l.txt"; then refused=$((refused + 1))
    else unexplained=$((unexplained + 1)); echo "round $i, Linux: $(cat "$d/l.txt")"; fi
    kill -0 $wine_job 2>/dev/null || break
  done
  wait
  [ -z "$last" ] || [ "$(title_of "$d/f.mxf")" = "$last" ] || { lost=$((lost + 1)); echo "round $i: title '$(title_of "$d/f.mxf")', not '$last'"; }
  if [ "$(cat "$d/w.rc")" = 0 ]; then
    [ "$(series_of "$d/f.mxf")" = "Windows $i" ] || { lost=$((lost + 1)); echo "round $i: the wine set's series is lost"; }
  elif busy "$d/w.txt"; then refused=$((refused + 1))
  else unexplained=$((unexplained + 1)); echo "round $i, wine: $(cat "$d/w.txt")"; fi
done
echo "raced $rounds rounds: $refused stores refused as busy"
# The held stores above prove the exclusion; here overlaps are left to timing.
[ "$refused" -gt 0 ] || echo "note: no store met another in these rounds"
[ "$lost" -eq 0 ] || fail "$lost edits that exited 0 are not in the file"
[ "$unexplained" -eq 0 ] || fail "$unexplained outcomes unexplained"

[ $status -eq 0 ] && echo "Linux and wine writers on one file: all cases passed"
exit $status
