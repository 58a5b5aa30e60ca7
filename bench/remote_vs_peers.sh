#!/usr/bin/env bash
# Remote files on demand: requests, bytes transferred and time of mxfxmp read, check and set on
# delivery-layout files through nginx and an S3 store (Ceph's RADOS Gateway on a file-backed OSD),
# against what every other tool must do first: download the whole file (then MediaInfo reads it),
# and for set download, change locally and upload the whole file again. Prints the ratios.
#
# usage: bench/remote_vs_peers.sh [BUILD]   (default build/)
#   SIZES="1GiB 4GiB"   delivery-layout fixtures to measure (written sparse)
#   PREFIX_OBJECTS=1000 objects in the prefix that check -r covers (copies of a 4 MiB delivery)
# Goals: read and check <= 3 requests and <= 256 KiB for the MXF file whatever its size; set
# <= 12 MiB transferred, flat in file size; the prefix checked >= 100x faster than download-then-
# MediaInfo.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
MXFXMP=$BUILD/bin/mxfxmp
FIXTURE=$BUILD/bin/mxfxmp-fixture
SIZES=${SIZES:-1GiB 4GiB}
PREFIX_OBJECTS=${PREFIX_OBJECTS:-1000}
. "$ROOT/tests/remote/servers.sh"
. "$ROOT/tests/remote/s3_store.sh"
for tool in mediainfo curl nginx radosgw; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/deps.sh bench)"; exit 1; }
done
WORK=$(mktemp -d "${TMPDIR:-/var/tmp}/remote-bench.XXXXXX")
cleanup() { stop_servers; s3_store_stop "$WORK/s3"; rm -rf "$WORK"; }
trap cleanup EXIT
chmod 755 "$WORK"
cd "$WORK" || exit 1
now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
ratio() { python3 -c "print(f'{$1 / max($2, 1e-9):.1f}x')"; }
kib() { python3 -c "print(f'{$1 / 1024:.1f} KiB')"; }
mib() { python3 -c "print(f'{$1 / 1048576:.2f} MiB')"; }

mkdir -p www
start_nginx "$WORK" || exit 1
s3_store_start "$WORK/s3" filestore >s3.log 2>&1 || { cat s3.log; exit 1; }
export AWS_ACCESS_KEY_ID=$S3_ACCESS_KEY AWS_SECRET_ACCESS_KEY=$S3_SECRET_KEY AWS_ENDPOINT_URL_S3=$S3_ENDPOINT
s3 -X PUT "$S3_ENDPOINT/bench" >/dev/null

printf '%-8s %-10s %9s %12s %9s | %-26s %12s %9s | %s\n' size what requests transferred seconds peer transferred seconds "time ratio"
for size in $SIZES; do
    "$FIXTURE" --quiet --preset delivery --size "$size" "www/$size.mxf" || exit 1
    bytes=$(stat -c %s "www/$size.mxf")
    # Peer: the whole file downloaded, then MediaInfo.
    t0=$(now)
    curl -s -o peer.mxf "$HTTP_RANGES/$size.mxf" && mediainfo peer.mxf >/dev/null
    t1=$(now)
    peer=$(elapsed "$t0" "$t1")
    rm -f peer.mxf
    for cmd in read check; do
        : >"$NGINX_LOG"
        t0=$(now)
        "$MXFXMP" $cmd "$HTTP_RANGES/$size.mxf" >/dev/null
        t1=$(now)
        requests=$(grep -c "^GET /$size.mxf " "$NGINX_LOG")
        sent=$(awk -v f="/$size.mxf" '$2 == f { s += $4 } END { print s + 0 }' "$NGINX_LOG")
        printf '%-8s %-10s %9s %12s %9s | %-26s %12s %9s | %s\n' "$size" "$cmd http" "$requests" "$(kib "$sent")" \
            "$(elapsed "$t0" "$t1")" "download + mediainfo" "$(mib "$bytes")" "$peer" "$(ratio "$peer" "$(elapsed "$t0" "$t1")")"
    done
    s3 -T "www/$size.mxf" "$S3_ENDPOINT/bench/$size.mxf" >/dev/null
    for cmd in read check; do
        t0=$(now)
        "$MXFXMP" $cmd "s3://bench/$size.mxf" >/dev/null
        t1=$(now)
        printf '%-8s %-10s %9s %12s %9s |\n' "$size" "$cmd s3" "-" "-" "$(elapsed "$t0" "$t1")"
    done
    # set: in place, then a relocation; the peer downloads, sets locally and uploads the whole file.
    t0=$(now)
    s3 -o peer.mxf "$S3_ENDPOINT/bench/$size.mxf" && "$MXFXMP" set -q peer.mxf as11c:programmeTitle="Peer" &&
        s3 -T peer.mxf "$S3_ENDPOINT/bench/peer-$size.mxf" >/dev/null
    t1=$(now)
    peer=$(elapsed "$t0" "$t1")
    rm -f peer.mxf
    for kind in in-place footer; do
        edit=(as11c:programmeTitle="Bench $kind")
        [ $kind = footer ] && edit+=(as11u:synopsis="$(printf 'Y%.0s' $(seq 250))" as11c:seriesTitle="$(printf 'S%.0s' $(seq 127))")
        t0=$(now)
        out=$("$MXFXMP" set "s3://bench/$size.mxf" "${edit[@]}")
        t1=$(now)
        line=$(grep "S3 object" <<<"$out")
        up=$(sed -n 's/.*parts: \([0-9]*\) bytes uploaded.*/\1/p' <<<"$line")
        down=$(sed -n 's/.* \([0-9]*\) downloaded.*/\1/p' <<<"$line")
        requests=$(sed -n 's/.* \([0-9]*\) requests.*/\1/p' <<<"$line")
        printf '%-8s %-10s %9s %12s %9s | %-26s %12s %9s | %s\n' "$size" "set $kind" "$requests" \
            "$(mib $((up + down)))" "$(elapsed "$t0" "$t1")" "download, set, upload" "$(mib $((2 * bytes)))" "$peer" \
            "$(ratio "$peer" "$(elapsed "$t0" "$t1")")"
    done
    rm -f "www/$size.mxf"
    s3 -X DELETE "$S3_ENDPOINT/bench/peer-$size.mxf" >/dev/null
done

# A prefix of many objects: check -r -j cores against downloading each and running MediaInfo.
"$FIXTURE" --quiet --preset delivery --frames 3 one.mxf || exit 1
for i in $(seq "$PREFIX_OBJECTS"); do s3 -T one.mxf "$S3_ENDPOINT/bench/many/$i.mxf" >/dev/null & [ $((i % 32)) -eq 0 ] && wait; done
wait
t0=$(now)
"$MXFXMP" check -q -r -j "$(nproc)" s3://bench/many/ >/dev/null
t1=$(now)
ours=$(elapsed "$t0" "$t1")
mkdir -p dl
t0=$(now)
for i in $(seq "$PREFIX_OBJECTS"); do
    s3 -o "dl/$i.mxf" "$S3_ENDPOINT/bench/many/$i.mxf" && mediainfo "dl/$i.mxf" >/dev/null && rm -f "dl/$i.mxf" &
    [ $((i % $(nproc))) -eq 0 ] && wait
done
wait
t1=$(now)
peer=$(elapsed "$t0" "$t1")
echo "prefix of $PREFIX_OBJECTS objects: check -r ${ours}s, download + mediainfo ($(nproc) at once) ${peer}s: $(ratio "$peer" "$ours") faster (goal: 100x)"
