#!/usr/bin/env bash
# Faults in real processes of `mxfxmp set`: each write, sync, rename, unlink, fallocate, close and
# set or removal of the store's marker (an extended attribute) of one store is failed (EIO, ENOSPC) or the process is killed there (strace fault injection). After
# every trial the next `mxfxmp read` (which rolls back what an interrupted store left) must find
# the old file or the new one, byte for byte, with the matching sidecar; a run that failed must
# have left the old file, a run that exited 0 the new one; MediaInfo must read the programme
# title of the state found.
#
# usage: real_faults.sh MXFXMP FIXTURE-WRITER SCENARIO
#   SCENARIO: in-place (the sidecar shrinks), footer (relocation, KAG 1, footer index),
#             footer-kag512 (relocation into a KAG-512 footer with its index),
#             interop:FILE (a copy of FILE, written by another tool, edited in place)
# MXFXMP_CRASH_SWEEP=1 also kills the process at every sync, rename and unlink, and fails writes
# with ENOSPC too.
set -u
MXFXMP=$1
FIXTURE=$2
SCENARIO=$3

for tool in strace mediainfo cmp; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

passed=0
failed=0
fail() {
    echo "FAIL: $*"
    failed=$((failed + 1))
}

long() { printf "$1%.0s" $(seq "$2"); }
NEW_TITLE="New title $(long R 100)"
GROW=(as11c:seriesTitle="$(long S 127)" as11c:episodeTitleNumber="$(long E 127)" as11u:synopsis="$(long Y 250)")

case $SCENARIO in
in-place)
    "$FIXTURE" --quiet --preset ukdpp orig.mxf || exit 1
    # A long sidecar first, so that the store under test shrinks it.
    "$MXFXMP" set -q orig.mxf dc:description="$(long D 6000)" || exit 1
    EDIT=(as11c:programmeTitle="$NEW_TITLE" --delete dc:description)
    ;;
footer)
    "$FIXTURE" --quiet --preset delivery --fill 0 --frames 3 orig.mxf || exit 1
    EDIT=(as11c:programmeTitle="$NEW_TITLE" "${GROW[@]}")
    ;;
footer-kag512)
    "$FIXTURE" --quiet --preset delivery-kag512 --fill 0 --frames 3 orig.mxf || exit 1
    EDIT=(as11c:programmeTitle="$NEW_TITLE" "${GROW[@]}")
    ;;
interop:*)
    # A file written by the independent AS-11 tool, edited in place (its header's fill, or the
    # footer copy of a single-pass file).
    source_file=${SCENARIO#interop:}
    [ -e "$source_file" ] || { echo "SKIP: no $source_file"; exit 77; }
    cp "$source_file" orig.mxf && chmod u+w orig.mxf || exit 1
    EDIT=(as11c:programmeTitle="$NEW_TITLE" "${GROW[@]}")
    ;;
*)
    echo "unknown scenario $SCENARIO"
    exit 2
    ;;
esac
OLD_TITLE=$(mediainfo --Inform="General;%ProgrammeTitle%" orig.mxf 2>/dev/null)
[ -n "$OLD_TITLE" ] || OLD_TITLE=$(mediainfo orig.mxf | sed -n 's/^Programme Title *: //p' | head -1)

# The store without a fault: the new state, and how many of each call it makes.
mkdir clean
cp orig.mxf clean/f.mxf
[ -e orig.mxf.xmp ] && cp orig.mxf.xmp clean/f.mxf.xmp
CALLS="write,fdatasync,fsync,rename,unlink,fallocate,close,fsetxattr,fremovexattr"
(cd clean && strace -f -qq -o ../clean.trace -e trace=$CALLS,openat "$MXFXMP" set -q f.mxf "${EDIT[@]}") ||
    { echo "FAIL: the store without a fault failed"; exit 1; }
cp clean/f.mxf new.mxf
cp clean/f.mxf.xmp new.mxf.xmp
if cmp -s orig.mxf new.mxf; then
    echo "FAIL: the store did not change the MXF file"
    exit 1
fi
case $SCENARIO in
footer*) [ "$(stat -c %s new.mxf)" -gt "$(stat -c %s orig.mxf)" ] || { echo "FAIL: no relocation"; exit 1; } ;;
*) [ "$(stat -c %s new.mxf)" -eq "$(stat -c %s orig.mxf)" ] || { echo "FAIL: not in place"; exit 1; } ;;
esac
[ "$(stat -c %s new.mxf.xmp)" -lt "$(stat -c %s orig.mxf.xmp 2>/dev/null || echo 99999999)" ] ||
    [ "$SCENARIO" != in-place ] || { echo "FAIL: the sidecar did not shrink"; exit 1; }

count() { grep -c "^[0-9]* *$1(" clean.trace; }
# A store writes at least its journal, its new sidecar and the MXF file, and syncs each.
if [ "$(count write)" -lt 3 ] || [ "$(count fdatasync)" -lt 3 ]; then
    echo "FAIL: the store's calls were not seen: $(wc -l <clean.trace) lines traced"
    exit 1
fi

# Which state a folder holds: old, new or broken.
state_of() {
    local dir=$1
    if cmp -s "$dir/f.mxf" orig.mxf; then
        if [ -e orig.mxf.xmp ]; then cmp -s "$dir/f.mxf.xmp" orig.mxf.xmp && { echo old; return; }
        elif [ ! -e "$dir/f.mxf.xmp" ]; then echo old; return; fi
        echo "old-with-other-sidecar"
        return
    fi
    if cmp -s "$dir/f.mxf" new.mxf; then
        cmp -s "$dir/f.mxf.xmp" new.mxf.xmp && { echo new; return; }
        echo "new-with-other-sidecar"
        return
    fi
    echo broken
}

