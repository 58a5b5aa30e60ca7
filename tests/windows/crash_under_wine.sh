#!/usr/bin/env bash
# Crash-safe stores of the Windows host and plug-in under wine: a relocating `set` lands (the
# journal and the temporary sidecar gone, MediaInfo reads the new title); an interrupted store
# (a Linux `mxfxmp set` killed at its metadata write, which leaves the file half written and its
# journal) is not rolled back by the Windows build, which cannot check the device and inode the
# Linux journal records: it refuses, naming the build that can, and changes nothing; the Linux
# build then rolls it back; a journal of the Windows build is rolled back by it and refused by
# the Linux build; a store through a hard link or a symbolic link is refused; a journal that is
# not one of ours is refused and changes nothing.
# Usage: crash_under_wine.sh LINUX_HOST LINUX_FIXTURE_WRITER WINE64 WINDOWS_HOST
# Exit 77 (skipped) when the Linux tools, strace or mediainfo are not there.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
side_by_side_start wincrash strace mediainfo cmp -- "$@"
# Into a file, not a pipe: wine's service processes may inherit the output and outlive the run.
on_windows() { # DIR ARGS...
  local dir=$1 rc=0
  shift
  (cd "$dir" && "$wine64" "$windows_host" "$@" </dev/null >"$work/wine.out" 2>&1) || rc=$?
  tr -d '\r' <"$work/wine.out" >"$work/wine.txt"
  return $rc
}
long() { printf "$1%.0s" $(seq "$2"); }
title_of() { mediainfo "$1" | sed -n 's/^Programme Title *: //p' | head -1; }
GROW=(as11c:programmeTitle="$(long R 127)" as11c:seriesTitle="$(long S 127)"
      as11c:episodeTitleNumber="$(long E 127)" as11u:synopsis="$(long Y 250)")

"$fixture" --quiet --preset delivery-kag512 --fill 0 --frames 3 orig.mxf || exit 1
old_title=$(title_of orig.mxf)

# A relocating store lands whole.
mkdir set
cp orig.mxf set/f.mxf
on_windows set set f.mxf "${GROW[@]}" || fail "Windows set: $(cat wine.txt)"
[ "$(title_of set/f.mxf)" = "$(long R 127)" ] || fail "MediaInfo does not read the title the Windows set wrote"
[ "$(ls set | tr '\n' ' ')" = "f.mxf f.mxf.xmp " ] || fail "left beside the file by the Windows set: $(ls set)"
on_windows set read f.mxf && grep -q "$(long R 127)" wine.txt || fail "Windows read after its set: $(tail -3 wine.txt)"

# A store killed at its first MXF write after the status byte: the file is half written.
mkdir killed
cp orig.mxf killed/f.mxf
(cd killed && strace -f -qq -o /dev/null -e trace=write -e inject=write:signal=KILL:when=4 \
  "$linux_host" set -q f.mxf "${GROW[@]}" >/dev/null 2>&1) 2>/dev/null
[ -e killed/f.mxf.mxfxmp-journal ] || fail "the killed store left no journal: $(ls killed)"
cmp -s killed/f.mxf orig.mxf && fail "the killed store had not changed the file yet"
cp killed/f.mxf half.mxf
on_windows killed read f.mxf && fail "a Windows read applied or ignored the Linux build's journal: $(cat wine.txt)"
grep -q "written by the Linux build of mxfxmp" wine.txt || fail "the Windows refusal does not name the Linux build: $(cat wine.txt)"
cmp -s killed/f.mxf half.mxf || fail "the Windows build changed the file it refused"
(cd killed && "$linux_host" read f.mxf >/dev/null 2>linux.err) || fail "Linux read after the refusal: $(cat killed/linux.err)"
grep -q "rolled back" killed/linux.err || fail "the Linux read did not roll back: $(cat killed/linux.err)"
cmp -s killed/f.mxf orig.mxf || fail "the Linux roll-back did not restore the original bytes"
[ "$(ls killed | tr '\n' ' ')" = "f.mxf linux.err " ] || fail "left beside the file after the roll-back: $(ls killed)"
[ "$(title_of killed/f.mxf)" = "$old_title" ] || fail "MediaInfo does not read the old title after the roll-back"

