#!/usr/bin/env bash
# read, info and check of files on real servers started here: nginx (ranges, no ranges, failing,
# forbidden), the project's fault server (a 500 then success, a connection dropped mid-body) and
# Ceph's RADOS Gateway (s3://, -r over a prefix with paged listing). Each remote answer must equal
# the answer for the same bytes on the local disk; the requests and bytes the servers saw are
# counted; a presigned URL's signature must appear in no output and no message.
#
# usage: remote_read.sh MXFXMP FIXTURE-WRITER
set -u
MXFXMP=$1
FIXTURE=$2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/servers.sh"
. "$HERE/s3_store.sh"

WORK=$(mktemp -d)
cleanup() {
    stop_servers
    s3_store_stop "$WORK/s3"
    rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1
chmod 755 "$WORK" # nginx's workers read www/ as another user
export MXFXMP_HTTP_BACKOFF_MS=10  # the shortest pause between tries: the servers are on loopback

passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
expect() { if [ "$1" = "$2" ]; then ok; else fail "$3: expected '$2', got '$1'"; fi; }
contains() { if grep -qF -- "$2" "$1"; then ok; else fail "$3: '$2' not in $(head -c 600 "$1")"; fi; }
lacks() { if grep -qF -- "$2" "$1"; then fail "$3: '$2' found in $(grep -F -- "$2" "$1" | head -3)"; else ok; fi; }

mkdir -p www
"$FIXTURE" --quiet --preset delivery --frames 3 www/d.mxf || exit 1
"$FIXTURE" --quiet --preset delivery-bodies --frames 3 www/bodies.mxf || exit 1
"$FIXTURE" --quiet --preset delivery --size 64MiB www/big.mxf || exit 1
# 8 GiB of essence (written as holes) and an index of every frame in the footer: the footer
# partition pack lies 160 KiB before the end, beyond the last 64 KiB and the 256 KiB of a read.
long_footer=$("$FIXTURE" --preset delivery --size 8GiB www/long.mxf | sed -n 's/^footer partition at \([0-9]*\) .*/\1/p')
[ -n "$long_footer" ] || exit 1
head -c 5000 /dev/urandom >www/noise.bin
INTEROP=
if [ -e "${MXFXMP_INTEROP_DIR:-}/a_ukdpp_full_3parts_1080i50.mxf" ]; then
    cp "$MXFXMP_INTEROP_DIR/a_ukdpp_full_3parts_1080i50.mxf" www/interop.mxf && INTEROP=interop
fi
SECRET=SIGNATURESECRET0123456789abcdef
QUERY="X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKID%2F20270101%2Fus-east-1%2Fs3%2Faws4_request&X-Amz-Signature=$SECRET"

start_nginx "$WORK" || { echo "SKIP: nginx did not start"; exit 77; }
start_fault_server "$WORK" || { fail "the fault server did not start"; exit 1; }
# Listings in pages of 2 keys: -r walks several pages over these few objects.
S3_LIST_PAGE=2 s3_store_start "$WORK/s3" memstore >"$WORK/s3-start.log" 2>&1
s3_status=$?
[ $s3_status -eq 77 ] && { echo "SKIP: no S3 store installed"; exit 77; }
[ $s3_status -eq 0 ] || { cat "$WORK/s3-start.log"; fail "the S3 store did not start"; exit 1; }
export AWS_ACCESS_KEY_ID=$S3_ACCESS_KEY AWS_SECRET_ACCESS_KEY=$S3_SECRET_KEY AWS_ENDPOINT_URL_S3=$S3_ENDPOINT
unset AWS_PROFILE AWS_REGION AWS_DEFAULT_REGION AWS_SESSION_TOKEN AWS_ENDPOINT_URL

# --- http(s) ranges: the same packet, JSON (but SourceFile) and check report as the local file -----
for f in d bodies long $INTEROP; do
    [ -e "www/$f.mxf" ] || continue
    "$MXFXMP" read "www/$f.mxf" >"local-$f.xmp" 2>&1
    : >"$NGINX_LOG"
    "$MXFXMP" read "$HTTP_RANGES/$f.mxf" >"remote-$f.xmp" 2>"remote-$f.err"
    expect "$?" 0 "read $f over http"
    if cmp -s "local-$f.xmp" "remote-$f.xmp"; then ok; else fail "read $f: remote packet differs"; fi
    # Planned reads: at most 3 requests and 256 KiB for the MXF file (the sidecar's 404 apart);
    # a footer index too long for that comes in the second request, and nothing else more.
    requests=$(grep -c "^GET /$f.mxf " "$NGINX_LOG")
    bytes=$(awk -v f="/$f.mxf" '$2 == f { s += $4 } END { print s + 0 }' "$NGINX_LOG")
    limit=262144
    [ $f = long ] && limit=$((131072 + $(stat -c %s www/long.mxf) - long_footer + 4096))
    [ "$requests" -le 3 ] && ok || fail "read $f: $requests requests for the MXF file"
    [ "$bytes" -le "$limit" ] && ok || fail "read $f: $bytes bytes for the MXF file (at most $limit)"
    grep -q "^GET /$f.mxf.xmp 404" "$NGINX_LOG" && ok || fail "read $f: the sidecar was not looked for"
    "$MXFXMP" check "www/$f.mxf" | sed "s|www/$f.mxf|FILE|" >"local-$f.check"
    : >"$NGINX_LOG"
    "$MXFXMP" check "$HTTP_RANGES/$f.mxf" | sed "s|$HTTP_RANGES/$f.mxf|FILE|" >"remote-$f.check"
    requests=$(grep -c "^GET /$f.mxf " "$NGINX_LOG")
    [ "$requests" -le 3 ] && ok || fail "check $f: $requests requests"
    if cmp -s "local-$f.check" "remote-$f.check"; then ok; else fail "check $f: remote report differs"; diff "local-$f.check" "remote-$f.check" | head; fi
    "$MXFXMP" read --json "www/$f.mxf" | grep -v SourceFile >"local-$f.json"
    "$MXFXMP" read --json "$HTTP_RANGES/$f.mxf" >"remote-$f.json.full"
    grep -v SourceFile "remote-$f.json.full" >"remote-$f.json"
    if cmp -s "local-$f.json" "remote-$f.json"; then ok; else fail "read --json $f: differs"; fi
    contains "remote-$f.json.full" "\"SourceFile\": \"$HTTP_RANGES/$f.mxf\"" "read --json $f SourceFile"
done

# A sidecar beside the file on the server is the packet.
printf '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" dc:source="from the sidecar"/></rdf:RDF>' >www/d.mxf.xmp
"$MXFXMP" read --json "$HTTP_RANGES/d.mxf" >sidecar.json
contains sidecar.json '"dc:source": "from the sidecar"' "http sidecar read"
contains sidecar.json '"as11c:programmeTitle"' "http sidecar read keeps the AS-11 values"
rm www/d.mxf.xmp

# --- error paths ---------------------------------------------------------------------------------
: >"$NGINX_LOG"
"$MXFXMP" read "$HTTP_NORANGES/big.mxf" >out 2>err
expect "$?" 1 "no range support: status"
contains err "does not support range requests" "no range support: message"
# What the server pushed before the connection closed (socket buffers included), not the file.
sent=$(awk '{ s += $4 } END { print s + 0 }' "$NGINX_LOG")
[ "$sent" -lt 16777216 ] && ok || fail "no range support: $sent bytes of 71 MB were sent (the file was downloaded)"
"$MXFXMP" read "$HTTP_FAILING/d.mxf" >out 2>err
expect "$?" 1 "500: status"
contains err "HTTP 500 Internal Server Error (after 4 attempts)" "500: message"
"$MXFXMP" read "$HTTP_FORBIDDEN/d.mxf" >out 2>err
expect "$?" 1 "403: status"
contains err "access denied: HTTP 403 Forbidden" "403: message"
"$MXFXMP" check "$HTTP_RANGES/missing.mxf" >out 2>err
expect "$?" 1 "404: status"
contains err "not found: HTTP 404 Not Found" "404: message"
"$MXFXMP" read "$HTTP_RANGES/noise.bin" >out 2>err
expect "$?" 1 "not MXF: status"
contains err "not an MXF file" "not MXF: message"
"$MXFXMP" read "${HTTP_RANGES/127.0.0.1/127.0.0.1:1}/d.mxf" >out 2>err
expect "$?" 1 "no server: status"

# The fault server: a 500 then success, a connection dropped mid-body; both retried.
for fault in fail-once drop-once; do
    : >"$FAULT_LOG"
    "$MXFXMP" read "$HTTP_FAULTS/$fault/d.mxf" >"fault-$fault.xmp" 2>err
    expect "$?" 0 "$fault: status"
    if cmp -s local-d.xmp "fault-$fault.xmp"; then ok; else fail "$fault: packet differs"; fi
    [ "$fault" = fail-once ] && { grep -q " 500 " "$FAULT_LOG" && ok || fail "fail-once: no 500 was answered"; }
    [ "$fault" = drop-once ] && { [ "$(grep -c " 206 " "$FAULT_LOG")" -ge 2 ] && ok || fail "drop-once: no retry"; }
done
: >"$FAULT_LOG"
"$MXFXMP" check "$HTTP_FAULTS/drop-once/bodies.mxf" | sed "s|$HTTP_FAULTS/drop-once/bodies.mxf|FILE|" >drop.check
if cmp -s local-bodies.check drop.check; then ok; else fail "drop-once check differs"; fi

# --- a presigned URL's signature is a secret ------------------------------------------------------
: >secrets
for cmd in "read" "read --json" "info" "check" "check --json"; do
    for url in "$HTTP_RANGES/d.mxf?$QUERY" "$HTTP_RANGES/missing.mxf?$QUERY" "$HTTP_FAILING/d.mxf?$QUERY" \
               "$HTTP_NORANGES/d.mxf?$QUERY" "$HTTP_FORBIDDEN/d.mxf?$QUERY" "$HTTP_RANGES/noise.bin?$QUERY" \
               "http://user:PASSWORDSECRET@127.0.0.1:1/d.mxf?$QUERY"; do
        # shellcheck disable=SC2086
        "$MXFXMP" $cmd "$url" >>secrets 2>&1
        echo "$url" | "$MXFXMP" $cmd - >>secrets 2>&1
    done
done
lacks secrets "$SECRET" "the signature in an output or message"
lacks secrets "PASSWORDSECRET" "a password in an output or message"
lacks secrets "X-Amz-Credential" "the query in an output or message"
contains secrets "\"SourceFile\": \"$HTTP_RANGES/d.mxf\"" "SourceFile without the query"
"$MXFXMP" read "$HTTP_RANGES/d.mxf?$QUERY" >presigned.xmp 2>&1
if cmp -s local-d.xmp presigned.xmp; then ok; else fail "read of a URL with a query differs"; fi

# --- S3 -------------------------------------------------------------------------------------------
s3 -X PUT "$S3_ENDPOINT/deliveries" >/dev/null || fail "bucket"
for f in d bodies $INTEROP; do
    [ -e "www/$f.mxf" ] && s3 -T "www/$f.mxf" "$S3_ENDPOINT/deliveries/in/$f.mxf" >/dev/null
done
s3 -T www/noise.bin "$S3_ENDPOINT/deliveries/in/noise.bin" >/dev/null
s3 -T www/d.mxf "$S3_ENDPOINT/deliveries/in/sub/dir/with%20space.mxf" >/dev/null
printf '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" dc:source="s3 sidecar"/></rdf:RDF>' >sidecar.xmp
s3 -T sidecar.xmp "$S3_ENDPOINT/deliveries/in/sub/dir/with%20space.mxf.xmp" >/dev/null
for f in d bodies $INTEROP; do
    [ -e "www/$f.mxf" ] || continue
    "$MXFXMP" read "s3://deliveries/in/$f.mxf" >"s3-$f.xmp" 2>"s3-$f.err"
    expect "$?" 0 "read s3 $f"
    if cmp -s "local-$f.xmp" "s3-$f.xmp"; then ok; else fail "read s3 $f: differs"; head -3 "s3-$f.err"; fi
    "$MXFXMP" check "s3://deliveries/in/$f.mxf" | sed "s|s3://deliveries/in/$f.mxf|FILE|" >"s3-$f.check"
    if cmp -s "local-$f.check" "s3-$f.check"; then ok; else fail "check s3 $f: differs"; fi
done
# -r over a prefix: MXF objects told by their first bytes, the sidecar and the noise passed over,
# listed in pages of 2 (the store's limit), -j 3 requests in flight.
"$MXFXMP" check -r -j 3 --json s3://deliveries/in/ >prefix.json 2>prefix.err
expect "$?" 1 "check -r s3 (the fixtures FAIL line-up rules)"
count=$(grep -c '"SourceFile"' prefix.json)
expected=3
[ -n "$INTEROP" ] && expected=4
expect "$count" "$expected" "check -r s3: objects checked"
contains prefix.json '"SourceFile": "s3://deliveries/in/sub/dir/with space.mxf"' "check -r s3: a key with a space"
lacks prefix.json "noise.bin" "check -r s3: a non-MXF object"
"$MXFXMP" read -r -j 3 s3://deliveries/in/ >prefix.xmp 2>prefix.err
contains prefix.err "files read, 0 failed" "read -r s3"
contains prefix.xmp 'dc:source="s3 sidecar"' "read -r s3: an object's sidecar object"
# A listed object costs no request more than a named one: the look at its first bytes is the
# reader's first request, kept for it. Counted by the fault proxy passing everything through.
start_fault_proxy "$WORK" "$S3_ENDPOINT" || { fail "the fault proxy did not start"; exit 1; }
gets() { grep -c "^GET /deliveries/in/$1 " "$PROXY_LOG"; }
declare -A named
for cmd in check read; do
    for f in d bodies; do
        : >"$PROXY_LOG"
        AWS_ENDPOINT_URL_S3=$S3_PROXY "$MXFXMP" $cmd "s3://deliveries/in/$f.mxf" >/dev/null 2>&1
        named[$f]=$(gets "$f.mxf")
    done
    : >"$PROXY_LOG"
    AWS_ENDPOINT_URL_S3=$S3_PROXY "$MXFXMP" $cmd -q -r -j 3 s3://deliveries/in/ >/dev/null 2>&1
    for f in d bodies; do
        expect "$(gets "$f.mxf")" "${named[$f]}" "$cmd -r s3: requests for listed $f.mxf (as when named)"
    done
    expect "$(gets noise.bin)" 1 "$cmd -r s3: requests for a listed non-MXF object"
done
# ... and its sidecar is asked for only when the listing holds it (a named object's always is).
expect "$(gets d.mxf.xmp)" 0 "read -r s3: no sidecar asked for where the listing holds none"
: >"$PROXY_LOG"
AWS_ENDPOINT_URL_S3=$S3_PROXY "$MXFXMP" read s3://deliveries/in/d.mxf >/dev/null 2>&1
expect "$(gets d.mxf.xmp)" 1 "read s3: a named object's sidecar asked for"
# A listed object that cannot be read (every try of every request dropped) is a
# failed file, not passed over as one that is no MXF file.
for cmd in check read; do
    for i in $(seq 40); do echo 'drop-request GET ^/deliveries/in/d\.mxf$'; done >"$PROXY_RULES"
    AWS_ENDPOINT_URL_S3=$S3_PROXY "$MXFXMP" $cmd -q -r -j 3 s3://deliveries/in/ >out 2>err
    expect "$?" 1 "$cmd -r s3: an unreadable listed object fails the run"
    contains err "s3://deliveries/in/d.mxf: " "$cmd -r s3: the unreadable listed object named"
done
: >"$PROXY_RULES"
"$MXFXMP" read s3://deliveries/in/ >out 2>err
expect "$?" 1 "a prefix without -r"
contains err "is a prefix (give -r" "a prefix without -r: message"
"$MXFXMP" read s3://deliveries/in/nothing.mxf s3://nobucket/x.mxf >out 2>err
expect "$?" 1 "missing objects"
contains err "s3://deliveries/in/nothing.mxf: " "missing object named"
contains err "NoSuchKey" "missing object: code"
contains err "NoSuchBucket" "missing bucket: code"
AWS_SECRET_ACCESS_KEY=wrongwrongwrong "$MXFXMP" read s3://deliveries/in/d.mxf >out 2>err
expect "$?" 1 "wrong secret"
contains err "access denied: HTTP 403 Forbidden" "wrong secret: message"
lacks err "wrongwrongwrong" "the secret key in a message"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
