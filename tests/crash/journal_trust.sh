#!/usr/bin/env bash
# Journals that someone else made: a roll-back applies only a journal that is this very file's
# and that no other user could have planted. Real processes of real users (setpriv): a journal
# planted in a shared sticky folder by another user (even a byte-exact copy of a real one), an
# empty one, a symbolic link in its place pointing into a private folder, one group-writable,
# one of an earlier format, the journal of another copy of the file (same name and size), and a
# real journal with each of its fields changed and its checksum made to fit (planted, or by the
# owner where the field ties it to the file): each is refused, exit 1, with the cause, nothing
# written, and `check` reports it. A user who may not
# write the file hears of the interrupted update; the owner's next read rolls it back, also when
# root runs it. Afterwards the file's own bytes and MediaInfo show the old or the new title,
# never a mix.
#
# usage: journal_trust.sh MXFXMP FIXTURE-WRITER
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
MXFXMP=$1
FIXTURE=$2

for tool in strace mediainfo cmp setpriv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to act as other users"; exit 77; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
chmod 755 "$WORK"
cd "$WORK" || exit 1

# The build tree may lie below a folder only its owner may enter (a fresh clone in mktemp -d):
# the other users run a copy of the host, its plug-in and its dictionaries.
mkdir bin
cp "$MXFXMP" "$(dirname "$MXFXMP")/libmxfxmp.so" bin/ || exit 1
cp -r "$(dirname "$MXFXMP")/Dictionaries" bin/ || exit 1
chmod -R a+rX bin
MXFXMP=$WORK/bin/mxfxmp

