#!/usr/bin/env bash
# Remote files on demand: requests, bytes transferred and time of mxfxmp read, check and set on
# delivery-layout files through nginx and an S3 store (Ceph's RADOS Gateway on a file-backed OSD),
# against what every other tool must do first: download the whole file (then MediaInfo reads it),
# and for set download, change locally and upload the whole file again (no re-wrapping tool is
# installed here: that transfer is the least any re-wrap costs). Prints the ratios and the goals.
#
# usage: bench/remote_vs_peers.sh [BUILD]   (default build/)
#   SIZES="1GiB 4GiB"    delivery-layout fixtures to measure (written sparse; the store keeps
#                        them whole: about 3x the largest size of disk at the peak; empty: none)
#   PREFIX_OBJECTS=1000  objects in the prefix that check -r covers (server-side copies of one delivery; 0: none)
#   PREFIX_SIZE=1GiB     each object's size (a delivery-layout fixture of that much essence)
#   PREFIX_PEER_SAMPLE=16  objects the peer downloads and reads; its time is scaled to the prefix
#   PREFIX_PEER_JOBS=4   the peer's downloads at once (each needs the object's size on the disk)
# Requests and bytes on S3 are counted by the project's fault proxy (fault_server.py) passing
# everything through; times are taken without it.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
MXFXMP=$BUILD/bin/mxfxmp
FIXTURE=$BUILD/bin/mxfxmp-fixture
SIZES=${SIZES-1GiB 4GiB}
PREFIX_OBJECTS=${PREFIX_OBJECTS:-1000}
PREFIX_SIZE=${PREFIX_SIZE:-1GiB}
PREFIX_PEER_SAMPLE=${PREFIX_PEER_SAMPLE:-16}
PREFIX_PEER_JOBS=${PREFIX_PEER_JOBS:-4}
. "$ROOT/tests/remote/servers.sh"
. "$ROOT/tests/remote/s3_store.sh"
for tool in mediainfo curl nginx radosgw python3; do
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
missed=0
goal() { # text ok?
    if [ "$2" = 1 ]; then echo "  goal: $1: met"; else echo "  goal: $1: MISS"; missed=$((missed + 1)); fi
}
le() { python3 -c "import sys; sys.exit(0 if $1 <= $2 else 1)" && echo 1 || echo 0; }

mkdir -p www
start_nginx "$WORK" || exit 1
s3_store_start "$WORK/s3" filestore >s3.log 2>&1 || { cat s3.log; exit 1; }
FAULT_SERVER_SECONDS=14400 start_fault_proxy "$WORK" "$S3_ENDPOINT" || exit 1
export AWS_ACCESS_KEY_ID=$S3_ACCESS_KEY AWS_SECRET_ACCESS_KEY=$S3_SECRET_KEY AWS_ENDPOINT_URL_S3=$S3_ENDPOINT
s3 -X PUT "$S3_ENDPOINT/bench" >/dev/null
counted() { AWS_ENDPOINT_URL_S3=$S3_PROXY "$MXFXMP" "$@"; }
# requests and bytes answered for one key in the proxy's log (the key's sidecar apart)
proxy_requests() { awk -v p="/bench/$1" '$2 == p || index($2, p "?") == 1 { n++ } END { print n + 0 }' "$PROXY_LOG"; }
proxy_bytes() { awk -v p="/bench/$1" '$2 == p || index($2, p "?") == 1 { s += $4 } END { print s + 0 }' "$PROXY_LOG"; }
row() { printf '%-6s %-16s %8s %12s %8s | %-24s %11s %8s | %s\n' "$@"; }

