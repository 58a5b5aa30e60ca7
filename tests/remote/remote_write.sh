#!/usr/bin/env bash
# set and write on S3 objects in a real store started here (Ceph's RADOS Gateway): each new object
# must be byte for byte what the same set makes of a local copy, and MediaInfo must read the new
# value from a downloaded copy; the error paths: the source replaced between the read and the
# completion (the upload aborted, nothing left), the answer to the completion lost (looked up,
# not repeated), the sidecar PUT failing after the object was replaced, two writers racing, a
# versioned bucket; the store's multipart ETag rule asked through an independent client (boto3);
# --backup and restore over several stores, and a restore the object no longer matches.
#
# usage: remote_write.sh MXFXMP FIXTURE-WRITER
set -u
MXFXMP=$1
FIXTURE=$2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/servers.sh"
. "$HERE/s3_store.sh"
for tool in mediainfo cmp curl; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

WORK=$(mktemp -d)
cleanup() {
    stop_servers
    s3_store_stop "$WORK/s3"
    rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1
chmod 755 "$WORK"
export MXFXMP_HTTP_BACKOFF_MS=10  # the shortest pause between tries: the servers are on loopback

passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
expect() { if [ "$1" = "$2" ]; then ok; else fail "$3: expected '$2', got '$1'"; fi; }
contains() { if grep -qF -- "$2" "$1"; then ok; else fail "$3: '$2' not in $(head -c 800 "$1")"; fi; }
same() { if cmp -s "$1" "$2"; then ok; else fail "$3: $1 and $2 differ"; fi; }
title_of() { mediainfo --Inform='Other;%Programme_Title%' "$1" 2>/dev/null | tr -d '\n'; mediainfo "$1" | sed -n 's/^Programme Title *: //p' | head -1; }

s3_store_start "$WORK/s3" memstore >"$WORK/s3-start.log" 2>&1
s3_status=$?
[ $s3_status -eq 77 ] && { echo "SKIP: no S3 store installed"; exit 77; }
[ $s3_status -eq 0 ] || { cat "$WORK/s3-start.log"; fail "the S3 store did not start"; exit 1; }
export AWS_ACCESS_KEY_ID=$S3_ACCESS_KEY AWS_SECRET_ACCESS_KEY=$S3_SECRET_KEY AWS_ENDPOINT_URL_S3=$S3_ENDPOINT
unset AWS_PROFILE AWS_REGION AWS_DEFAULT_REGION AWS_SESSION_TOKEN AWS_ENDPOINT_URL
s3 -X PUT "$S3_ENDPOINT/bkt" >/dev/null || { fail "bucket"; exit 1; }
get() { s3 -o "$2" "$S3_ENDPOINT/bkt/$1"; }
put() { s3 -T "$1" "$S3_ENDPOINT/bkt/$2" >/dev/null; }
etag() { s3 -I "$S3_ENDPOINT/bkt/$1" | tr -d '\r' | sed -n 's/^[Ee][Tt][Aa][Gg]: //p'; }
uploads_left() { s3 "$S3_ENDPOINT/bkt/?uploads=" | grep -o "<Key>[^<]*</Key>" | grep -c "$1"; }

# A 16 MiB delivery layout (header, 4 MiB reserve, essence, indexed footer), written sparse, and
# the same without the reserve, which a longer value relocates into the footer.
"$FIXTURE" --quiet --preset delivery --size 16MiB big.mxf || exit 1
"$FIXTURE" --quiet --preset delivery --size 16MiB --fill 0 nofill.mxf || exit 1
LONG=$(printf 'S%.0s' $(seq 127))
NEW_TITLE="Remote title"
GROW=(as11c:seriesTitle="$LONG" as11c:episodeTitleNumber="$LONG" as11u:synopsis="$(printf 'Y%.0s' $(seq 250))")

# --- in place, then a relocation into the footer: the same bytes as the local set --------------
for scenario in in-place footer; do
    source=big.mxf
    [ "$scenario" = footer ] && source=nofill.mxf
    put "$source" "$scenario.mxf"
    cp "$source" "local-$scenario.mxf"
    edit=(as11c:programmeTitle="$NEW_TITLE")
    [ "$scenario" = footer ] && edit+=("${GROW[@]}")
    "$MXFXMP" set -q "local-$scenario.mxf" "${edit[@]}" || fail "local set $scenario"
    "$MXFXMP" set "s3://bkt/$scenario.mxf" "${edit[@]}" >"set-$scenario.out" 2>"set-$scenario.err"
    expect "$?" 0 "set $scenario on S3"
    get "$scenario.mxf" "got-$scenario.mxf"
    same "got-$scenario.mxf" "local-$scenario.mxf" "set $scenario: the object against the local set"
    get "$scenario.mxf.xmp" "got-$scenario.xmp"
    same "got-$scenario.xmp" "local-$scenario.mxf.xmp" "set $scenario: the sidecar object"
    expect "$(title_of "got-$scenario.mxf")" "$NEW_TITLE" "set $scenario: MediaInfo reads the new title"
    expect "$(etag "$scenario.mxf" | grep -c -- '-[0-9]*"$')" 1 "set $scenario: a multipart object"
    contains "set-$scenario.out" "copied by the store" "set $scenario: the figures"
    where="rewritten in place"
    [ "$scenario" = footer ] && where="relocated into the footer partition"
    contains "set-$scenario.out" "$where" "set $scenario: where the metadata went"
    uploaded=$(sed -n 's/.*parts: \([0-9]*\) bytes uploaded.*/\1/p' "set-$scenario.out")
    downloaded=$(sed -n 's/.* \([0-9]*\) downloaded.*/\1/p' "set-$scenario.out")
    [ -n "$uploaded" ] && [ "$uploaded" -le $((12 << 20)) ] && ok || fail "set $scenario: uploaded $uploaded"
    [ -n "$downloaded" ] && [ $((uploaded + downloaded)) -le $((12 << 20)) ] && ok ||
        fail "set $scenario: $uploaded up + $downloaded down"
    "$MXFXMP" read "s3://bkt/$scenario.mxf" >"read-$scenario.xmp" && "$MXFXMP" read "local-$scenario.mxf" >"lread-$scenario.xmp"
    same "read-$scenario.xmp" "lread-$scenario.xmp" "read after set $scenario"
done
[ "$(title_of got-footer.mxf)" = "$NEW_TITLE" ] && mediainfo got-footer.mxf | grep -q "Series Title *: $LONG" && ok ||
    fail "footer: MediaInfo reads the grown series title"

# A dry run changes nothing; a second identical set writes only... nothing.
before=$(etag in-place.mxf)
"$MXFXMP" set -n s3://bkt/in-place.mxf as11c:programmeTitle="Dry" >dry.out 2>&1
expect "$?" 0 "dry run"
expect "$(etag in-place.mxf)" "$before" "dry run: the object is unchanged"

# --- through the fault proxy: the source replaced between the read and the completion ----------
start_fault_proxy "$WORK" "$S3_ENDPOINT" || { fail "the fault proxy did not start"; exit 1; }
through_proxy() { AWS_ENDPOINT_URL_S3=$S3_PROXY "$MXFXMP" "$@"; }
completions() { grep -c "^POST /bkt/$1?uploadId=" "$PROXY_LOG"; }
put big.mxf replaced.mxf
cp big.mxf other.mxf
printf 'other' | dd of=other.mxf bs=1 seek=$((12 << 20)) conv=notrunc 2>/dev/null
# The check before the completion is held back until another writer has replaced the object.
echo 'delay HEAD ^/bkt/replaced\.mxf$ 1500' >"$PROXY_RULES"
through_proxy set s3://bkt/replaced.mxf as11c:programmeTitle="Lost" >replaced.out 2>replaced.err &
setter=$!
# (the proxy logs a request once it is answered: the last part's is the sign)
for i in $(seq 200); do grep -q "^PUT /bkt/replaced.mxf?partNumber=2" "$PROXY_LOG" 2>/dev/null && break; sleep 0.05; done
put other.mxf replaced.mxf
wait $setter
expect "$?" 1 "replaced source: status"
contains replaced.err "the object was replaced since it was read" "replaced source: message"
contains replaced.err "the object was not changed" "replaced source: nothing changed"
get replaced.mxf got-replaced.mxf
same got-replaced.mxf other.mxf "replaced source: the other writer's object stands"
expect "$(uploads_left replaced.mxf)" 0 "replaced source: the multipart upload was aborted"
expect "$(s3 -o /dev/null -w '%{http_code}' "$S3_ENDPOINT/bkt/replaced.mxf.xmp")" 404 "replaced source: no sidecar"

# --- the answer to the completion lost: the store completed, or never saw the request -----------
# Either way the command looks (the object's ETag, the upload) before it asks again, never
# completes twice, and reports what happened.
for fault in drop-reply drop-request; do
    put big.mxf "$fault.mxf"
    : >"$PROXY_LOG"
    echo "$fault POST ^/bkt/$fault\.mxf\?uploadId=" >"$PROXY_RULES"
    through_proxy set "s3://bkt/$fault.mxf" as11c:programmeTitle="$NEW_TITLE" >"$fault.out" 2>"$fault.err"
    expect "$?" 0 "$fault on the completion: status"
    contains "$fault.out" "composed in the store" "$fault on the completion: reported done"
    grep -q "POST /bkt/$fault.mxf?uploadId=.* $fault" "$PROXY_LOG" && ok || fail "$fault: the fault did not happen"
    [ "$fault" = drop-reply ] && expect "$(completions "$fault.mxf")" 1 "drop-reply: the completion was sent once"
    [ "$fault" = drop-request ] && expect "$(completions "$fault.mxf")" 2 "drop-request: the completion was sent again"
    [ "$(grep -c "^HEAD /bkt/$fault.mxf " "$PROXY_LOG")" -ge 2 ] && ok || fail "$fault: no lookup before going on"
    get "$fault.mxf" "got-$fault.mxf"
    same "got-$fault.mxf" local-in-place.mxf "$fault: the new version, once"
    expect "$(uploads_left "$fault.mxf")" 0 "$fault: no upload left behind"
done
: >"$PROXY_RULES"

# --- the store's multipart ETag, asked through an independent client -----------------------------
# The lookup after a lost answer compares the object's ETag with MD5(the parts' MD5s)-N.
for py in python3 /usr/bin/python3; do "$py" -c 'import boto3' 2>/dev/null && break; done
"$py" "$HERE/multipart_etag.py" "$S3_ENDPOINT" "$S3_ACCESS_KEY" "$S3_SECRET_KEY" bkt >etag.out 2>&1
etag_status=$?
if [ $etag_status -eq 77 ]; then
    echo "SKIP (part): boto3 is not installed, the ETag rule is not asked"
else
    expect "$etag_status" 0 "the store's multipart ETag rule: $(tr '\n' ' ' <etag.out)"
fi

# --- the sidecar PUT fails after the object was replaced (its key is one byte too long) ----------
KEY=$(printf 'k%.0s' $(seq 1021))
put big.mxf "$KEY"
"$MXFXMP" set "s3://bkt/$KEY" as11c:programmeTitle="$NEW_TITLE" >sidecar.out 2>sidecar.err
expect "$?" 1 "sidecar PUT failed: status"
contains sidecar.err "the MXF object was updated, but its sidecar s3://bkt/$KEY.xmp could not be written" "sidecar PUT failed: message"
contains sidecar.err "the object holds the new metadata, the sidecar the old; the next set writes it" "sidecar PUT failed: what it means"
get "$KEY" got-key.mxf
expect "$(title_of got-key.mxf)" "$NEW_TITLE" "sidecar PUT failed: the object holds the new title"

# --- two writers race on one object: the result is one whole version, never a mix ---------------
put big.mxf race.mxf
cp big.mxf race-a.mxf && "$MXFXMP" set -q race-a.mxf as11c:programmeTitle="Writer A" "${GROW[@]}"
cp big.mxf race-b.mxf && "$MXFXMP" set -q race-b.mxf as11c:programmeTitle="Writer B"
"$MXFXMP" set s3://bkt/race.mxf as11c:programmeTitle="Writer A" "${GROW[@]}" >race-a.out 2>&1 &
a=$!
"$MXFXMP" set s3://bkt/race.mxf as11c:programmeTitle="Writer B" >race-b.out 2>&1 &
b=$!
wait $a; sa=$?
wait $b; sb=$?
[ $sa -eq 0 ] || [ $sb -eq 0 ] && ok || fail "race: neither writer succeeded"
get race.mxf got-race.mxf
if cmp -s got-race.mxf race-a.mxf || cmp -s got-race.mxf race-b.mxf; then ok; else fail "race: the object is neither writer's whole version"; fi
expect "$(uploads_left race.mxf)" 0 "race: no upload left behind"

# --- a versioned bucket: parts copied from the version read -------------------------------------
s3 -X PUT "$S3_ENDPOINT/vers" >/dev/null
s3 -X PUT --data '<VersioningConfiguration><Status>Enabled</Status></VersioningConfiguration>' "$S3_ENDPOINT/vers?versioning=" >/dev/null
s3 -T big.mxf "$S3_ENDPOINT/vers/clip.mxf" >/dev/null
"$MXFXMP" set s3://vers/clip.mxf as11c:programmeTitle="$NEW_TITLE" >versioned.out 2>&1
expect "$?" 0 "versioned bucket: set"
s3 -o got-versioned.mxf "$S3_ENDPOINT/vers/clip.mxf"
same got-versioned.mxf local-in-place.mxf "versioned bucket: the new version"

# --- --backup over three stores, then restore: the object and its sidecar as before the first -----
ORIGINAL_TITLE=$(title_of nofill.mxf)
printf '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" dc:source="the old sidecar"/></rdf:RDF>' >old-sidecar.xmp
put nofill.mxf kept.mxf
put old-sidecar.xmp kept.mxf.xmp
# In place, then a relocation into the footer that grows the object, then the footer rewritten.
"$MXFXMP" set --backup s3://bkt/kept.mxf as11c:programmeTitle="First" >kept1.out 2>&1
expect "$?" 0 "set --backup (in place)"
contains kept1.out "rewritten in place" "set --backup: in place"
"$MXFXMP" set --backup s3://bkt/kept.mxf "${GROW[@]}" >kept2.out 2>&1
expect "$?" 0 "set --backup again (a relocation)"
contains kept2.out "relocated into the footer" "set --backup again: relocated"
"$MXFXMP" set --backup s3://bkt/kept.mxf as11c:programmeTitle="Third" >kept3.out 2>&1
expect "$?" 0 "set --backup a third time"
get kept.mxf got-kept3.mxf
expect "$(title_of got-kept3.mxf)" "Third" "set --backup: MediaInfo reads the last title"
get kept.mxf.mxfxmp-backup kept.backup
size=$(stat -c %s kept.backup)
[ "$size" -gt 0 ] && [ "$size" -lt $((1 << 20)) ] && ok || fail "the backup holds metadata, not essence: $size bytes"
"$MXFXMP" restore s3://bkt/kept.mxf >restore.out 2>restore.err
expect "$?" 0 "restore: status ($(cat restore.err))"
contains restore.out "restored from its backup" "restore: what it did"
get kept.mxf got-restored.mxf
same got-restored.mxf nofill.mxf "restore: the object byte for byte as before the first backed-up set"
expect "$(title_of got-restored.mxf)" "$ORIGINAL_TITLE" "restore: MediaInfo reads the old title"
get kept.mxf.xmp got-restored.xmp
same got-restored.xmp old-sidecar.xmp "restore: the old sidecar"
expect "$(s3 -o /dev/null -w '%{http_code}' "$S3_ENDPOINT/bkt/kept.mxf.mxfxmp-backup" 2>/dev/null)" 404 "restore: the backup removed"
expect "$(uploads_left kept.mxf)" 0 "restore: no upload left behind"
"$MXFXMP" restore s3://bkt/kept.mxf >out 2>err
expect "$?" 1 "restore without a backup"
contains err "there is no backup to restore" "restore without a backup: message"

# A restore after someone else replaced the object is refused; so is a set --backup over a
# backup the object no longer matches, and a backup that is not one of ours.
put big.mxf theirs.mxf
"$MXFXMP" set -q --backup s3://bkt/theirs.mxf as11c:programmeTitle="Ours" || fail "set --backup theirs"
put other.mxf theirs.mxf
"$MXFXMP" restore s3://bkt/theirs.mxf >out 2>err
expect "$?" 1 "restore over another writer's object: status"
contains err "the object changed after the update that s3://bkt/theirs.mxf.mxfxmp-backup undoes" "restore over another writer's object: message"
contains err "nothing was restored" "restore over another writer's object: nothing restored"
get theirs.mxf got-theirs.mxf
same got-theirs.mxf other.mxf "restore over another writer's object: theirs stands"
"$MXFXMP" set --backup s3://bkt/theirs.mxf as11c:programmeTitle="Again" >out 2>err
expect "$?" 1 "set --backup over a stale backup: status"
contains err "undoes an update that the object no longer holds" "set --backup over a stale backup: message"
contains err "the object was not changed" "set --backup over a stale backup: nothing changed"
put big.mxf planted.mxf
printf 'not a backup' >planted.backup
put planted.backup planted.mxf.mxfxmp-backup
"$MXFXMP" restore s3://bkt/planted.mxf >out 2>err
expect "$?" 1 "a planted backup: status"
contains err "was not applied: it is not a backup of an object made by mxfxmp" "a planted backup: message"
"$MXFXMP" set --backup s3://bkt/planted.mxf as11c:programmeTitle="P" >out 2>err
expect "$?" 1 "set --backup over a planted backup: status"
get planted.mxf got-planted.mxf
same got-planted.mxf big.mxf "set --backup over a planted backup: the object unchanged"

# A backed-up set whose completion never reaches the store (every try dropped by the proxy): the
# object stays as it was and so does the backup (none after a first set, the earlier one after a
# later set), and restore still gives back the original.
put big.mxf undo.mxf
drop_completions() { for i in 1 2 3 4; do echo "drop-request POST ^/bkt/undo\\.mxf\\?uploadId="; done >"$PROXY_RULES"; }
drop_completions
through_proxy set --backup s3://bkt/undo.mxf as11c:programmeTitle="Never" >undo.out 2>undo.err
expect "$?" 1 "completion never made, first backed-up set: status"
contains undo.err "the object was not changed" "completion never made: message"
expect "$(s3 -o /dev/null -w '%{http_code}' "$S3_ENDPOINT/bkt/undo.mxf.mxfxmp-backup" 2>/dev/null)" 404 "completion never made: no backup left"
"$MXFXMP" set -q --backup s3://bkt/undo.mxf as11c:programmeTitle="Kept" || fail "set --backup undo"
get undo.mxf.mxfxmp-backup undo-before.backup
drop_completions
through_proxy set --backup s3://bkt/undo.mxf as11c:programmeTitle="Never" >undo.out 2>undo.err
expect "$?" 1 "completion never made, a later backed-up set: status"
get undo.mxf.mxfxmp-backup undo-after.backup
same undo-after.backup undo-before.backup "completion never made: the earlier backup put back"
get undo.mxf got-undo.mxf
expect "$(title_of got-undo.mxf)" "Kept" "completion never made: the object as it was"
expect "$(uploads_left undo.mxf)" 0 "completion never made: no upload left behind"
: >"$PROXY_RULES"
"$MXFXMP" restore -q s3://bkt/undo.mxf >out 2>err
expect "$?" 0 "completion never made: restore ($(cat err))"
get undo.mxf got-undo.mxf
same got-undo.mxf big.mxf "completion never made: restore gives back the original"

# The same, and the backup cannot be taken away again either (every DELETE of it dropped): the
# failure says so, the object is as it was, and the backup left (it undoes a store that never
# completed) stands in the way of neither the next backed-up set nor restore.
put big.mxf undo2.mxf
{
    for i in 1 2 3 4; do echo "drop-request POST ^/bkt/undo2\\.mxf\\?uploadId="; done
    for i in 1 2 3 4 5 6 7 8; do echo "drop-request DELETE ^/bkt/undo2\\.mxf\\.mxfxmp-backup"; done
} >"$PROXY_RULES"
through_proxy set --backup s3://bkt/undo2.mxf as11c:programmeTitle="Never" >undo2.out 2>undo2.err
expect "$?" 1 "neither completion nor backup removal made: status"
contains undo2.err "putting the backup back as it was failed too" "neither completion nor backup removal made: message"
get undo2.mxf got-undo2.mxf
same got-undo2.mxf big.mxf "neither completion nor backup removal made: the object as it was"
: >"$PROXY_RULES"
"$MXFXMP" set -q --backup s3://bkt/undo2.mxf as11c:programmeTitle="Later" >out 2>err
expect "$?" 0 "a backed-up set beside the backup left ($(cat err))"
"$MXFXMP" restore -q s3://bkt/undo2.mxf >out 2>err
expect "$?" 0 "restore beside the backup left ($(cat err))"
get undo2.mxf got-undo2.mxf
same got-undo2.mxf big.mxf "restore beside the backup left gives back the original"

# Two backed-up writers at once: the backup object lets one through; restore gives the original.
put big.mxf both.mxf
"$MXFXMP" set -q --backup s3://bkt/both.mxf as11c:programmeTitle="Writer A" >both-a.out 2>&1 &
a=$!
"$MXFXMP" set -q --backup s3://bkt/both.mxf as11c:programmeTitle="Writer B" >both-b.out 2>&1 &
b=$!
wait $a; sa=$?
wait $b; sb=$?
[ $sa -eq 0 ] || [ $sb -eq 0 ] && ok || fail "backed-up race: neither writer succeeded"
"$MXFXMP" restore -q s3://bkt/both.mxf >out 2>err
expect "$?" 0 "backed-up race: restore ($(cat err))"
get both.mxf got-both.mxf
same got-both.mxf big.mxf "backed-up race: restore gives back the original"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
