#!/usr/bin/env bash
# `mxfxmp set --csv` of a sheet of COUNT rows (default workers: one per core) against the same
# edits made by one `mxfxmp set` process per file in a shell loop, on COUNT copies each of a small
# UK DPP file. Every round gives every file new values (a title and a synopsis), so every row is
# a real store in both; the two runs alternate their order round by round, and the median of the
# rounds is compared. One more run of each, under strace, counts the syncs: both must sync every
# store (the same number of fsync/fdatasync calls per file).
#
# Usage: bench/set_csv_vs_loop.sh [COUNT]   (default 1000)
#   FILE=path (default: a fixture of the project's writer), BUILD=build-bench, RUNS=3, SMOKE=1.
# Goal: set --csv at least 10x faster than the loop.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
need python3 mediainfo
count=${1:-1000}
rounds=${RUNS:-3}
[ "$smoke" = 1 ] && rounds=1 count=20

machine_line
echo "Commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
dir=$work/sheet
rm -rf "$dir" && mkdir -p "$dir/csv" "$dir/loop" || exit 2
source_file=${FILE:-}
if [ -z "$source_file" ]; then
  source_file=$dir/source.mxf
  "$bin/mxfxmp-fixture" --quiet --preset ukdpp "$source_file" || { echo "bench: the fixture writer failed" >&2; exit 2; }
fi
for i in $(seq -f '%04g' 1 "$count"); do
  cp "$source_file" "$dir/csv/f$i.mxf" && cp "$source_file" "$dir/loop/f$i.mxf" || exit 2
done
echo "== $count copies of $(basename "$source_file") ($(stat -c %s "$source_file") bytes) for each way; $(nproc) cores"

# The sheet of round R: every file a title and a synopsis of that round (with a comma and a line
# break, as real synopses have).
sheet() {
  python3 - "$dir/round.csv" "$count" "$1" <<'PY'
import csv, sys
path, count, tag = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path, 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f)
    w.writerow(['SourceFile', 'as11c:programmeTitle', 'as11u:synopsis'])
    for i in range(1, count + 1):
        w.writerow([f'csv/f{i:04d}.mxf', f'Episode {i} ({tag})', f'Round {tag}, episode {i}:\nwhat happens.'])
PY
}
run_csv() { "$bin/mxfxmp" set -q --csv "$dir/round.csv" >/dev/null 2>"$work/csv.err"; }
run_loop() {
  local i status=0
  for i in $(seq -f '%04g' 1 "$count"); do
    "$bin/mxfxmp" set -q "$dir/loop/f$i.mxf" "as11c:programmeTitle=Episode $((10#$i)) ($1)" \
      "as11u:synopsis=Round $1, episode $((10#$i)):
what happens." >/dev/null 2>>"$work/loop.err" || status=1
  done
  return $status
}
now() { date +%s.%N; }

t_csv=() t_loop=()
for r in $(seq 1 "$rounds"); do
  sheet "r$r" || exit 2
  for way in $([ $((r % 2)) = 1 ] && echo "csv loop" || echo "loop csv"); do
    start=$(now)
    if [ "$way" = csv ]; then run_csv || echo failed >>"$work/failures"; else run_loop "r$r" || echo failed >>"$work/failures"; fi
    end=$(now)
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ "$way" = csv ]; then t_csv+=("$seconds"); else t_loop+=("$seconds"); fi
  done
done
[ -s "$work/failures" ] && echo "bench: FAILED: $(head -3 "$work/csv.err" "$work/loop.err" 2>/dev/null)" >&2

# Every store of both ways syncs: count fsync and fdatasync of one more round of each.
syncs() {
  strace -f -qq -c -e trace=fsync,fdatasync -o "$work/syncs.txt" "$@" >/dev/null 2>&1
  awk '$NF == "fsync" || $NF == "fdatasync" { n += $(NF - 1) } END { print n + 0 }' "$work/syncs.txt"
}
sheet sync || exit 2
s_csv=$(syncs "$bin/mxfxmp" set -q --csv "$dir/round.csv")
s_loop=$(syncs bash -c "$(declare -f run_loop); bin=$bin dir=$dir count=$count work=$work; run_loop sync")
python3 - "$dir" "$count" <<'PY' || { echo "bench: FAILED: the files do not hold the last round's values" >&2; echo failed >>"$work/failures"; }
import subprocess, sys
# Spot checks by the files' own reader: the last round reached both sets of files.
folder, count = sys.argv[1], int(sys.argv[2])
for way in ('csv', 'loop'):
    for i in (1, count):
        out = subprocess.run(['mediainfo', '--Output=XML', f'{folder}/{way}/f{i:04d}.mxf'], capture_output=True, text=True).stdout
        assert f'Episode {i} (sync)' in out, (way, i)
PY

m_csv=$(median_of "${t_csv[@]}")
m_loop=$(median_of "${t_loop[@]}")
target_label="$count files"
header_row
row "set --csv, $count rows" "$(ms "$m_csv")" "" "" "" ""
row "vs one set process per file" "$(ms "$m_csv")" "$(ms "$m_loop")" "$(ratio "$m_loop" "$m_csv")x" ">= 10x faster" \
  "$(verdict ratio_at_least "$m_loop" "$m_csv" 10)"
row "syncs per file, set --csv" "$(awk -v s="$s_csv" -v n="$count" 'BEGIN { printf "%.1f", s / n }')" "" "" "" ""
row "syncs per file, loop" "$(awk -v s="$s_loop" -v n="$count" 'BEGIN { printf "%.1f", s / n }')" "" "" "= set --csv" \
  "$(verdict test "$s_csv" -ge "$s_loop")"
rm -rf "$dir"
finish