row size what requests transferred seconds peer transferred seconds "time ratio"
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
        probes=$(grep -c "^GET /$size.mxf.xmp " "$NGINX_LOG")
        sent=$(awk -v f="/$size.mxf" '$2 == f { s += $4 } END { print s + 0 }' "$NGINX_LOG")
        row "$size" "$cmd http" "$requests+$probes" "$(kib "$sent")" "$(elapsed "$t0" "$t1")" "download + mediainfo" \
            "$(mib "$bytes")" "$peer" "$(ratio "$peer" "$(elapsed "$t0" "$t1")")"
        goal "$cmd http $size: <= 3 requests for the MXF file ($requests, and $probes for the sidecar)" "$(le "$requests" 3)"
        goal "$cmd http $size: <= 256 KiB of the MXF file ($(kib "$sent"))" "$(le "$sent" 262144)"
    done
    s3 -T "www/$size.mxf" "$S3_ENDPOINT/bench/$size.mxf" >/dev/null
    t0=$(now)
    s3 -o peer.mxf "$S3_ENDPOINT/bench/$size.mxf" && mediainfo peer.mxf >/dev/null
    t1=$(now)
    peer=$(elapsed "$t0" "$t1")
    rm -f peer.mxf
    for cmd in read check; do
        t0=$(now)
        "$MXFXMP" $cmd "s3://bench/$size.mxf" >/dev/null
        t1=$(now)
        : >"$PROXY_LOG"
        counted $cmd "s3://bench/$size.mxf" >/dev/null
        requests=$(proxy_requests "$size.mxf")
        probes=$(proxy_requests "$size.mxf.xmp")
        sent=$(proxy_bytes "$size.mxf")
        row "$size" "$cmd s3" "$requests+$probes" "$(kib "$sent")" "$(elapsed "$t0" "$t1")" "download + mediainfo" \
            "$(mib "$bytes")" "$peer" "$(ratio "$peer" "$(elapsed "$t0" "$t1")")"
        goal "$cmd s3 $size: <= 3 requests for the MXF object ($requests, and $probes for the sidecar)" "$(le "$requests" 3)"
        goal "$cmd s3 $size: <= 256 KiB of the MXF object ($(kib "$sent"))" "$(le "$sent" 262144)"
    done
    # set: the peer downloads, sets locally and uploads the whole file again.
    t0=$(now)
    s3 -o peer.mxf "$S3_ENDPOINT/bench/$size.mxf" && "$MXFXMP" set -q peer.mxf as11c:programmeTitle="Peer" &&
        s3 -T peer.mxf "$S3_ENDPOINT/bench/peer-$size.mxf" >/dev/null
    t1=$(now)
    peer=$(elapsed "$t0" "$t1")
    rm -f peer.mxf
    s3 -X DELETE "$S3_ENDPOINT/bench/peer-$size.mxf" >/dev/null
    # In place on the file with its 4 MiB reserve; a relocation into the footer on the same
    # layout without the reserve.
    for kind in in-place footer; do
        key=$size.mxf
        edit=(as11c:programmeTitle="Bench $kind")
        if [ $kind = footer ]; then
            s3 -X DELETE "$S3_ENDPOINT/bench/$size.mxf" >/dev/null
            "$FIXTURE" --quiet --preset delivery --size "$size" --fill 0 "www/$size-nofill.mxf" || exit 1
            s3 -T "www/$size-nofill.mxf" "$S3_ENDPOINT/bench/$size-nofill.mxf" >/dev/null
            rm -f "www/$size-nofill.mxf"
            key=$size-nofill.mxf
            edit+=(as11u:synopsis="$(printf 'Y%.0s' $(seq 250))" as11c:seriesTitle="$(printf 'S%.0s' $(seq 127))")
        fi
        t0=$(now)
        out=$("$MXFXMP" set "s3://bench/$key" "${edit[@]}")
        t1=$(now)
        grep -q "$([ $kind = footer ] && echo relocated || echo 'in place')" <<<"$out" || echo "  (set $kind: $(grep 'MXF file' <<<"$out"))"
        line=$(grep "S3 object" <<<"$out")
        up=$(sed -n 's/.*parts: \([0-9]*\) bytes uploaded.*/\1/p' <<<"$line")
        copied=$(sed -n 's/.* \([0-9]*\) copied by the store.*/\1/p' <<<"$line")
        down=$(sed -n 's/.* \([0-9]*\) downloaded.*/\1/p' <<<"$line")
        requests=$(sed -n 's/.* \([0-9]*\) requests.*/\1/p' <<<"$line")
        row "$size" "set $kind" "$requests" "$(mib $((up + down)))" "$(elapsed "$t0" "$t1")" "download, set, upload" \
            "$(mib $((2 * bytes)))" "$peer" "$(ratio "$peer" "$(elapsed "$t0" "$t1")")"
        echo "  set $kind $size: $(mib "$up") uploaded, $(mib "$down") downloaded, $(mib "$copied") copied by the store"
        goal "set $kind $size: <= 12 MiB transferred ($(mib $((up + down))))" "$(le $((up + down)) $((12 << 20)))"
        s3 -X DELETE "$S3_ENDPOINT/bench/$key.xmp" >/dev/null
    done
    s3 -X DELETE "$S3_ENDPOINT/bench/$size-nofill.mxf" >/dev/null
    rm -f "www/$size.mxf"
done

