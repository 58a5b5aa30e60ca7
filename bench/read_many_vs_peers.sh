#!/usr/bin/env bash
# `mxfxmp read --json` over many files in one call (-j = cores) against `exiftool -j` and
# `mediainfo --Output=JSON` over the same files: times and ratios. The files are hard links to
# one AS-11 file written by the independent tool. On demand only; not part of CI.
#
# Usage: bench/read_many_vs_peers.sh [COUNT]   (default 1000)
#   FILE=path (default: interop file a), BUILD=build-bench, RUNS=3, JOBS_READ=cores.
# Goal: at least 10x faster than either peer.
# Needs hyperfine, mediainfo, exiftool: scripts/deps.sh bench.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
runs=${RUNS:-3}
warmup=1
count=${1:-1000}
jobs=${JOBS_READ:-$(nproc)}
source_file=${FILE:-$root/../shared/interop/a_ukdpp_full_3parts_1080i50.mxf}
[ -s "$source_file" ] || { echo "bench: $source_file not found (set FILE=...)"; exit 1; }

machine_line
dir=$work/many
rm -rf "$dir" && mkdir -p "$dir"
cp "$source_file" "$dir/source.mxf"
files=()
for i in $(seq -f '%04g' 1 "$count"); do
  ln "$dir/source.mxf" "$dir/f$i.mxf"
  files+=("$dir/f$i.mxf")
done
echo "== $count hard links to $(basename "$source_file") ($(stat -c %s "$source_file") bytes), mxfxmp -j $jobs"

# The host must take many files in one call, and give one JSON object per file.
"$bin/mxfxmp" read --json -j "$jobs" "${files[@]}" >"$work/many.json" 2>"$work/many.err"
status=$?
objects=$(grep -c '"SourceFile"' "$work/many.json")
if [ "$status" -ne 0 ] || [ "$objects" -ne "$count" ]; then
  echo "mxfxmp read --json -j over $count files: exit $status, $objects objects: $(head -2 "$work/many.err")"
  echo "not measured: the host does not read many files in one call yet"
  exit 1
fi

t_ours=$(median_seconds -- "$bin/mxfxmp" read --json -j "$jobs" "${files[@]}")
t_exif=$(median_seconds -- exiftool -j -q "${files[@]}")
t_mi=$(median_seconds -- mediainfo --Output=JSON "${files[@]}")
r_exif=$(ratio "$t_exif" "$t_ours")
r_mi=$(ratio "$t_mi" "$t_ours")
header_row
row "read --json, $count files" "$(ms "$t_ours")" "" "" "" ""
row "vs exiftool -j" "$(ms "$t_ours")" "$(ms "$t_exif")" "${r_exif}x" ">= 10x faster" "$(verdict at_least "$r_exif" 10)"
row "vs mediainfo --Output=JSON" "$(ms "$t_ours")" "$(ms "$t_mi")" "${r_mi}x" ">= 10x faster" "$(verdict at_least "$r_mi" 10)"
row "per file" "$(ms "$(awk -v t="$t_ours" -v n="$count" 'BEGIN { print t / n }')")" "" "" "" ""
rm -rf "$dir"

echo
if [ "$missed" -eq 0 ]; then echo "all goals met"; else echo "$missed goal(s) missed or failed"; fi