trial() { # CALL N ACTION
    local call=$1 n=$2 action=$3 dir="t-$1-$2-${3//[=:]/_}"
    mkdir "$dir"
    cp orig.mxf "$dir/f.mxf"
    [ -e orig.mxf.xmp ] && cp orig.mxf.xmp "$dir/f.mxf.xmp"
    local rc
    (cd "$dir" && strace -f -qq -o set.trace -e trace="$call,openat" -e inject="$call:$action:when=$n" \
        "$MXFXMP" set -q f.mxf "${EDIT[@]}" >set.out 2>set.err) 2>/dev/null
    rc=$?
    local what="$call #$n $action (exit $rc)"
    # The next open rolls back an interrupted store, says so, and must then read the file.
    local journal=no
    [ -e "$dir/f.mxf.mxfxmp-journal" ] && journal=yes
    (cd "$dir" && "$MXFXMP" read f.mxf >read.out 2>read.err) || fail "$what: the next read fails: $(cat "$dir/read.err")"
    if [ "$journal" = yes ]; then
        grep -q "rolled back" "$dir/read.err" || fail "$what: the read that rolled back did not say so: $(cat "$dir/read.err")"
    fi
    ls "$dir" | grep -q "mxfxmp-journal$" && fail "$what: the journal is still there after the next open"
    local state
    state=$(state_of "$dir")
    case $rc/$state in
    0/new) ;;
    137/old | 137/new) ;;
    0/*) fail "$what: exited 0 but the files are $state" ;;
    137/*) fail "$what: killed, and after the next open the files are $state" ;;
    */old)
        [ -s "$dir/set.err" ] || fail "$what: failed without saying why"
        # Once the store had begun, the message says the file was not updated.
        if grep -q "mxfxmp-journal-new" "$dir/set.trace" 2>/dev/null; then
            grep -q "was not updated\|not written\|nothing was" "$dir/set.err" ||
                fail "$what: failed without saying the file was not updated: $(cat "$dir/set.err")"
        fi
        ;;
    *) fail "$what: failed (exit $rc) but the files are $state: $(cat "$dir/set.err")" ;;
    esac
    local title expect
    title=$(mediainfo --Inform="General;%ProgrammeTitle%" "$dir/f.mxf" 2>/dev/null)
    [ -n "$title" ] || title=$(mediainfo "$dir/f.mxf" | sed -n 's/^Programme Title *: //p' | head -1)
    expect=$OLD_TITLE
    [ "$state" = new ] && expect=$NEW_TITLE
    [ "$title" = "$expect" ] || fail "$what: MediaInfo reads the title '$title', not '$expect'"
    passed=$((passed + 1))
    rm -rf "$dir"
}

sweep=${MXFXMP_CRASH_SWEEP:-0}
# A store that exits 0 has synced: the MXF file after its last write, the folder after the
# journal is gone.
last_media_write=$(awk '/openat\(.*"f\.mxf", O_RDWR/ { fd = $NF } fd != "" && index($0, "write(" fd ",") { n = NR } END { print n + 0 }' clean.trace)
media_sync=$(awk -v after="$last_media_write" 'NR > after && /fdatasync\(/ { print NR; exit }' clean.trace)
journal_gone=$(grep -n 'unlink("f.mxf.mxfxmp-journal")' clean.trace | cut -d: -f1)
last_sync=$(grep -n 'fsync(' clean.trace | tail -1 | cut -d: -f1)
if [ "$last_media_write" -eq 0 ] || [ -z "$media_sync" ] || [ -z "$journal_gone" ] || [ "${last_sync:-0}" -lt "$journal_gone" ]; then
    echo "FAIL: the store did not sync the MXF file after its last write (line $last_media_write, sync ${media_sync:-none}) or the folder after removing the journal (line ${journal_gone:-none}, last sync ${last_sync:-none})"
    exit 1
fi

# The closes before the first open of the media file are the loader's and the plug-in's own.
first_close=$(awk '/openat\(.*"f\.mxf"/ { seen = 1 } / close\(/ { n++; if (seen && !first) first = n } END { print first ? first : 1 }' clean.trace)
for call in write fallocate fdatasync fsync rename unlink close fsetxattr fremovexattr; do
    total=$(count "$call")
    first=1
    [ "$call" = close ] && first=$first_close
    for ((n = first; n <= total; n++)); do
        trial "$call" "$n" error=EIO
        [ "$call" = close ] && continue
        case $call in
        write | fallocate | fsetxattr | fremovexattr) trial "$call" "$n" signal=KILL ;;
        *) [ "$sweep" != 0 ] && trial "$call" "$n" signal=KILL ;;
        esac
        if [ "$call" = fallocate ] || { [ "$call" = write ] && [ "$sweep" != 0 ]; }; then
            trial "$call" "$n" error=ENOSPC
        fi
    done
done

# A store that meets a journal it cannot apply changes nothing, and says why.
mkdir foreign
cp orig.mxf foreign/f.mxf
printf 'not a journal' >foreign/f.mxf.mxfxmp-journal
if (cd foreign && "$MXFXMP" set -q f.mxf "${EDIT[@]}" 2>err); then
    fail "a store over a damaged journal exited 0"
else
    grep -q "journal" foreign/err || fail "a store over a damaged journal does not name it: $(cat foreign/err)"
fi
cmp -s foreign/f.mxf orig.mxf || fail "a store over a damaged journal changed the file"
passed=$((passed + 1))

echo "$SCENARIO: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
