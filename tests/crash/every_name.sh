#!/usr/bin/env bash
# A store interrupted through one name of a file is seen through every other name: a hard link
# in another folder, a symbolic link, a bind mount of the file over another name. After a store
# through a.mxf is killed once it wrote the MXF file (its journal beside a.mxf), a read through
# the other name rolls it back and reads the old title (not the uncommitted bytes), and a set
# through the other name rolls it back first and then lands: the next read through a.mxf finds
# that set, not a roll-back over it (once, it undid the committed set). On a file system without
# extended attributes (ramfs) a store through a name of a file that has another one, or through a
# symbolic link, is refused and writes nothing; through the file's only name it is crash-safe
# as before. The marker is outside input too: one damaged, or naming another copy's journal, is
# refused; one naming a journal that is gone is passed over and removed by the next set. Each
# result is checked in the file's own bytes and by MediaInfo.
#
# usage: every_name.sh MXFXMP FIXTURE-WRITER
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
MXFXMP=$1
FIXTURE=$2

for tool in strace mediainfo cmp python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

if [ "${3:-}" != --inside ]; then
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
    # A mount namespace of our own, so the bind mounts and the ramfs vanish with the run.
    if unshare -m --propagation private true 2>/dev/null; then
        unshare -m --propagation private bash "$0" "$MXFXMP" "$FIXTURE" --inside "$WORK"
    else
        echo "note: no mount namespace can be made here (unshare -m failed): bind mounts and ramfs are not tried"
        bash "$0" "$MXFXMP" "$FIXTURE" --inside "$WORK" no-mounts
    fi
    exit $?
fi
WORK=$4
MOUNTS=${5:-yes}
cd "$WORK" || exit 1


"$FIXTURE" --quiet --preset ukdpp orig.mxf || exit 1
OLD_TITLE=$(title_of orig.mxf)
OLD_SERIES=$(series_of orig.mxf)

# A store through DIR/a.mxf, killed at the sync after its MXF write: the file holds the
# uncommitted title, its journal lies beside a.mxf.
killed_store() { # DIR
    local dir=$1
    (cd "$dir" && strace -f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:signal=KILL:when=3 \
        "$MXFXMP" set -q a.mxf as11c:programmeTitle="Uncommitted title" >/dev/null 2>&1) 2>/dev/null
    [ -e "$dir/a.mxf.mxfxmp-journal" ] && ! cmp -s "$dir/a.mxf" orig.mxf
}

# KIND makes other/b.mxf another name of d/a.mxf.
other_name() { # KIND
    rm -rf d other
    mkdir d other
    cp orig.mxf d/a.mxf
    case $1 in
    hard-link) ln d/a.mxf other/b.mxf ;;
    symbolic-link) ln -s ../d/a.mxf other/b.mxf ;;
    bind-mount) touch other/b.mxf && mount --bind d/a.mxf other/b.mxf ;;
    esac
}
undo_name() { # KIND
    [ "$1" = bind-mount ] && umount other/b.mxf
    rm -rf d other
}

kinds=(hard-link symbolic-link)
[ "$MOUNTS" = yes ] && kinds+=(bind-mount)
for kind in "${kinds[@]}"; do
    # A reader through the other name.
    other_name "$kind"
    check "$kind: the store through a.mxf was interrupted after its MXF write" killed_store d
    "$MXFXMP" read other/b.mxf >read.out 2>read.err
    rc=$?
    check "$kind: the read through the other name succeeds (exit $rc: $(cat read.err))" test $rc -eq 0
    check "$kind: the read through the other name rolls the store back: $(cat read.err)" grep -q "rolled back" read.err
    check "$kind: it reads the old title, not the uncommitted one" grep -qF "$OLD_TITLE" read.out
    check "$kind: the file is the original, byte for byte" cmp -s d/a.mxf orig.mxf
    check "$kind: nothing is left beside a.mxf: $(ls d)" test "$(ls d)" = a.mxf
    undo_name "$kind"

    # A writer through the other name: its set lands and stays.
    other_name "$kind"
    check "$kind: the store through a.mxf was interrupted again" killed_store d
    "$MXFXMP" set -q other/b.mxf as11c:seriesTitle="Series set through the other name" >set.out 2>set.err
    rc=$?
    check "$kind: the set through the other name exits 0 ($rc: $(cat set.err))" test $rc -eq 0
    check "$kind: the set through the other name first rolled back: $(cat set.err)" grep -q "rolled back" set.err
    "$MXFXMP" read d/a.mxf >read.out 2>read.err
    check "$kind: the next read through a.mxf rolls nothing back: $(cat read.err)" sh -c "! grep -q 'rolled back' read.err"
    check "$kind: MediaInfo reads the set's series" test "$(series_of d/a.mxf)" = "Series set through the other name"
    check "$kind: MediaInfo reads the old title, not the interrupted store's" test "$(title_of d/a.mxf)" = "$OLD_TITLE"
    undo_name "$kind"
done