# A journal of the Windows build, met by both builds. The backup that `set --backup` keeps is the
# same record as the journal: under the journal's name it stands for that store cut off at its
# last step. The Linux build refuses it, naming the Windows build; the Windows build applies it.
mkdir winjournal
cp orig.mxf winjournal/f.mxf
on_windows winjournal set --backup f.mxf "${GROW[@]}" || fail "Windows set --backup: $(cat wine.txt)"
mv winjournal/f.mxf.mxfxmp-backup winjournal/f.mxf.mxfxmp-journal
cp winjournal/f.mxf stored.mxf
(cd winjournal && "$linux_host" read f.mxf >/dev/null 2>linux.err) && fail "the Linux build applied the Windows build's journal"
grep -q "written by the Windows build of mxfxmp" winjournal/linux.err ||
  fail "the Linux refusal does not name the Windows build: $(cat winjournal/linux.err)"
cmp -s winjournal/f.mxf stored.mxf || fail "the Linux build changed the file it refused"
rm winjournal/linux.err
on_windows winjournal read f.mxf || fail "Windows read over its own build's journal: $(cat wine.txt)"
grep -q "rolled back" wine.txt || fail "the Windows read did not roll back its own build's journal: $(cat wine.txt)"
cmp -s winjournal/f.mxf orig.mxf || fail "the Windows roll-back did not restore the original bytes"
[ "$(ls winjournal | tr '\n' ' ')" = "f.mxf " ] || fail "left beside the file after the Windows roll-back: $(ls winjournal)"
[ "$(title_of winjournal/f.mxf)" = "$old_title" ] || fail "MediaInfo does not read the old title after the Windows roll-back"

# The Windows build keeps no marker on a file, so a store through a name of a file with two
# names, or through a symbolic link (which wine shows as a plain file), is refused: a store
# interrupted there could not be seen through the other names.
mkdir links
cp orig.mxf links/a.mxf
ln links/a.mxf links/b.mxf
cp orig.mxf links/c.mxf
ln -s c.mxf links/d.mxf
on_windows links set a.mxf as11c:programmeTitle="Refused" && fail "a Windows set through a hard link exited 0"
grep -q "has 2 names (hard links)" wine.txt || fail "the Windows set through a hard link does not say why: $(cat wine.txt)"
on_windows links set d.mxf as11c:programmeTitle="Refused" && fail "a Windows set through a symbolic link exited 0"
grep -q "is a symbolic link" wine.txt || fail "the Windows set through a symbolic link does not say why: $(cat wine.txt)"
cmp -s links/a.mxf orig.mxf && cmp -s links/c.mxf orig.mxf || fail "a refused Windows set changed a file"
on_windows links set c.mxf as11c:programmeTitle="Through its own name" || fail "Windows set through the file's own name: $(cat wine.txt)"
[ "$(title_of links/c.mxf)" = "Through its own name" ] || fail "MediaInfo does not read the set through the file's own name"

# A journal that is not one of ours is never applied.
mkdir foreign
cp orig.mxf foreign/f.mxf
printf 'not a journal' >foreign/f.mxf.mxfxmp-journal
on_windows foreign set f.mxf as11c:programmeTitle="Refused" && fail "a Windows set over a damaged journal exited 0"
grep -q "journal" wine.txt || fail "the refusal does not name the journal: $(cat wine.txt)"
cmp -s foreign/f.mxf orig.mxf || fail "a Windows set over a damaged journal changed the file"

[ $status -eq 0 ] && echo "Windows crash-safe stores: all cases passed"
exit $status