OWNER=1001     # owns the files
STRANGER=65534 # may write the shared folder, not the files
as() { local uid=$1; shift; setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"; }


"$FIXTURE" --quiet --preset ukdpp orig.mxf || exit 1
OLD_TITLE=$(title_of orig.mxf)
NEW_TITLE="Title of the interrupted store"

# A shared folder as /tmp is: anyone may create files, only their owner may remove them.
mkdir shared
chmod 1777 shared

# DIR/f.mxf, owned by OWNER, after a store killed once it had written the MXF file, before it
# was done: the file holds an update that did not happen and its journal (OWNER's) lies beside
# it. Its bytes and journal are kept as DIR.half and DIR.journal.
killed_store() { # DIR
    local dir=$1 n
    chmod 1777 "$dir"
    # The syncs: the journal's, the new sidecar's, the MXF file's.
    for n in 3 4; do
        rm -f "$dir"/f.mxf*
        cp orig.mxf "$dir/f.mxf"
        chown "$OWNER:$OWNER" "$dir/f.mxf"
        (cd "$dir" && strace -f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:signal=KILL:when=$n \
            setpriv --reuid=$OWNER --regid=$OWNER --clear-groups \
            "$MXFXMP" set -q f.mxf as11c:programmeTitle="$NEW_TITLE" >/dev/null 2>&1) 2>/dev/null
        if [ -e "$dir/f.mxf.mxfxmp-journal" ] && ! cmp -s "$dir/f.mxf" orig.mxf; then
            cp "$dir/f.mxf" "$dir.half"
            cp "$dir/f.mxf.mxfxmp-journal" "$dir.journal"
            return 0
        fi
    done
    echo "FAIL: no store could be interrupted half way in $dir"
    exit 1
}

# What the owner's and root's reads say about DIR/f.mxf with the journal now beside it: refused
# naming REASON, nothing written, and check reports it.
refused() { # DIR WHAT REASON
    local dir=$1 what=$2 reason=$3 who before
    before=$(cat "$dir/f.mxf" | md5sum)
    for who in $OWNER 0; do
        (cd "$dir" && as $who "$MXFXMP" read f.mxf >read.out 2>read.err)
        local rc=$?
        check "$what: read as user $who exits 1 (exit $rc)" test $rc -eq 1
        check "$what: read as user $who says the journal is not the file's: $(cat "$dir/read.err")" \
            grep -q "a journal that does not belong to this file lies beside it" "$dir/read.err"
        check "$what: read as user $who names the cause: $(cat "$dir/read.err")" grep -qF "$reason" "$dir/read.err"
        check "$what: the file is untouched after user $who's read" test "$(md5sum <"$dir/f.mxf")" = "$before"
        check "$what: no sidecar was made: $(ls "$dir")" test ! -e "$dir/f.mxf.xmp"
    done
    (cd "$dir" && as $OWNER "$MXFXMP" set -q f.mxf as11c:programmeTitle="Refused" >set.out 2>set.err)
    check "$what: a set exits 1 ($?)" test -s "$dir/set.err"
    check "$what: the set changed nothing" test "$(md5sum <"$dir/f.mxf")" = "$before"
    (cd "$dir" && "$MXFXMP" check f.mxf >check.out 2>&1)
    check "$what: check reports the journal: $(grep -i journal "$dir/check.out")" \
        grep -q "journal.*does not belong to this file\|undo journal.*cannot undo" "$dir/check.out"
}

# --- A byte-exact copy of the owner's real journal, planted by another user in the shared folder.
mkdir shared/planted
chmod 1777 shared/planted
killed_store shared/planted
rm shared/planted/f.mxf.mxfxmp-journal
as $STRANGER cp shared/planted.journal shared/planted/f.mxf.mxfxmp-journal
refused shared/planted "a copy of a real journal planted by another user" "it belongs to user $STRANGER"

# --- Every field of a real journal changed, its checksum made to fit again. Planted by another
# user, none is applied; written by the owner (who could write the file anyway), every field
# that ties the journal to this file and to what the store wrote is still checked.
# JOURNAL OUT-PREFIX OFFSET:XOR...: OUT-PREFIX.N is the journal with the N-th change, resealed.
reseal_each() {
    python3 - "$@" <<'PY'
import hashlib, sys
original = open(sys.argv[1], "rb").read()
for n, change in enumerate(sys.argv[3:]):
    at, flip = (int(v) for v in change.split(":"))
    data = bytearray(original)
    at = at + len(data) if at < 0 else at
    data[at] ^= flip
    if at < len(data) - 32:
        data[-32:] = hashlib.sha256(bytes(data[:-32])).digest()
    open("%s.%d" % (sys.argv[2], n), "wb").write(data)
PY
}
# offset, what, the owner's forgery refused because (empty: harmless to the file, applied)
fields=(
    "8|format version|another version of mxfxmp"
    "10|flags|features this version of mxfxmp does not know"
    "12|number of ranges|it is damaged"
    "16|size before the store|"
    "24|size after the store|"
    "32|size of the new sidecar|"
    "40|kind of file identity|written by the Windows build"
    "42|block size|it is damaged"
    "44|length of the media file's name|it is damaged"
    "46|length of the temporary sidecar's name|it is damaged"
    "48|length of the old sidecar|it is damaged"
    "56|device|it was written for another file"
    "64|inode|it was written for another file"
    "72|digest of the new sidecar|"
    "104|media file's name|it belongs to another file"
    "-72|a block's digest|neither those before the update nor any it wrote"
    "-40|length of the record|its checksum does not match"
    "-1|checksum|its checksum does not match"
)
mkdir shared/fields
killed_store shared/fields
changes=()
for field in "${fields[@]}"; do
    at=${field%%|*}
    flip=4
    [ "$at" = 40 ] && flip=3 # Linux's kind to Windows's
    [ "$at" = 16 ] || [ "$at" = 24 ] && flip=16
    changes+=("$at:$flip")
done
reseal_each shared/fields.journal forged "${changes[@]}"
n=-1
for field in "${fields[@]}"; do
    n=$((n + 1))
    IFS='|' read -r at what because <<<"$field"
    cp "forged.$n" forged.journal
    cp shared/fields.half shared/fields/f.mxf
    # The planter is refused before any field is read: the harmless fields show it, the others
    # too when the sweep is widened.
    if [ -z "$because" ] || [ "${MXFXMP_CRASH_SWEEP:-0}" != 0 ]; then
        rm -f shared/fields/f.mxf.mxfxmp-journal
        as $STRANGER cp forged.journal shared/fields/f.mxf.mxfxmp-journal
        (cd shared/fields && as $OWNER "$MXFXMP" read f.mxf >/dev/null 2>read.err)
        check "$what changed, planted by another user: refused ($(cat shared/fields/read.err))" \
            grep -q "it belongs to user $STRANGER" shared/fields/read.err
        check "$what changed, planted by another user: the file is untouched" cmp -s shared/fields/f.mxf shared/fields.half
    fi
    [ -n "$because" ] || continue
    rm -f shared/fields/f.mxf.mxfxmp-journal
    as $OWNER cp forged.journal shared/fields/f.mxf.mxfxmp-journal
    (cd shared/fields && as $OWNER "$MXFXMP" read f.mxf >/dev/null 2>read.err)
    check "$what changed by the owner: refused, $because ($(cat shared/fields/read.err))" \
        grep -qF "$because" shared/fields/read.err
    check "$what changed by the owner: the file is untouched" cmp -s shared/fields/f.mxf shared/fields.half
done

# --- An empty journal planted by another user: once, this cut the file to 0 bytes.
mkdir shared/empty
chmod 1777 shared/empty
cp orig.mxf shared/empty/f.mxf
chown $OWNER:$OWNER shared/empty/f.mxf
as $STRANGER touch shared/empty/f.mxf.mxfxmp-journal
refused shared/empty "an empty journal" "it belongs to user $STRANGER"
check "the empty journal did not cut the file" cmp -s shared/empty/f.mxf orig.mxf

# --- A symbolic link planted as the journal's name, pointing at a file in the owner's private
# folder: once, a roll-back wrote through it.
mkdir private
cp orig.mxf private/secret.mxf
chown -R $OWNER:$OWNER private
chmod 700 private
mkdir shared/link
chmod 1777 shared/link
cp orig.mxf shared/link/f.mxf
chown $OWNER:$OWNER shared/link/f.mxf
cp shared/planted.journal private/journal
chown $OWNER:$OWNER private/journal
as $STRANGER ln -s "$WORK/private/journal" shared/link/f.mxf.mxfxmp-journal
refused shared/link "a symbolic link as the journal" "it is a symbolic link"
check "the private file is untouched" cmp -s private/secret.mxf orig.mxf

# --- The owner's own journal, group-writable: anyone in the group could have changed it.
mkdir shared/groupw
killed_store shared/groupw
chmod 664 shared/groupw/f.mxf.mxfxmp-journal
refused shared/groupw "a group-writable journal" "users other than its owner may write it"

# --- A journal of an earlier format, tied to its file by name and size only.
mkdir shared/old
killed_store shared/old
printf '\001\000' | dd of=shared/old/f.mxf.mxfxmp-journal bs=1 seek=8 conv=notrunc status=none
refused shared/old "a journal of the first format" "format 1, this one reads format 2"

# --- The journal of another copy of the file, same name and size, moved beside this one: once,
# this made a title of two titles.
mkdir shared/copy shared/copy/a shared/copy/b
chown -R $OWNER:$OWNER shared/copy
killed_store shared/copy/a
cp orig.mxf shared/copy/b/f.mxf
chown $OWNER:$OWNER shared/copy/b/f.mxf
as $OWNER cp shared/copy/a.journal shared/copy/b/f.mxf.mxfxmp-journal
refused shared/copy/b "the journal of another copy of the file" "it was written for another file"
check "MediaInfo reads the copy's own title" test "$(title_of shared/copy/b/f.mxf)" = "$OLD_TITLE"

# --- A user who may read but not write the file meets an interrupted store: told so, nothing
# read; the owner's next read rolls it back; so does root's, on the owner's journal.
for roller in $OWNER 0; do
    mkdir -p shared/stale$roller
    killed_store shared/stale$roller
    (cd shared/stale$roller && as $STRANGER "$MXFXMP" read f.mxf >ro.out 2>ro.err)
    rc=$?
    check "a read-only user meeting an interrupted store exits 1 (exit $rc)" test $rc -eq 1
    check "the read-only user hears of the interrupted update: $(cat shared/stale$roller/ro.err)" \
        grep -q "an update of it was interrupted" shared/stale$roller/ro.err
    check "the read-only user is not given a bare permission error" \
        sh -c "! grep -q 'code 112)$' shared/stale$roller/ro.err || grep -q interrupted shared/stale$roller/ro.err"
    check "the read-only user's read changed nothing" cmp -s shared/stale$roller/f.mxf shared/stale$roller.half
    (cd shared/stale$roller && as $roller "$MXFXMP" read f.mxf >rb.out 2>rb.err)
    rc=$?
    check "user $roller's read rolls the owner's journal back (exit $rc: $(cat shared/stale$roller/rb.err))" \
        grep -q "rolled back" shared/stale$roller/rb.err
    check "after user $roller's roll-back the file is the original, byte for byte" \
        cmp -s shared/stale$roller/f.mxf orig.mxf
    check "MediaInfo reads the old title after user $roller's roll-back" \
        test "$(title_of shared/stale$roller/f.mxf)" = "$OLD_TITLE"
done

# --- A user whose umask lets the group write new files: the journal is made without that, so the
# next read trusts it and rolls the store back.
mkdir shared/umask
chmod 1777 shared/umask
cp orig.mxf shared/umask/f.mxf
chown $OWNER:$OWNER shared/umask/f.mxf
(cd shared/umask && umask 002 && strace -f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:signal=KILL:when=3 \
    setpriv --reuid=$OWNER --regid=$OWNER --clear-groups "$MXFXMP" set -q f.mxf as11c:programmeTitle="$NEW_TITLE" \
    >/dev/null 2>&1) 2>/dev/null
check "umask 002: the store was interrupted" test -e shared/umask/f.mxf.mxfxmp-journal
check "umask 002: the journal is not group-writable ($(stat -c %A shared/umask/f.mxf.mxfxmp-journal))" \
    test "$(stat -c %a shared/umask/f.mxf.mxfxmp-journal)" = 644
(cd shared/umask && as $OWNER "$MXFXMP" read f.mxf >rb.out 2>rb.err)
check "umask 002: the owner's next read rolls back: $(cat shared/umask/rb.err)" grep -q "rolled back" shared/umask/rb.err
check "umask 002: the file is the original" cmp -s shared/umask/f.mxf orig.mxf

echo "journal trust: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