# --- The marker is outside input too: damaged, naming another copy's journal, or naming a
# journal that is gone (a store that ended, its marker left behind).
marker() { # FILE JOURNAL-PATH | FILE --raw BYTES
    python3 - "$@" <<'PY'
import os, struct, sys
f = sys.argv[1]
if sys.argv[2] == "--raw":
    value = sys.argv[3].encode()
else:
    j = sys.argv[2]
    st = os.stat(j) if os.path.exists(j) else os.stat(f)
    path = os.path.abspath(j).encode()
    value = b"MXFXMPJM" + struct.pack("<HHQQH", 1, 1, st.st_dev, st.st_ino, len(path)) + path
os.setxattr(f, "user.mxfxmp.journal", value)
PY
}
rm -rf m && mkdir m m/copy
cp orig.mxf m/a.mxf
marker m/a.mxf --raw "not ours"
"$MXFXMP" read m/a.mxf >read.out 2>read.err
rc=$?
check "a damaged marker: the read exits 1 ($rc)" test $rc -eq 1
check "a damaged marker is named: $(cat read.err)" grep -q "carries a marker of a store that is not one of mxfxmp's" read.err
check "a damaged marker: the file is untouched" cmp -s m/a.mxf orig.mxf
cp orig.mxf m/copy/a.mxf
check "a store of another copy was interrupted" killed_store m/copy
marker m/a.mxf "$PWD/m/copy/a.mxf.mxfxmp-journal"
"$MXFXMP" read m/a.mxf >read.out 2>read.err
rc=$?
check "a marker naming another copy's journal: the read exits 1 ($rc)" test $rc -eq 1
check "a marker naming another copy's journal is refused: $(cat read.err)" grep -q "it was written for another file" read.err
check "a marker naming another copy's journal: the file is untouched" cmp -s m/a.mxf orig.mxf
marker m/a.mxf "$PWD/m/gone.mxfxmp-journal"
"$MXFXMP" read m/a.mxf >read.out 2>read.err
check "a marker naming a journal that is gone is passed over: $(cat read.err)" grep -qF "$OLD_TITLE" read.out
"$MXFXMP" set -q m/a.mxf as11c:programmeTitle="After a stale marker" >set.out 2>set.err
check "a set over a stale marker lands ($(cat set.err))" test "$(title_of m/a.mxf)" = "After a stale marker"
check "the set removed the stale marker" python3 -c "import os,sys; sys.exit('user.mxfxmp.journal' in os.listxattr('m/a.mxf'))"

# --- An I/O error while the journal or the marker is read fails the file: it is never "no
# journal" (which would read, or store over, the uncommitted bytes).
rm -rf e && mkdir e
cp orig.mxf e/a.mxf
check "a store to be met with I/O errors was interrupted" killed_store e
cp e/a.mxf e.half
for fault in "read -P e/a.mxf.mxfxmp-journal" "fgetxattr"; do
    call=${fault%% *}
    filter=${fault#"$call"}
    for command in read set; do
        args=(e/a.mxf)
        [ $command = set ] && args=(-q e/a.mxf as11c:seriesTitle="Not stored")
        strace -f -qq -o /dev/null $filter -e trace=$call -e inject=$call:error=EIO "$MXFXMP" $command "${args[@]}" \
            >eio.out 2>eio.err
        rc=$?
        check "EIO at $call: $command exits 1 ($rc: $(cat eio.err))" test $rc -eq 1
        check "EIO at $call: $command says it could not read: $(cat eio.err)" grep -qi "fail" eio.err
        check "EIO at $call: $command rolled nothing back and wrote nothing" \
            sh -c "cmp -s e/a.mxf e.half && test -e e/a.mxf.mxfxmp-journal && ! grep -q 'rolled back' eio.err"
    done
done

# --- Without extended attributes.
if [ "$MOUNTS" = yes ] && mkdir ram && mount -t ramfs ramfs ram; then
    mkdir ram/d ram/other
    cp orig.mxf ram/d/a.mxf
    ln ram/d/a.mxf ram/other/b.mxf
    for name in d/a.mxf other/b.mxf; do
        (cd ram && "$MXFXMP" set -q $name as11c:programmeTitle="Refused" >../set.out 2>../set.err)
        rc=$?
        check "ramfs: a set through $name of a file with two names exits 1 ($rc)" test $rc -eq 1
        check "ramfs: it says why: $(cat set.err)" grep -q "2 names (hard links) and no marker can be kept on it" set.err
        check "ramfs: it wrote nothing: $(ls ram/d ram/other)" sh -c "cmp -s ram/d/a.mxf orig.mxf && [ \"\$(ls ram/d ram/other | tr -d '\n')\" = 'ram/d:a.mxfram/other:b.mxf' ]"
    done
    rm ram/other/b.mxf
    ln -s ../d/a.mxf ram/other/b.mxf
    (cd ram && "$MXFXMP" set -q other/b.mxf as11c:programmeTitle="Refused" >../set.out 2>../set.err)
    rc=$?
    check "ramfs: a set through a symbolic link exits 1 ($rc)" test $rc -eq 1
    check "ramfs: it says why: $(cat set.err)" grep -q "is a symbolic link and no marker can be kept on its file" set.err
    check "ramfs: the file is untouched" cmp -s ram/d/a.mxf orig.mxf
    # Through its only name, a store is crash-safe as ever.
    check "ramfs: a store through the file's own name was interrupted" killed_store ram/d
    "$MXFXMP" read ram/d/a.mxf >read.out 2>read.err
    check "ramfs: the next read rolls it back: $(cat read.err)" grep -q "rolled back" read.err
    check "ramfs: the file is the original, byte for byte" cmp -s ram/d/a.mxf orig.mxf
    "$MXFXMP" set -q ram/d/a.mxf as11c:programmeTitle="Set on ramfs" >set.out 2>set.err
    check "ramfs: a set through the file's own name lands ($(cat set.err))" test "$(title_of ram/d/a.mxf)" = "Set on ramfs"
    umount ram
elif [ "$MOUNTS" = yes ]; then
    echo "note: no ramfs could be mounted: the file system without extended attributes is not tried"
fi

echo "every name: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