# A prefix of many delivery-size objects: check -r against downloading each and running MediaInfo.
# The objects are server-side copies of one upload (the store shares the copies' data and
# writes a 4 MiB head of each), so 1,000 objects of a GiB fit; the peer downloads a sample of them
# (PREFIX_PEER_JOBS at once, each deleted after MediaInfo) and its time for the whole prefix is
# that sample's time scaled to the prefix, said so in the output. (PREFIX_OBJECTS=0: not measured)
if [ "$PREFIX_OBJECTS" -gt 0 ]; then
    "$FIXTURE" --quiet --preset delivery --size "$PREFIX_SIZE" one.mxf || exit 1
    one=$(stat -c %s one.mxf)
    # The upload, its copies' heads, the peer's downloads in flight, and 4 GiB to spare.
    need=$(( (one * (1 + PREFIX_PEER_JOBS) + PREFIX_OBJECTS * (4 << 20) + (4 << 30)) >> 20 ))
    free=$(df -m --output=avail "$WORK" | tail -1)
    if [ "$free" -lt "$need" ]; then
        echo "bench: the prefix needs about $need MiB of disk under $WORK, $free MiB free: not measured"
        exit 1
    fi
    s3 -T one.mxf "$S3_ENDPOINT/bench/prefix-source.mxf" >/dev/null || exit 1
    rm -f one.mxf
    jobs=$(nproc)
    # (waiting for these by their ids, never none: a plain wait would wait for the servers too)
    pids=()
    for i in $(seq "$PREFIX_OBJECTS"); do
        s3 -X PUT -H "x-amz-copy-source: /bench/prefix-source.mxf" "$S3_ENDPOINT/bench/many/$i.mxf" >/dev/null &
        pids+=($!)
        [ ${#pids[@]} -ge 16 ] && { wait "${pids[@]}"; pids=(); }
    done
    [ ${#pids[@]} -eq 0 ] || wait "${pids[@]}"
    listed=$(AWS_ENDPOINT_URL_S3=$S3_ENDPOINT "$MXFXMP" check -q -r -j "$jobs" s3://bench/many/ 2>&1 | grep -c '^s3://bench/many/')
    [ "$listed" -eq "$PREFIX_OBJECTS" ] || { echo "bench: $listed of $PREFIX_OBJECTS objects checked"; exit 1; }
    echo "prefix: $PREFIX_OBJECTS objects of $(mib "$one") (server-side copies); the store's folder holds $(du -sm "$WORK/s3" | cut -f1) MiB"
    t0=$(now)
    "$MXFXMP" check -q -r -j "$jobs" s3://bench/many/ >/dev/null
    t1=$(now)
    ours=$(elapsed "$t0" "$t1")
    # Each object costs a few requests of the store's latency, not its bandwidth: more at once.
    t0=$(now)
    "$MXFXMP" check -q -r -j 64 s3://bench/many/ >/dev/null
    t1=$(now)
    ours64=$(elapsed "$t0" "$t1")
    # A proxy of its own: the uploads above may outlast the first one's life.
    FAULT_SERVER_SECONDS=14400 start_fault_proxy "$WORK/prefix" "$S3_ENDPOINT" || exit 1
    counted check -q -r -j "$jobs" s3://bench/many/ >/dev/null
    per=$(awk '$2 ~ /^\/bench\/many\/[0-9]+\.mxf$/ { n++; s += $4 } END { printf "%.1f requests, %.1f KiB", n / '"$PREFIX_OBJECTS"', s / 1024 / '"$PREFIX_OBJECTS"' }' "$PROXY_LOG")
    sample=$(( PREFIX_PEER_SAMPLE < PREFIX_OBJECTS ? PREFIX_PEER_SAMPLE : PREFIX_OBJECTS ))
    mkdir -p dl
    t0=$(now)
    pids=()
    for i in $(seq "$sample"); do
        (s3 -o "dl/$i.mxf" "$S3_ENDPOINT/bench/many/$i.mxf" && mediainfo "dl/$i.mxf" >/dev/null; rm -f "dl/$i.mxf") &
        pids+=($!)
        [ ${#pids[@]} -ge "$PREFIX_PEER_JOBS" ] && { wait "${pids[@]}"; pids=(); }
    done
    [ ${#pids[@]} -eq 0 ] || wait "${pids[@]}"
    t1=$(now)
    measured=$(elapsed "$t0" "$t1")
    peer=$(python3 -c "print(f'{$measured * $PREFIX_OBJECTS / $sample:.1f}')")
    echo "prefix of $PREFIX_OBJECTS objects of $(mib "$one"): check -r -j $jobs ${ours}s, -j 64 ${ours64}s ($per per object)"
    echo "  peer: download + mediainfo of $sample of them, $PREFIX_PEER_JOBS at once, ${measured}s;" \
         "scaled to $PREFIX_OBJECTS objects ${peer}s (not run on all: $((PREFIX_OBJECTS * one >> 30)) GiB)"
    echo "  ratio: $(ratio "$peer" "$ours") (-j $jobs), $(ratio "$peer" "$ours64") (-j 64)"
    goal "the prefix checked >= 100x faster than download-then-MediaInfo" \
        "$(python3 -c "print(1 if $peer >= 100 * min($ours, $ours64) else 0)")"
    # The copies go before the next run: the store's folder goes with the work folder.
    s3 -X DELETE "$S3_ENDPOINT/bench/prefix-source.mxf" >/dev/null
fi
[ $missed -eq 0 ] && echo "all goals met" || echo "$missed goals missed"
