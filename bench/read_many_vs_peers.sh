#!/usr/bin/env bash
# `mxfxmp read --json` over many files in one call (-j = cores) against `exiftool -j` and
# `mediainfo --Output=JSON` over the same files: times and ratios. The files are hard links to
# one AS-11 file written by the independent tool. On demand only; SMOKE=1 is the quick check.
#
# Usage: bench/read_many_vs_peers.sh [COUNT]   (default 1000)
#   FILE=path (default: interop file a), BUILD=build-bench, RUNS=3, JOBS_READ=cores, SMOKE=1.
# Goal: at least 10x faster than either peer.
# Needs hyperfine, mediainfo, exiftool: scripts/deps.sh bench.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
need mediainfo exiftool
runs=${RUNS:-3}
warmup=1
count=${1:-1000}
[ "$smoke" = 1 ] && runs=1 warmup=0 count=20
jobs=${JOBS_READ:-$(nproc)}
source_file=${FILE:-$shared/interop/a_ukdpp_full_3parts_1080i50.mxf}

machine_line
echo "Commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
link_copies "$count" "$source_file"
echo "== $count hard links to $(basename "$source_file") ($(stat -c %s "$source_file") bytes), mxfxmp -j $jobs"

# The host must take many files in one call, and give one JSON object per file.
"$bin/mxfxmp" read --json -j "$jobs" "${files[@]}" >"$work/many.json" 2>"$work/many.err"
status=$?
objects=$(grep -c '"SourceFile"' "$work/many.json")
if [ "$status" -ne 0 ] || [ "$objects" -ne "$count" ]; then
  echo "bench: FAILED: mxfxmp read --json -j over $count files: exit $status, $objects objects: $(head -2 "$work/many.err")"
  exit 2
fi

target_label="$count files"
t_ours=$(median_seconds -- "$bin/mxfxmp" read --json -j "$jobs" "${files[@]}")
t_exif=$(median_seconds -- exiftool -j -q "${files[@]}")
t_mi=$(median_seconds -- mediainfo --Output=JSON "${files[@]}")
r_exif=$(ratio "$t_exif" "$t_ours")
r_mi=$(ratio "$t_mi" "$t_ours")
header_row
row "read --json -j $jobs, all files" "$(ms "$t_ours")" "" "" "" ""
row "vs exiftool -j" "$(ms "$t_ours")" "$(ms "$t_exif")" "${r_exif}x" ">= 10x faster" "$(verdict ratio_at_least "$t_exif" "$t_ours" 10)"
row "vs mediainfo --Output=JSON" "$(ms "$t_ours")" "$(ms "$t_mi")" "${r_mi}x" ">= 10x faster" "$(verdict ratio_at_least "$t_mi" "$t_ours" 10)"
row "per file" "$(ms "$(awk -v t="$t_ours" -v n="$count" 'BEGIN { print t / n }')")" "" "" "" ""
rm -rf "$work/many"

finish
