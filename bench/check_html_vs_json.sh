#!/usr/bin/env bash
# `mxfxmp check --format html --output-dir` over many files in one call (-j = cores: a page per
# file and the index) against `mxfxmp check --json` over the same files: times and ratio. The
# files are copies of one AS-11 file written by the independent tool (not hard links: a page set
# checks a file named twice once); 1000 copies of the default take 3.6 GB while it runs. On
# demand only; SMOKE=1 is the quick check.
#
# Usage: bench/check_html_vs_json.sh [COUNT]   (default 1000)
#   FILE=path (default: interop file a), BUILD=build-bench, RUNS=3, JOBS_READ=cores, SMOKE=1.
# Goal: the pages take at most twice the time of the JSON.
# Needs hyperfine: scripts/deps.sh bench.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
runs=${RUNS:-3}
warmup=1
count=${1:-1000}
[ "$smoke" = 1 ] && runs=1 warmup=0 count=20
jobs=${JOBS_READ:-$(nproc)}
source_file=${FILE:-$shared/interop/a_ukdpp_full_3parts_1080i50.mxf}

machine_line
echo "Commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
file_copies "$count" "$source_file"
echo "== $count copies of $(basename "$source_file") ($(stat -c %s "$source_file") bytes), mxfxmp -j $jobs"

pages=$work/pages
rm -rf "$pages"
# One page per file, whatever its verdicts: exit 1 only says some rule FAILed.
"$bin/mxfxmp" check --format html -q -j "$jobs" --output-dir "$pages" "${files[@]}" 2>"$work/pages.err"
status=$?
written=$(find "$pages" -name '*.mxf.html' | wc -l)
if [ "$status" -gt 1 ] || [ "$written" -ne "$count" ] || [ ! -s "$pages/index.html" ]; then
  echo "bench: FAILED: mxfxmp check --format html over $count files: exit $status, $written pages: $(head -2 "$work/pages.err")"
  exit 2
fi
ok_codes=(-i)
[ "$status" = 0 ] && ok_codes=()
bytes=$(du -sb "$pages" | cut -f1)

target_label="$count files"
# The pages replace their own earlier copies on every run, as a user's second run does.
t_html=$(median_seconds "${ok_codes[@]}" -- "$bin/mxfxmp" check --format html -q -j "$jobs" --output-dir "$pages" "${files[@]}")
t_json=$(median_seconds "${ok_codes[@]}" -- "$bin/mxfxmp" check --json -q -j "$jobs" "${files[@]}")
header_row
row "check --format html --output-dir, -j $jobs" "$(ms "$t_html")" "$(ms "$t_json")" "$(ratio "$t_html" "$t_json")x" \
  "<= 2x check --json" "$(verdict ratio_at_most "$t_html" "$t_json" 2)"
row "  pages written" "$written + index, $(mib $((bytes / 1024)))" "" "" "" ""
row "  per file" "$(ms "$(awk -v t="$t_html" -v n="$count" 'BEGIN { print t / n }')")" \
  "$(ms "$(awk -v t="$t_json" -v n="$count" 'BEGIN { print t / n }')")" "" "" ""
rm -rf "$work/many" "$pages"

finish
