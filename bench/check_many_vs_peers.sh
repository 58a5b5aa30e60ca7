#!/usr/bin/env bash
# `mxfxmp check --json` over many files in one call (-j = cores) against `mediainfo --Output=JSON`
# over the same files (which only shows what they hold and judges nothing): times and ratio. The
# files are hard links to one AS-11 file written by the independent tool. On demand only; SMOKE=1
# is the quick check.
#
# Usage: bench/check_many_vs_peers.sh [COUNT]   (default 1000)
#   FILE=path (default: interop file a), BUILD=build-bench, RUNS=3, JOBS_READ=cores, SMOKE=1.
# Goal: at least 100x faster than MediaInfo.
# Needs hyperfine, mediainfo, xargs: scripts/deps.sh bench.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
need mediainfo xargs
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

# One report per file, whatever its verdicts: exit 1 only says some rule FAILed.
"$bin/mxfxmp" check --json -j "$jobs" "${files[@]}" >"$work/many.json" 2>"$work/many.err"
status=$?
objects=$(grep -c '"verdicts"' "$work/many.json")
if [ "$status" -gt 1 ] || [ "$objects" -ne "$count" ]; then
  echo "bench: FAILED: mxfxmp check --json -j over $count files: exit $status, $objects reports: $(head -2 "$work/many.err")"
  exit 2
fi
# A file that fails a rule makes check exit 1; hyperfine must not take that for a failed run.
ok_codes=(-i)
[ "$status" = 0 ] && ok_codes=()

target_label="$count files"
t_ours=$(median_seconds "${ok_codes[@]}" -- "$bin/mxfxmp" check --json -j "$jobs" "${files[@]}")
t_mi=$(median_seconds -- mediainfo --Output=JSON "${files[@]}")
# For reference, no goal: one worker against one MediaInfo, and MediaInfo spread over as many
# processes as check has workers.
t_one=$(median_seconds "${ok_codes[@]}" -- "$bin/mxfxmp" check --json -j 1 "${files[@]}")
printf '%s\n' "${files[@]}" >"$work/many.list"
t_mi_par=$(median_seconds -- xargs -a "$work/many.list" -P "$jobs" -n $(( (count + jobs - 1) / jobs )) \
  mediainfo --Output=JSON)
r_mi=$(ratio "$t_mi" "$t_ours")
header_row
row "check --json -j $jobs, all files" "$(ms "$t_ours")" "" "" "" ""
row "vs mediainfo --Output=JSON" "$(ms "$t_ours")" "$(ms "$t_mi")" "${r_mi}x" ">= 100x faster" "$(verdict ratio_at_least "$t_mi" "$t_ours" 100)"
row "  check -j 1 vs mediainfo" "$(ms "$t_one")" "$(ms "$t_mi")" "$(ratio "$t_mi" "$t_one")x" "" ""
row "  vs $jobs mediainfo processes (xargs -P)" "$(ms "$t_ours")" "$(ms "$t_mi_par")" "$(ratio "$t_mi_par" "$t_ours")x" "" ""
row "per file" "$(ms "$(awk -v t="$t_ours" -v n="$count" 'BEGIN { print t / n }')")" "" "" "" ""
rm -rf "$work/many"

finish
