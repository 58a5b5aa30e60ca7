#!/usr/bin/env bash
# `mxfxmp check --format html --output-dir` over many files in one call (-j = cores: a page per
# file and the index) against `mxfxmp check --json` over the same files: times and ratio. The
# files are copies of one AS-11 file written by the independent tool (not hard links: a page set
# checks a file named twice once); 1000 copies of the default take 3.6 GB while it runs. On
# demand only; SMOKE=1 is the quick check.
#
# Two page runs are timed: into an empty folder (every page written: a first run) and again over
# the same folder (a second run over unchanged files, whose pages are kept as they are). The
# three commands alternate their order round by round, so that a shared machine's drifting load
# weighs on all of them; the median of the rounds is compared.
#
# Usage: bench/check_html_vs_json.sh [COUNT]   (default 1000)
#   FILE=path (default: interop file a), BUILD=build-bench, RUNS=3 (rounds), JOBS_READ=cores,
#   CORES=0,1 (run every command under taskset on those cores, -j their number), SMOKE=1.
# Goal: the pages take at most twice the time of the JSON, both runs.
# Needs hyperfine: scripts/deps.sh bench.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
rounds=${RUNS:-3}
count=${1:-1000}
[ "$smoke" = 1 ] && rounds=1 count=20
pin=()
if [ -n "${CORES:-}" ]; then
  need taskset
  pin=(taskset -c "$CORES")
fi
jobs=${JOBS_READ:-$("${pin[@]}" nproc)}
source_file=${FILE:-$shared/interop/a_ukdpp_full_3parts_1080i50.mxf}

machine_line
echo "Commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
file_copies "$count" "$source_file"
echo "== $count copies of $(basename "$source_file") ($(stat -c %s "$source_file") bytes), mxfxmp -j $jobs${CORES:+, cores $CORES}"

rm -rf "$work"/pages "$work"/pages.*
pages=$work/pages
# One page per file, whatever its verdicts: exit 1 only says some rule FAILed.
html() { "${pin[@]}" "$bin/mxfxmp" check --format html -q -j "$jobs" --output-dir "$pages" "${files[@]}" 2>"$work/pages.err"; }
# Each round's first run gets a folder of its own: removing a thousand pages just before would
# time the file system's reuse of the freed inodes (ext4 without a journal skips inodes freed in
# the last seconds), not the pages.
round_pages() { pages=$work/pages.$1; rm -rf "$pages"; }
json() { "${pin[@]}" "$bin/mxfxmp" check --json -q -j "$jobs" "${files[@]}" >/dev/null 2>"$work/json.err"; }
html
status=$?
written=$(find "$pages" -name '*.mxf.html' | wc -l)
if [ "$status" -gt 1 ] || [ "$written" -ne "$count" ] || [ ! -s "$pages/index.html" ]; then
  echo "bench: FAILED: mxfxmp check --format html over $count files: exit $status, $written pages: $(head -2 "$work/pages.err")"
  exit 2
fi
bytes=$(du -sb "$pages" | cut -f1)

now() { date +%s.%N; }
# Seconds one command takes; "nan" (never met) when it fails other than by a FAILed rule.
timed() {
  local start end code
  start=$(now)
  "$@"
  code=$?
  end=$(now)
  if [ "$code" -gt 1 ]; then
    echo "bench: FAILED: $1 exit $code: $(head -2 "$work/pages.err" "$work/json.err" 2>/dev/null | tr '\n' ' ')" >&2
    echo failed >>"$work/failures"
    echo nan
    return
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
t_first=() t_again=() t_json=()
for r in $(seq 1 "$rounds"); do
  for way in $([ $((r % 2)) = 1 ] && echo "json first again" || echo "first again json"); do
    case $way in
      json) t_json+=("$(timed json)") ;;
      first) round_pages "$r"; t_first+=("$(timed html)") ;;
      again) t_again+=("$(timed html)") ;;
    esac
  done
done
m_first=$(median_of "${t_first[@]}")
m_again=$(median_of "${t_again[@]}")
m_json=$(median_of "${t_json[@]}")

target_label="$count files"
header_row
row "check --format html, empty --output-dir" "$(ms "$m_first")" "$(ms "$m_json")" "$(ratio "$m_first" "$m_json")x" \
  "<= 2x check --json" "$(verdict ratio_at_most "$m_first" "$m_json" 2)"
row "the same again (unchanged pages kept)" "$(ms "$m_again")" "$(ms "$m_json")" "$(ratio "$m_again" "$m_json")x" \
  "<= 2x check --json" "$(verdict ratio_at_most "$m_again" "$m_json" 2)"
row "  pages written" "$written + index, $(mib $((bytes / 1024)))" "" "" "" ""
row "  per file, first run" "$(ms "$(awk -v t="$m_first" -v n="$count" 'BEGIN { print t / n }')")" \
  "$(ms "$(awk -v t="$m_json" -v n="$count" 'BEGIN { print t / n }')")" "" "" ""
row "  rounds (first / again / json)" "$(printf '%s ' "${t_first[@]}")/ $(printf '%s ' "${t_again[@]}")" "$(printf '%s ' "${t_json[@]}")" "" "" ""
rm -rf "$work/many" "$work"/pages "$work"/pages.*

finish
