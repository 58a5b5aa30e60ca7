#!/usr/bin/env bash
# Real processes meeting on one file: a second writer while a store is under way fails at once
# and says why, a reader waits for the store and reads its values, two writers racing never
# lose an edit that exited 0 nor leave a file MediaInfo cannot read; a full disk (a small tmpfs)
# stops a store before the MXF file changes.
#
# usage: real_writers.sh MXFXMP FIXTURE-WRITER
# MXFXMP_CRASH_SWEEP=1 races more rounds.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
MXFXMP=$1
FIXTURE=$2

for tool in strace mediainfo cmp; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# LeakSanitizer cannot run under ptrace; the sanitizer tree's other checks still do. It comes
# last: the latest setting of an option wins.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

WORK=$(mktemp -d)
MOUNTED=""
cleanup() {
    [ -n "$MOUNTED" ] && umount "$MOUNTED" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1

long() { printf "$1%.0s" $(seq "$2"); }

"$FIXTURE" --quiet --preset ukdpp orig.mxf || exit 1
OLD_TITLE=$(title_of orig.mxf)
OLD_SERIES=$(series_of orig.mxf)

# --- A store held open at its first sync: another writer, then a reader, meet it.
mkdir held
cp orig.mxf held/f.mxf
(cd held && strace -f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:delay_enter=1500000:when=1 \
    "$MXFXMP" set -q f.mxf as11c:programmeTitle="Title of the first writer" >a.out 2>a.err; echo $? >a.rc) &
for _ in $(seq 500); do [ -e held/f.mxf.mxfxmp-journal-new ] && break; sleep 0.02; done
check "the first writer took the file" test -e held/f.mxf.mxfxmp-journal-new
# Stopped in the middle of its store (the signal lands when the delayed sync returns), the first
# writer holds the file for as long as the second one takes to start, however loaded the machine.
first=""
for p in $(pgrep -f "Title of the first writer"); do
    [ "$(readlink -f "/proc/$p/exe")" = "$(readlink -f "$MXFXMP")" ] && first=$p
done
check "the first writer is found" test -n "$first"
[ -n "$first" ] && kill -STOP "$first"
(cd held && "$MXFXMP" set -q f.mxf as11c:seriesTitle="Series of the second writer" >b.out 2>b.err)
b_rc=$?
[ -n "$first" ] && kill -CONT "$first"
check "a second writer fails while the first one writes (exit $b_rc)" test "$b_rc" -eq 1
check "the second writer says why: $(cat held/b.err)" grep -q "being updated by another process" held/b.err
(cd held && "$MXFXMP" read f.mxf >c.out 2>c.err)
c_rc=$?
wait
check "the first writer succeeds: $(cat held/a.err)" test "$(cat held/a.rc)" -eq 0
check "a reader waits for the store and reads its values (exit $c_rc: $(cat held/c.err))" \
    grep -q "Title of the first writer" held/c.out
check "the first writer's title is in the file" test "$(title_of held/f.mxf)" = "Title of the first writer"
check "the refused edit is not in the file" test "$(series_of held/f.mxf)" = "$OLD_SERIES"

# --- Two writers racing on each round: every edit that exited 0 is in the file, every other one
# was refused as busy, and MediaInfo reads the result.
rounds=6
[ "${MXFXMP_CRASH_SWEEP:-0}" != 0 ] && rounds=60
lost=0
busy=0
unexplained=0
unreadable=0
for i in $(seq "$rounds"); do
    d=race$i
    mkdir "$d"
    cp orig.mxf "$d/f.mxf"
    # One of them grows the metadata past its fill: the store relocates into the footer.
    grow=()
    [ $((i % 2)) -eq 0 ] && grow=(as11u:synopsis="$(long Y 250)" as11c:episodeTitleNumber="$(long E 127)")
    (cd "$d" && "$MXFXMP" set -q f.mxf as11c:programmeTitle="Title $i" "${grow[@]}" >a.out 2>a.err; echo $? >a.rc) &
    (cd "$d" && "$MXFXMP" set -q f.mxf as11c:seriesTitle="Series $i" >b.out 2>b.err; echo $? >b.rc) &
    (cd "$d" && "$MXFXMP" read f.mxf >r.out 2>r.err; echo $? >r.rc) &
    wait
    t=$(title_of "$d/f.mxf")
    s=$(series_of "$d/f.mxf")
    [ -n "$t" ] || unreadable=$((unreadable + 1))
    if [ "$(cat "$d/a.rc")" -eq 0 ]; then [ "$t" = "Title $i" ] || lost=$((lost + 1))
    elif grep -q "being updated by another process" "$d/a.err"; then busy=$((busy + 1))
    else unexplained=$((unexplained + 1)); cat "$d/a.err"; fi
    if [ "$(cat "$d/b.rc")" -eq 0 ]; then [ "$s" = "Series $i" ] || lost=$((lost + 1))
    elif grep -q "being updated by another process" "$d/b.err"; then busy=$((busy + 1))
    else unexplained=$((unexplained + 1)); cat "$d/b.err"; fi
    # A read that meets a store either waits for it or fails clearly; it never reads no AS-11.
    if [ "$(cat "$d/r.rc")" -eq 0 ]; then grep -q "as11c:programmeTitle\|programmeTitle>" "$d/r.out" || unexplained=$((unexplained + 1))
    else grep -q "being updated\|another process" "$d/r.err" || { unexplained=$((unexplained + 1)); cat "$d/r.err"; }; fi
done
echo "raced $rounds rounds: $busy writers refused as busy"
check "no edit that exited 0 is lost ($lost lost in $rounds rounds)" test "$lost" -eq 0
check "every refusal says the file is being updated ($unexplained unexplained)" test "$unexplained" -eq 0
check "MediaInfo reads every raced file ($unreadable unreadable)" test "$unreadable" -eq 0

# --- A full disk: a small tmpfs holding the file and little more.
mkdir disk
if mount -t tmpfs -o size=2m tmpfs disk 2>/dev/null; then
    MOUNTED=$WORK/disk
    "$FIXTURE" --quiet --preset delivery --fill 0 --frames 3 small.mxf || exit 1
    cp small.mxf disk/f.mxf
    # Room left for the journal and the new sidecar, not for the 86 KiB the file must grow by.
    avail=$(df -k --output=avail disk | tail -1)
    dd if=/dev/zero of=disk/filler bs=4k count=$(((avail - 40) / 4)) 2>/dev/null
    # Relocation: the file must grow by the new metadata, which the disk cannot hold.
    (cd disk && "$MXFXMP" set -q f.mxf as11c:programmeTitle="$(long R 127)" as11u:synopsis="$(long Y 250)" \
        as11c:seriesTitle="$(long S 127)" as11c:episodeTitleNumber="$(long E 127)" >../full.out 2>../full.err)
    rc=$?
    check "a relocation on a full disk fails (exit $rc)" test "$rc" -eq 1
    check "it says the disk is full: $(cat full.err)" grep -qi "space\|full" full.err
    check "the file is as it was" cmp -s disk/f.mxf small.mxf
    check "nothing is left beside it: $(ls disk)" test "$(ls disk | tr '\n' ' ')" = "f.mxf filler "
    # In place on a disk with no room at all: not even the journal fits.
    rm -f disk/f.mxf disk/filler
    cp orig.mxf disk/f.mxf
    dd if=/dev/zero of=disk/filler bs=4k 2>/dev/null
    (cd disk && "$MXFXMP" set -q f.mxf as11c:programmeTitle="No room" >../full2.out 2>../full2.err)
    rc=$?
    check "an in-place store on a full disk fails (exit $rc)" test "$rc" -eq 1
    check "the in-place file is as it was" cmp -s disk/f.mxf orig.mxf
    check "nothing but the filler is left beside it: $(ls disk)" test "$(ls disk | tr '\n' ' ')" = "f.mxf filler "
    check "the file reads after the full disk" test "$(title_of disk/f.mxf)" = "$OLD_TITLE"
else
    echo "note: no tmpfs could be mounted; the full disk is covered by injected ENOSPC only"
fi

echo "writers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
