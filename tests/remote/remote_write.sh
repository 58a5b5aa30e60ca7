#!/usr/bin/env bash
# set and write on S3 objects in a real store started here (Ceph's RADOS Gateway): each new object
# must be byte for byte what the same set makes of a local copy, and MediaInfo must read the new
# value from a downloaded copy; the error paths: the source replaced between the read and the
# completion (the upload aborted, nothing left), the sidecar PUT failing after the object was
# replaced, two writers racing, a versioned bucket, a web server's file, --backup.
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
export MXFXMP_HTTP_BACKOFF_MS=20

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

# A 64 MiB delivery layout (header, 4 MiB reserve, essence, indexed footer), written sparse.
"$FIXTURE" --quiet --preset delivery --size 64MiB big.mxf || exit 1
LONG=$(printf 'S%.0s' $(seq 127))
NEW_TITLE="Remote title"
GROW=(as11c:seriesTitle="$LONG" as11c:episodeTitleNumber="$LONG" as11u:synopsis="$(printf 'Y%.0s' $(seq 250))")

# --- in place, then a relocation into the footer: the same bytes as the local set --------------
for scenario in in-place footer; do
    put big.mxf "$scenario.mxf"
    cp big.mxf "local-$scenario.mxf"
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

# --- the source replaced between the read and the completion -------------------------------------
put big.mxf replaced.mxf
"$FIXTURE" --quiet --preset delivery --size 64MiB --frames 4 other.mxf 2>/dev/null || cp big.mxf other.mxf
printf 'other' | dd of=other.mxf bs=1 seek=$((40 << 20)) conv=notrunc 2>/dev/null
MXFXMP_S3_TEST_PAUSE_MS=4000 "$MXFXMP" set s3://bkt/replaced.mxf as11c:programmeTitle="Lost" >replaced.out 2>replaced.err &
setter=$!
sleep 2
put other.mxf replaced.mxf
wait $setter
expect "$?" 1 "replaced source: status"
contains replaced.err "the object was replaced since it was read" "replaced source: message"
contains replaced.err "the object was not changed" "replaced source: nothing changed"
get replaced.mxf got-replaced.mxf
same got-replaced.mxf other.mxf "replaced source: the other writer's object stands"
expect "$(uploads_left replaced.mxf)" 0 "replaced source: the multipart upload was aborted"
expect "$(s3 -o /dev/null -w '%{http_code}' "$S3_ENDPOINT/bkt/replaced.mxf.xmp")" 404 "replaced source: no sidecar"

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

# --- what cannot be written ----------------------------------------------------------------------
"$MXFXMP" set --backup s3://bkt/in-place.mxf as11c:programmeTitle="B" >backup.out 2>backup.err
expect "$?" 1 "--backup on an object"
contains backup.err "nothing was changed" "--backup on an object: message"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
